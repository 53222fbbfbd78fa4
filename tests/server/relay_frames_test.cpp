// The client's half of the relay's frames: what it sends is laid out as the relay reads it, and
// what the relay sends is read whole or not at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/relay_frames.h"

namespace kw {
namespace {

using Bytes = std::vector<uint8_t>;

// The expected record bytes come from the record's own encoder, so these tests pin down the frames
// around a record and not its inner layout.
Bytes recordBytes(const RelayRecord& r) {
    Bytes out;
    r.encode(out);
    return out;
}

TEST(RelayFramesTest, FramesSentAreLaidOutAsTheRelayReadsThem) {
    // The token follows the type byte as it is, with no length or terminator.
    EXPECT_EQ(relay::joinFrame("ab"), (Bytes{0x01, 'a', 'b'}));

    RelayRecord data;
    data.setInt(3, 7).setString(4, "Alive");
    const Bytes frame = relay::sendFrame(-2, DeliveryIntent::UnreliableSequenced, data, {1, 2});
    // The op code is four bytes, lowest first, in two's complement: -2 is fe ff ff ff. Then come
    // one byte for the delivery intent and one for the number of targets, both 2 here, the targets
    // 1 and 2, and the record up to the end.
    Bytes expected{0x02, 0xfe, 0xff, 0xff, 0xff, 2, 2, 1, 2};
    const Bytes record = recordBytes(data);
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(frame, expected);
}

TEST(RelayFramesTest, EveryFrameTheRelaySendsIsRead) {
    auto joined = relay::read(Bytes{0x81, 2});
    ASSERT_TRUE(joined);
    // std::get throws when the frame was read as another type, so each of these lines checks the
    // type as well as the peer.
    EXPECT_EQ(std::get<relay::Joined>(*joined).peerId, 2);
    EXPECT_EQ(std::get<relay::PeerConnected>(*relay::read(Bytes{0x82, 1})).peerId, 1);
    EXPECT_EQ(std::get<relay::PeerDisconnected>(*relay::read(Bytes{0x83, 1})).peerId, 1);
    EXPECT_TRUE(std::holds_alternative<relay::Ready>(*relay::read(Bytes{0x84, 1})));

    // The byte after the type is the code; the rest of the frame is the reason.
    auto error = relay::read(Bytes{0x86, 2, 'n', 'o'});
    ASSERT_TRUE(error);
    EXPECT_EQ(std::get<relay::Error>(*error).code, 2);
    EXPECT_EQ(std::get<relay::Error>(*error).reason, "no");

    RelayRecord data;
    data.setInt(1, -5).setString(2, "Dead");
    // Lowest byte first, 39 30 is 0x3039, which is 12345.
    Bytes packet{0x85, 0x39, 0x30, 0, 0, 2};  // op 12345 from peer 2
    const Bytes record = recordBytes(data);
    packet.insert(packet.end(), record.begin(), record.end());
    auto read = relay::read(packet);
    ASSERT_TRUE(read);
    const auto& p = std::get<RelayPacket>(*read);
    EXPECT_EQ(p.opCode, 12345);
    EXPECT_EQ(p.sender, 2);
    EXPECT_EQ(p.data, data);
}

TEST(RelayFramesTest, MalformedFramesAreNotRead) {
    // A whole, valid record, so that the one extra byte pushed after it is the only thing wrong
    // with the frame.
    const Bytes goodRecord = recordBytes(RelayRecord().setInt(1, 1));
    Bytes trailing{0x85, 1, 0, 0, 0, 1};
    trailing.insert(trailing.end(), goodRecord.begin(), goodRecord.end());
    trailing.push_back(0);
    // A packet's header takes six bytes: type, four of op code, sender. The short packet stops
    // after five, and the cut one has a full header with a record that ends too early.
    const struct {
        const char* what;
        Bytes frame;
    } cases[] = {
        {"empty", {}},
        {"unknown type", {0x7f, 1}},
        {"joined without a peer", {0x81}},
        {"peer connected without a peer", {0x82}},
        {"peer disconnected without a peer", {0x83}},
        {"error without a code", {0x86}},
        {"packet shorter than its header", {0x85, 1, 0, 0, 0}},
        {"packet whose record is cut short", {0x85, 1, 0, 0, 0, 1, 1, 1, 0}},
        {"packet with bytes after its record", trailing},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(relay::read(c.frame)) << c.what;
}

}  // namespace
}  // namespace kw
