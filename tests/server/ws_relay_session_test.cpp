// The relay session's own rules over a scripted socket: the join goes out once the socket is
// open, the relay's frames reach the callbacks in order, and the end is told once.
#include <gtest/gtest.h>

#include "platform/backend/relay_frames.h"
#include "platform/backend/ws_relay_session.h"
#include "scripted_socket.h"

namespace kw::test {
namespace {

// Drives a WsRelaySession through a socket whose events the test supplies itself. The script,
// shared with that socket, is fed events such as opened or message and records what the session
// sent. Calling poll lets the session act on the events, and the callbacks write one line each
// into log. Tests therefore feed, poll and then compare, and the order of the lines is the order
// of delivery.
std::string frame(std::initializer_list<uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

class WsRelaySessionTest : public ::testing::Test {
protected:
    // script is declared before session and so is ready when the socket is made from it. The
    // fixture keeps its own pointer because the socket itself goes to the session.
    WsRelaySessionTest()
        : script(std::make_shared<ScriptedSocket::Script>()),
          session(std::make_unique<ScriptedSocket>(script)) {
        session.configure(
            {"relay.example.org", 7351, "token"},
            RelayCallbacks{[this](int p) { log.push_back("connected " + std::to_string(p)); },
                           [this](int p) { log.push_back("left " + std::to_string(p)); },
                           [this](bool r) { log.push_back(r ? "ready" : "ended"); },
                           [this](const RelayPacket& p) {
                               log.push_back("packet " + std::to_string(p.opCode) + " from " +
                                             std::to_string(p.sender));
                           }});
    }
    std::shared_ptr<ScriptedSocket::Script> script;
    WsRelaySession session;
    std::vector<std::string> log;
};

TEST_F(WsRelaySessionTest, JoinsOnceOpenThenHandsTheRelaysFramesToTheCallbacksInOrder) {
    session.connect();
    session.connect();  // one connection per session
    EXPECT_EQ(script->opens, 1);
    EXPECT_EQ(script->host, "relay.example.org");
    EXPECT_EQ(script->port, 7351);
    // This record is dropped and not saved up: once the socket opens, the join is the only frame
    // sent.
    session.send(1, DeliveryIntent::Reliable, RelayRecord{}, {2});
    EXPECT_TRUE(script->sent.empty());  // nothing goes out before the socket is open

    script->opened();
    session.poll();
    ASSERT_EQ(script->sent.size(), 1u);
    EXPECT_EQ(script->sent[0], bytes(relay::joinFrame("token")));

    RelayRecord data;
    data.setString(1, "Human");
    // The header is the type, four opCode bytes with the lowest first, and the sender, so 2, 0, 0,
    // 0, 2 means opCode 2 from peer 2.
    std::vector<uint8_t> packet{relay::kPacket, 2, 0, 0, 0, 2};
    data.encode(packet);
    script->message(frame({relay::kJoined, 1}));
    script->message(frame({relay::kPeerConnected, 2}));
    script->message(frame({relay::kError, 4, 'n', 'o'}));
    script->message(frame({0x7f}));               // unknown type
    script->message(frame({relay::kPacket, 2}));  // too short
    script->message(frame({relay::kReady}));
    script->message(bytes(packet));
    script->message(frame({relay::kPeerDisconnected, 2}));
    // The join has been fed but not polled, so it has no effect yet. Of the eight frames four
    // reach log: the join only sets peerId, and the error, unknown and short frames leave no line.
    EXPECT_EQ(session.peerId(), 0);
    session.poll();
    EXPECT_EQ(session.peerId(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"connected 2", "ready", "packet 2 from 2", "left 2"}));

    // After the join a record goes out at once, without another poll.
    session.send(3, DeliveryIntent::Reliable, data, {2});
    ASSERT_EQ(script->sent.size(), 2u);
    EXPECT_EQ(script->sent[1], bytes(relay::sendFrame(3, DeliveryIntent::Reliable, data, {2})));
}

TEST_F(WsRelaySessionTest, TheEndIsToldOnceWhetherTheConnectionOpenedOrNot) {
    session.disconnect();  // before connect: nothing to end
    EXPECT_FALSE(script->closed);
    session.connect();
    script->ended();  // the attempt failed
    session.poll();
    EXPECT_EQ(log, std::vector<std::string>{"ended"});

    // The session has told its end but still takes a late opening and join. The disconnect that
    // follows must add no second line to log.
    script->opened();
    script->message(frame({relay::kJoined, 2}));
    session.poll();
    EXPECT_EQ(session.peerId(), 2);
    session.disconnect();
    EXPECT_TRUE(script->closed);
    session.poll();
    EXPECT_EQ(session.peerId(), 0);
    EXPECT_EQ(log, std::vector<std::string>{"ended"});
}

}  // namespace
}  // namespace kw::test
