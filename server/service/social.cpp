// Friends and challenges; see docs/protocol.md, Custom events and Challenges.
#include "server/service/social.h"

#include "server/accounts/password_hasher.h"
#include "server/game_rules.h"

namespace kw::server {

namespace {
using rules::kMaxNameLength;
// Compared with std::string::size(), so the limit counts bytes, not characters; a message of
// exactly 16 bytes still passes.
constexpr std::size_t kMaxChallengeMessage = 16;
}  // namespace

// The config, storage, replies and sessions are kept as references and must outlive this object.
// The clock has to count milliseconds, because deadlines are built by adding seconds times 1000 to
// it.
Social::Social(const ServerConfig& config, Storage& storage, Replies& replies, Sessions& sessions,
               Clock clock)
    : config_(config),
      storage_(storage),
      replies_(replies),
      sessions_(sessions),
      clock_(std::move(clock)) {}

// ---- friends ----

void Social::friendsList(const Request& r, const std::string& user) {
    // {"friendsList":{"<id>":{"displayName":"<name>"},...}}: the game cuts the text at fixed
    // offsets, so the member name stays exactly eleven characters long.
    Json list = Json::object();
    // Keyed by user id; a player without friends gets an empty object rather than null.
    for (const auto& f : storage_.friends(user))
        list[f.userId] = Json{{"displayName", f.displayName}};
    replies_.eventAnswer(r, "getPlayerFriends", Json{{"friendsList", std::move(list)}});
}

void Social::onlineStatus(const Request& r, const std::string& user, const nlohmann::json& a) {
    auto other = fields::string(a, "friend");
    if (!other)
        return replies_.fail(r, err("friend", other.reason()));
    // A request still pending in either direction is not enough: presence is told to confirmed
    // friends only.
    if (storage_.friendState(user, *other) != FriendState::Friends) {
        return replies_.fail(r, err("friend", "NOT_FRIEND"));
    }
    replies_.eventAnswer(r, "onlineStatus", Json{{"online", sessions_.online(*other)}});
}

void Social::findPlayers(const Request& r, const nlohmann::json& a) {
    auto name = fields::string(a, "userName");
    if (!name)
        return replies_.fail(r, err("userName", name.reason()));
    // A name over the limit skips the storage lookup and ends in the same NOT_FOUND as an unknown
    // name.
    auto found = name->size() <= kMaxNameLength ? storage_.accountByName(*name) : std::nullopt;
    if (!found)
        return replies_.fail(r, err("userName", "NOT_FOUND"));
    // The game takes the fifth comma-separated segment, cuts 5 characters in front and 4
    // behind: the id must be the last member, closing three objects.
    replies_.eventAnswer(
        r, "findPlayers",
        Json{{"player", Json{{"displayName", found->displayName}, {"id", found->userId}}}});
}

// Serves both friend events. Only the key "friendRequest" asks; any other key is handled as an
// acceptance. The key is also the name the answer goes out under.
void Social::askOrAccept(const Request& r, const std::string& key, const std::string& user,
                         const nlohmann::json& a) {
    auto other = fields::string(a, "player_id");
    if (!other)
        return replies_.fail(r, err("player_id", other.reason()));
    if (*other == user)
        return replies_.fail(r, err("player_id", "SELF"));
    if (!storage_.accountById(*other))
        return replies_.fail(r, err("player_id", "NOT_FOUND"));
    // The state is seen from `user`'s side: RequestSent means they asked, RequestReceived means
    // the other player did.
    FriendState state = storage_.friendState(user, *other);
    if (state == FriendState::Friends)
        return replies_.fail(r, err("player_id", "already friends"));
    if (key == "friendRequest") {
        if (state == FriendState::RequestSent) {
            return replies_.fail(r, err("player_id", "request already made"));
        }
        // Asking someone who already asked you is the same as accepting.
        if (state == FriendState::RequestReceived) {
            // The one who asked goes first and the one accepting second, the reverse of the
            // friendState call above.
            storage_.acceptFriendRequest(*other, user);
            return replies_.eventAnswer(r, key, Json{{"status", "friends"}});
        }
        storage_.addFriendRequest(user, *other, clock_());
        return replies_.eventAnswer(r, key, Json{{"status", "sent"}});
    }
    // Storage is asked to accept only when a request was received; if it then reports failure, the
    // player gets the same NO_REQUEST.
    if (state != FriendState::RequestReceived || !storage_.acceptFriendRequest(*other, user)) {
        return replies_.fail(r, err("player_id", "NO_REQUEST"));
    }
    replies_.eventAnswer(r, key, Json{{"status", "friends"}});
}

void Social::removeFriend(const Request& r, const std::string& user, const nlohmann::json& a) {
    // Only the signed-in player's own friendships: the remover is the session's player, and
    // the request names just the friend to let go.
    auto other = fields::string(a, "player_id");
    if (!other)
        return replies_.fail(r, err("player_id", other.reason()));
    if (!storage_.removeFriend(user, *other))
        return replies_.fail(r, err("player_id", "NOT_FRIEND"));
    replies_.eventAnswer(r, "removeFriend", Json{{"status", "removed"}});
}

void Social::friendRequests(const Request& r, const std::string& user) {
    Json list = Json::array();
    for (const auto& f : storage_.incomingFriendRequests(user)) {
        list.push_back(Json{{"id", f.userId}, {"displayName", f.displayName}});
    }
    replies_.eventAnswer(r, "getFriendRequests", Json{{"requests", std::move(list)}});
}

// ---- challenges ----

Json Social::issued(const Challenge& ch) const {
    // Shared by the push at creation and the later delivery at log-in, so the game sees one format
    // for both. The challenger's name is the one copied when the challenge was made.
    return Json{{"push", "challengeIssued"},
                {"challengeId", ch.id},
                {"challengerId", ch.challengerId},
                {"challengerName", ch.challengerName},
                {"message", ch.message}};
}

// No timer runs this; the methods that depend on a current map call it themselves. It can erase
// any entry, so iterators, pointers and references into challenges_ must not be used across the
// call.
void Social::expire() {
    int64_t now = clock_();
    for (auto it = challenges_.begin(); it != challenges_.end();) {
        const Challenge& ch = it->second;
        // The invitation deadline stops mattering once a challenge is started. With the defaults,
        // one accepted after 100 s outlives the 120 s mark and is held until 10800 s, unless both
        // players end it sooner. A declined one stays until its invitation deadline.
        bool unanswered = ch.state == State::Issued || ch.state == State::Declined;
        bool over = ch.endsMs <= now || (unanswered && ch.expiresMs <= now) ||
                    (ch.challengerEnded && ch.challengedEnded);
        it = over ? challenges_.erase(it) : std::next(it);
    }
}

void Social::createChallenge(Request& r) {
    auto* c = sessions_.authed(r);
    if (!c)
        return;
    auto code = fields::string(r.body, "challengeShortCode");
    if (!code)
        return replies_.fail(r, err("challengeShortCode", code.reason()));
    if (*code != "friendChallenge")
        return replies_.fail(r, err("challengeShortCode", "UNKNOWN"));
    const auto* users = fields::find(r.body, "usersToChallenge");
    if (!users)
        return replies_.fail(r, err("usersToChallenge", "REQUIRED"));
    // The size is checked before the first element is read, so an empty array is refused and never
    // indexed.
    if (!users->is_array() || users->size() != 1 || !(*users)[0].is_string()) {
        return replies_.fail(r, err("usersToChallenge", "INVALID"));
    }
    std::string target = (*users)[0].get<std::string>();
    if (target == c->userId)
        return replies_.fail(r, err("usersToChallenge", "SELF"));
    if (!storage_.accountById(target))
        return replies_.fail(r, err("usersToChallenge", "NOT_FOUND"));
    auto message = fields::string(r.body, "message").orDefault("");
    if (!message || message->size() > kMaxChallengeMessage)
        return replies_.fail(r, err("message", "INVALID"));
    auto expiry = fields::integer(r.body, "expirySeconds").orDefault(120);
    auto end = fields::integer(r.body, "endSeconds").orDefault(3 * 3600);
    if (!expiry || *expiry < 1 || *expiry > 3600)
        return replies_.fail(r, err("expirySeconds", "INVALID"));
    // The end may not come before the invitation's expiry, so an invitation never outlasts its
    // challenge. The expiry was checked just above and is safe to read here. The 24-hour cap also
    // keeps the conversion to milliseconds small.
    if (!end || *end < *expiry || *end > int64_t{24} * 3600)
        return replies_.fail(r, err("endSeconds", "INVALID"));
    // Dropped before counting, so that challenges already over do not use up either player's
    // allowance.
    expire();
    // Every challenge still held counts for its challenger; a challenged player counts the
    // invitations and matches still open to them.
    int sent = 0;
    int received = 0;
    for (const auto& [id, ch] : challenges_) {
        if (ch.challengerId == c->userId)
            ++sent;
        if (ch.challengedId == target && (ch.state == State::Issued || ch.state == State::Started))
            ++received;
    }
    // The new challenge is not in the count yet, hence >=. With a limit of 3, a sender holding 2
    // may create another and one holding 3 is refused.
    if (sent >= config_.challengesPerSender)
        return replies_.fail(r, err("challenges", "TOO_MANY_OPEN"));
    if (received >= config_.challengesPerRecipient)
        return replies_.fail(r, err("usersToChallenge", "TOO_MANY_OPEN"));
    int64_t now = clock_();
    // Filled by position, so the values must follow the order of Challenge's members; the two
    // ended flags keep their default of false. With a clock of 1000000 and the default times,
    // expiresMs is 1120000 and endsMs 11800000.
    Challenge ch{randomHex(12),        c->userId,         c->displayName, target, *message,
                 now + *expiry * 1000, now + *end * 1000, State::Issued};
    challenges_[ch.id] = ch;
    replies_.answer(r, Json{{"challengeInstanceId", ch.id}});
    // Reaches only connections open now; a target who is away gets it from deliverInvitations at a
    // later log-in, if it is still open.
    sessions_.pushToPlayer(target, issued(ch));
}

// The result points into challenges_. Map entries stay in place while others come and go, so it
// holds until that entry is erased; callers must not run expire() before they are done with it.
Social::Challenge* Social::openInvitation(const Request& r) {
    auto* c = sessions_.authed(r);
    if (!c)
        return nullptr;
    const std::string& userId = c->userId;
    auto id = fields::string(r.body, "challengeInstanceId");
    if (!id) {
        replies_.fail(r, err("challengeInstanceId", id.reason()));
        return nullptr;
    }
    auto it = challenges_.find(*id);
    // An invitation past its time is still told apart from an unknown one until it is dropped.
    if (it != challenges_.end() && it->second.challengedId == userId &&
        it->second.state == State::Issued && it->second.expiresMs <= clock_()) {
        // Erased as it is reported, so a second try with the same id gets UNKNOWN.
        challenges_.erase(it);
        replies_.fail(r, err("challengeInstanceId", "EXPIRED"));
        return nullptr;
    }
    expire();
    // Looked up again because expire() may just have erased the entry the earlier iterator pointed
    // to.
    it = challenges_.find(*id);
    // Someone else's challenge gets the same answer as a missing one, and so does the challenger
    // trying to answer their own.
    if (it == challenges_.end() || it->second.challengedId != userId) {
        replies_.fail(r, err("challengeInstanceId", "UNKNOWN"));
        return nullptr;
    }
    if (it->second.state != State::Issued) {
        replies_.fail(r, err("challengeInstanceId", "NOT_OPEN"));
        return nullptr;
    }
    return &it->second;
}

void Social::acceptChallenge(Request& r) {
    Challenge* ch = openInvitation(r);
    if (!ch)
        return;
    // From here expire() ignores the invitation deadline, and groupBoard accepts the challenge's
    // id as a group.
    ch->state = State::Started;
    replies_.answer(r, Json{{"challengeInstanceId", ch->id}});
    Json started{{"push", "challengeStarted"}, {"challengeId", ch->id}, {"message", ch->message}};
    sessions_.pushToPlayer(ch->challengerId, started);
    sessions_.pushToPlayer(ch->challengedId, started);
}

void Social::declineChallenge(Request& r) {
    Challenge* ch = openInvitation(r);
    if (!ch)
        return;
    // The entry is kept, not erased: until its invitation deadline it still counts against the
    // challenger's allowance, and a second answer gets NOT_OPEN.
    ch->state = State::Declined;
    replies_.answer(r, Json{{"challengeInstanceId", ch->id}});
}

void Social::leaveChallenge(const Request& r, const std::string& key, const std::string& user,
                            const nlohmann::json& a) {
    auto id = fields::string(a, "challengeId");
    if (!id)
        return replies_.fail(r, err("challengeId", id.reason()));
    auto it = challenges_.find(*id);
    if (it == challenges_.end() ||
        (it->second.challengerId != user && it->second.challengedId != user)) {
        return replies_.fail(r, err("challengeId", "UNKNOWN"));
    }
    // With any other key the challenge is left untouched and the event is merely acknowledged.
    if (key == "endChallenge") {
        Challenge& ch = it->second;
        // The first player to end it changes the state for both, so groupBoard stops matching for
        // either. The entry itself stays until the other player ends it too or endsMs passes.
        ch.state = State::Ended;
        (ch.challengerId == user ? ch.challengerEnded : ch.challengedEnded) = true;
        // May erase the challenge when this was the second of the two ends, so neither `ch` nor
        // `it` is used afterwards.
        expire();
    }
    replies_.eventAnswer(r, key, Json::object());
}

void Social::deliverInvitations(uint64_t connection, const std::string& userId) {
    // Invitations sent while the player was away are delivered once they are back.
    expire();
    for (const auto& [id, ch] : challenges_) {
        // Sent to this one connection, not to all the player has open, so their other devices do
        // not get the invitation again.
        if (ch.state == State::Issued && ch.challengedId == userId)
            replies_.send(connection, issued(ch));
    }
}

// The group name is looked up as a challenge id. An unknown id, a challenge that is not in the
// started state, or a user who is neither of its players gives no board.
std::optional<std::string> Social::groupBoard(const std::string& group, const std::string& userId) {
    auto ch = challenges_.find(group);
    if (ch == challenges_.end() || ch->second.state != State::Started ||
        (ch->second.challengerId != userId && ch->second.challengedId != userId)) {
        return std::nullopt;
    }
    return rules::boardOfChallengeMessage(ch->second.message);
}

}  // namespace kw::server
