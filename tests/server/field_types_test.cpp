// Every field that a request or an event reads: sent with the wrong JSON type it is INVALID,
// optional or not, and left out it is REQUIRED; it is never taken for some other value.
#include <string>

#include "server_fixture.h"

namespace kw::test {
namespace {

// One row of the tables: a request with a single fault, and the field and reason the server must
// answer with. Rows are filled by position, so a new member or another order changes the meaning
// of every row. For example, buyQuantityText sends the quantity as "1" in quotes and expects
// quantity to be INVALID.
struct FieldCase {
    // Kept as raw text so that a row can leave a key out or hold a null, a fraction or a number
    // beyond the signed range just as a client would send it. The placeholder is needed because
    // the rows are built before any test runs, while the second player exists only after SetUp().
    const char* name;
    // The request as sent; "<al>" stands for the user id of a second player.
    std::string text;
    // The key expected in the error object. For an event attribute it is the bare attribute name,
    // such as amount, with no mention of the attributes object around it.
    const char* field;
    // INVALID for a value that was sent but is unusable, REQUIRED for a key that is absent. A null
    // counts as sent: the rows registerDisplayNameNull and matchGroupNull expect INVALID.
    const char* reason;
};

// Prints the short name in place of the whole request; the failing answer is added by the test
// itself.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

// Shared by both tables below, wrong types and fields left out, so one test body serves them all.
// Bob's connection sends each request; Al is there only to lend a valid user id to the challenge
// rows.
class Fields : public ServerTest, public ::testing::WithParamInterface<FieldCase> {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Leaves both players unset when the base fixture has skipped the test; the body does not
        // run then either.
        if (IsSkipped())
            return;
        // The authenticate rows log in as Bob with the password "secret", so the account has to
        // exist for the field under test to be the only fault. The register rows use the name Cy,
        // which neither player takes.
        bob = player("Bob");
        // Made for each row, also for those without the placeholder, so that rows need no setup of
        // their own. A challenge row needs a real user here: with an unknown one the server would
        // have a second reason to refuse the request.
        al = player("Al");
    }
    Player bob;
    Player al;
};

// Fills in the second player's id, parses the text, sends it as it stands and compares the error.
// One row makes one test, so a wrong answer for one field does not hide the result for the next.
TEST_P(Fields, AreRefusedByNameAndReason) {
    // A copy, because GetParam() returns a const reference to the row and the id differs from run
    // to run.
    std::string text = GetParam().text;
    // Replaces each occurrence; a text without the placeholder skips the loop. The search resumes
    // at the start of the id just inserted, not behind it, so the loop ends only because an id
    // does not itself contain the placeholder.
    for (auto at = text.find("<al>"); at != std::string::npos; at = text.find("<al>", at)) {
        // 4 is the length of the placeholder and must change with it. The quotes around it stay in
        // the text, so the id lands inside a JSON string: with an id of u7, ["<al>"] becomes
        // ["u7"].
        text.replace(at, 4, al.id);
    }
    // Parsed only after the replacement. This form of call() takes the complete message, whose
    // request key comes from the row, so nothing the row leaves out is filled in here. A row that
    // is not valid JSON makes parse() throw, which GoogleTest reports as a failure of that row.
    Json answer = bob->call(Json::parse(text));
    // Compares the whole error object, not just one key. For buyQuantityText it must equal
    // {"quantity":"INVALID"}; a second refused field, another reason or another name fails the
    // row. If the server accepts the request there is no error, the lookup yields null, and the
    // comparison fails as well.
    EXPECT_EQ(answer["error"], Json({{GetParam().field, GetParam().reason}})) << answer.dump();
}

// Names each test after its row instead of its index, so a single one can be picked with a filter,
// as in WrongType/Fields.AreRefusedByNameAndReason/buyQuantityText. GoogleTest allows only
// letters, digits and underscores in such names and wants them unique within one table. The same
// name may stand in both tables, as registerUserName does, because the prefixes WrongType and
// LeftOut keep them apart.
auto caseName = [](const auto& tp) { return std::string(tp.param.name); };

// Everything but the field under test is right, so only that field can be the one refused.
INSTANTIATE_TEST_SUITE_P(
    WrongType, Fields,
    ::testing::Values(
        // Accounts
        FieldCase{"registerUserName", R"({"request":"register","userName":5,"password":"pw"})",
                  "userName", "INVALID"},
        FieldCase{"registerPassword", R"({"request":"register","userName":"Cy","password":5})",
                  "password", "INVALID"},
        FieldCase{"registerDisplayName",
                  R"({"request":"register","userName":"Cy","password":"pw","displayName":5})",
                  "displayName", "INVALID"},
        FieldCase{"registerDisplayNameNull",
                  R"({"request":"register","userName":"Cy","password":"pw","displayName":null})",
                  "displayName", "INVALID"},
        FieldCase{"authenticateUserName",
                  R"({"request":"authenticate","userName":5,"password":"secret"})", "userName",
                  "INVALID"},
        FieldCase{"authenticatePassword",
                  R"({"request":"authenticate","userName":"Bob","password":[]})", "password",
                  "INVALID"},
        FieldCase{"resumeAuthToken", R"({"request":"resume","authToken":5})", "authToken",
                  "INVALID"},
        // Store and leaderboards
        FieldCase{
            "buyShortCode",
            R"({"request":"buyVirtualGood","shortCode":5,"quantity":1,"currencyShortCode":"diamonds"})",
            "shortCode", "INVALID"},
        FieldCase{
            "buyQuantityText",
            R"({"request":"buyVirtualGood","shortCode":"orc","quantity":"1","currencyShortCode":"diamonds"})",
            "quantity", "INVALID"},
        FieldCase{
            "buyQuantityFraction",
            R"({"request":"buyVirtualGood","shortCode":"orc","quantity":1.5,"currencyShortCode":"diamonds"})",
            "quantity", "INVALID"},
        FieldCase{
            "buyCurrency",
            R"({"request":"buyVirtualGood","shortCode":"orc","quantity":1,"currencyShortCode":5})",
            "currencyShortCode", "INVALID"},
        FieldCase{"boardShortCode", R"({"request":"leaderboardData","leaderboardShortCode":5})",
                  "leaderboardShortCode", "INVALID"},
        FieldCase{
            "boardEntryCountText",
            R"({"request":"leaderboardData","leaderboardShortCode":"SINGLE_HARD","entryCount":"ten"})",
            "entryCount", "INVALID"},
        FieldCase{
            "boardEntryCountFraction",
            R"({"request":"leaderboardData","leaderboardShortCode":"SINGLE_HARD","entryCount":1.5})",
            "entryCount", "INVALID"},
        FieldCase{"boardEntries",
                  R"({"request":"leaderboardEntries","leaderboards":"SINGLE_HARD"})",
                  "leaderboards", "INVALID"},
        // Events
        FieldCase{"eventKey", R"({"request":"event","eventKey":5})", "eventKey", "INVALID"},
        FieldCase{"eventAttributes",
                  R"({"request":"event","eventKey":"checkVersion","attributes":[]})", "attributes",
                  "INVALID"},
        FieldCase{
            "versionId",
            R"({"request":"event","eventKey":"checkVersion","attributes":{"versionId":"104002"}})",
            "versionId", "INVALID"},
        FieldCase{"diamondAmount",
                  R"({"request":"event","eventKey":"diamondHandler","attributes":{"amount":"5"}})",
                  "amount", "INVALID"},
        FieldCase{"onlineStatusFriend",
                  R"({"request":"event","eventKey":"onlineStatus","attributes":{"friend":5}})",
                  "friend", "INVALID"},
        FieldCase{"findPlayersUserName",
                  R"({"request":"event","eventKey":"findPlayers","attributes":{"userName":5}})",
                  "userName", "INVALID"},
        FieldCase{"friendRequestPlayer",
                  R"({"request":"event","eventKey":"friendRequest","attributes":{"player_id":5}})",
                  "player_id", "INVALID"},
        FieldCase{
            "acceptFriendRequestPlayer",
            R"({"request":"event","eventKey":"acceptFriendRequest","attributes":{"player_id":true}})",
            "player_id", "INVALID"},
        FieldCase{"removeFriendPlayer",
                  R"({"request":"event","eventKey":"removeFriend","attributes":{"player_id":{}}})",
                  "player_id", "INVALID"},
        FieldCase{
            "singleWave",
            R"({"request":"event","eventKey":"SINGLE_NORMAL","attributes":{"SINGLE_NORMAL":"4","time":1000}})",
            "SINGLE_NORMAL", "INVALID"},
        FieldCase{
            "singleTime",
            R"({"request":"event","eventKey":"SINGLE_NORMAL","attributes":{"SINGLE_NORMAL":4,"time":"1000"}})",
            "time", "INVALID"},
        FieldCase{
            "ratingChange",
            R"({"request":"event","eventKey":"HS_MULTI_NORMAL","attributes":{"MULTI_NORMAL":"5"}})",
            "MULTI_NORMAL", "INVALID"},
        // Read as a signed number it would wrap around to -1.
        FieldCase{
            "ratingChangeBeyondRange",
            R"({"request":"event","eventKey":"HS_MULTI_NORMAL","attributes":{"MULTI_NORMAL":18446744073709551615}})",
            "MULTI_NORMAL", "INVALID"},
        FieldCase{
            "leaveChallengeId",
            R"({"request":"event","eventKey":"leaveChallenge","attributes":{"challengeId":5}})",
            "challengeId", "INVALID"},
        FieldCase{"endChallengeId",
                  R"({"request":"event","eventKey":"endChallenge","attributes":{"challengeId":5}})",
                  "challengeId", "INVALID"},
        FieldCase{
            "leaveMatchPlayer",
            R"({"request":"event","eventKey":"leaveMatch","attributes":{"playerid":5,"matchid":"m"}})",
            "playerid", "INVALID"},
        FieldCase{
            "leaveMatchMatch",
            R"({"request":"event","eventKey":"leaveMatch","attributes":{"playerid":"p","matchid":5}})",
            "matchid", "INVALID"},
        // Matchmaking
        FieldCase{"matchShortCode", R"({"request":"matchmaking","matchShortCode":3,"skill":1})",
                  "matchShortCode", "INVALID"},
        FieldCase{"matchAction",
                  R"({"request":"matchmaking","matchShortCode":"normalmatch","action":1})",
                  "action", "INVALID"},
        FieldCase{"matchSkillFraction",
                  R"({"request":"matchmaking","matchShortCode":"normalmatch","skill":1.5})",
                  "skill", "INVALID"},
        FieldCase{"matchSkillText",
                  R"({"request":"matchmaking","matchShortCode":"normalmatch","skill":"1"})",
                  "skill", "INVALID"},
        FieldCase{
            "matchGroupNumber",
            R"({"request":"matchmaking","matchShortCode":"normalmatch","skill":1,"matchGroup":7})",
            "matchGroup", "INVALID"},
        FieldCase{
            "matchGroupNull",
            R"({"request":"matchmaking","matchShortCode":"normalmatch","skill":1,"matchGroup":null})",
            "matchGroup", "INVALID"},
        // Challenges
        FieldCase{
            "challengeShortCode",
            R"({"request":"createChallenge","challengeShortCode":5,"usersToChallenge":["<al>"]})",
            "challengeShortCode", "INVALID"},
        FieldCase{
            "challengeUsers",
            R"({"request":"createChallenge","challengeShortCode":"friendChallenge","usersToChallenge":"<al>"})",
            "usersToChallenge", "INVALID"},
        FieldCase{
            "challengeMessage",
            R"({"request":"createChallenge","challengeShortCode":"friendChallenge","usersToChallenge":["<al>"],"message":1.2})",
            "message", "INVALID"},
        FieldCase{
            "challengeExpiry",
            R"({"request":"createChallenge","challengeShortCode":"friendChallenge","usersToChallenge":["<al>"],"expirySeconds":"soon"})",
            "expirySeconds", "INVALID"},
        FieldCase{
            "challengeEnd",
            R"({"request":"createChallenge","challengeShortCode":"friendChallenge","usersToChallenge":["<al>"],"endSeconds":1.5})",
            "endSeconds", "INVALID"},
        FieldCase{"acceptChallengeId", R"({"request":"acceptChallenge","challengeInstanceId":5})",
                  "challengeInstanceId", "INVALID"},
        FieldCase{"declineChallengeId", R"({"request":"declineChallenge","challengeInstanceId":5})",
                  "challengeInstanceId", "INVALID"}),
    caseName);

// A field without a default is REQUIRED when left out, whatever its value could be refused for.
INSTANTIATE_TEST_SUITE_P(
    LeftOut, Fields,
    ::testing::Values(
        FieldCase{"registerUserName", R"({"request":"register","password":"pw"})", "userName",
                  "REQUIRED"},
        FieldCase{"registerPassword", R"({"request":"register","userName":"Cy"})", "password",
                  "REQUIRED"},
        FieldCase{"authenticateUserName", R"({"request":"authenticate","password":"secret"})",
                  "userName", "REQUIRED"},
        FieldCase{"authenticatePassword", R"({"request":"authenticate","userName":"Bob"})",
                  "password", "REQUIRED"},
        FieldCase{"resumeAuthToken", R"({"request":"resume"})", "authToken", "REQUIRED"},
        FieldCase{
            "buyQuantity",
            R"({"request":"buyVirtualGood","shortCode":"orc","currencyShortCode":"diamonds"})",
            "quantity", "REQUIRED"},
        FieldCase{"buyCurrency", R"({"request":"buyVirtualGood","shortCode":"orc","quantity":1})",
                  "currencyShortCode", "REQUIRED"},
        FieldCase{"boardShortCode", R"({"request":"leaderboardData"})", "leaderboardShortCode",
                  "REQUIRED"},
        FieldCase{"boardEntries", R"({"request":"leaderboardEntries"})", "leaderboards",
                  "REQUIRED"},
        FieldCase{"versionId", R"({"request":"event","eventKey":"checkVersion"})", "versionId",
                  "REQUIRED"},
        FieldCase{"diamondAmount",
                  R"({"request":"event","eventKey":"diamondHandler","attributes":{}})", "amount",
                  "REQUIRED"},
        FieldCase{"singleWave",
                  R"({"request":"event","eventKey":"SINGLE_NORMAL","attributes":{"time":1000}})",
                  "SINGLE_NORMAL", "REQUIRED"},
        FieldCase{"ratingChange", R"({"request":"event","eventKey":"HS_MULTI_NORMAL"})",
                  "MULTI_NORMAL", "REQUIRED"},
        FieldCase{"challengeShortCode",
                  R"({"request":"createChallenge","usersToChallenge":["<al>"]})",
                  "challengeShortCode", "REQUIRED"},
        FieldCase{"challengeUsers",
                  R"({"request":"createChallenge","challengeShortCode":"friendChallenge"})",
                  "usersToChallenge", "REQUIRED"}),
    caseName);

}  // namespace
}  // namespace kw::test
