// The back-end's persistent state, behind one interface whatever database holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw::server {

struct Account {
    std::string userId;
    std::string userName;
    std::string displayName;
    std::string passwordHash;
    int64_t diamonds = 0;
    // Start of the span of play time that has not yet been paid out in diamonds.
    int64_t diamondClockMs = 0;
    int64_t failedLogins = 0;
    int64_t lockedUntilMs = 0;
    // Logged-in time of past sessions that no accepted score or recorded match has used yet.
    int64_t playBankedMs = 0;
    // Diamonds that seen play is worth but nobody has claimed, and claims not yet backed.
    int64_t diamondsEarned = 0;
    int64_t diamondsClaimed = 0;
};

struct DiamondLedger {
    int64_t diamonds = 0;
    int64_t earned = 0;
    int64_t claimed = 0;
};

struct PlayerRef {
    std::string userId;
    std::string displayName;
};

struct LeaderboardRow {
    int64_t rank = 0;
    std::string userId;
    std::string userName;
    int64_t score = 0;
};

enum class FriendState { None, Friends, RequestSent, RequestReceived };
enum class PurchaseResult { Ok, InsufficientFunds, AlreadyOwned };

struct MatchRecord {
    std::string matchId;
    std::string board;  // the rating board this match counts for
    std::string player1;
    std::string player2;
    int64_t createdMs = 0;
};

// Every mutating call returns only after its change is durable.
class Storage {
public:
    virtual ~Storage() = default;

    // Group commit. Between beginBatch and commitBatch everything is one transaction, made
    // durable by the one commit; whoever waits on those writes must wait for commitBatch.
    virtual void beginBatch() = 0;
    virtual void commitBatch() = 0;  // throws when the batch could not be made durable
    // Runs `work` so that, if it throws, none of its writes stay (also inside a batch).
    virtual void atomically(const std::function<void()>& work) = 0;

    // False when the user name (compared case-insensitively) is taken.
    virtual bool createAccount(const Account& account, int64_t nowMs) = 0;
    virtual std::optional<Account> accountByName(std::string_view userName) = 0;
    virtual std::optional<Account> accountById(std::string_view userId) = 0;
    virtual void setLoginFailures(std::string_view userId, int64_t failed,
                                  int64_t lockedUntilMs) = 0;

    virtual void createSession(std::string_view tokenHash, std::string_view userId,
                               int64_t nowMs) = 0;
    virtual std::optional<std::string> sessionUser(std::string_view tokenHash) = 0;
    virtual void deleteSession(std::string_view tokenHash) = 0;

    virtual void creditDiamonds(std::string_view userId, int64_t amount, int64_t clockMs) = 0;
    // Adds to what play is worth and to what was claimed, then credits as much of the claims
    // as the worth covers; answers the account's figures afterwards.
    virtual DiamondLedger settleDiamonds(std::string_view userId, int64_t earned,
                                         int64_t claimed) = 0;
    virtual void addPlayTime(std::string_view userId, int64_t deltaMs) = 0;
    virtual PurchaseResult purchase(std::string_view userId, std::string_view good,
                                    int64_t price) = 0;
    virtual std::map<std::string, int64_t> goods(std::string_view userId) = 0;

    virtual FriendState friendState(std::string_view userId, std::string_view otherId) = 0;
    virtual void addFriendRequest(std::string_view fromId, std::string_view toId,
                                  int64_t nowMs) = 0;
    // Turns a pending request of `fromId` to `toId` into a friendship both ways.
    virtual bool acceptFriendRequest(std::string_view fromId, std::string_view toId) = 0;
    // Ends a friendship both ways; false when the two were not friends.
    virtual bool removeFriend(std::string_view userId, std::string_view friendId) = 0;
    virtual std::vector<PlayerRef> friends(std::string_view userId) = 0;
    virtual std::vector<PlayerRef> incomingFriendRequests(std::string_view userId) = 0;

    // Keeps the higher of the stored and the submitted score.
    virtual void submitBest(std::string_view board, std::string_view userId, int64_t score,
                            int64_t nowMs) = 0;
    virtual std::vector<LeaderboardRow> top(std::string_view board, int limit) = 0;
    virtual std::optional<LeaderboardRow> entry(std::string_view board,
                                                std::string_view userId) = 0;

    virtual void createMatch(const MatchRecord& match) = 0;
    // Records the result once and, when `rated`, moves both ratings (+5, and -5 floored at 0);
    // false when the match is unknown or already has a result.
    virtual bool finishMatch(std::string_view matchId, std::string_view winnerId,
                             std::string_view loserId, int64_t nowMs, bool rated) = 0;
    // Results between the two players, either way round, that moved ratings since `sinceMs`.
    virtual int64_t ratedMatchesBetween(std::string_view a, std::string_view b,
                                        int64_t sinceMs) = 0;
    virtual bool hasFinishedMatch(std::string_view userId, std::string_view board) = 0;
    virtual std::optional<MatchRecord> match(std::string_view matchId) = 0;
};

}  // namespace kw::server
