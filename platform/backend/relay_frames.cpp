// Encoding and decoding of the relay's frames.
#include "platform/backend/relay_frames.h"

namespace kw::relay {

// The token follows the type byte with no length field, so it runs to the end of the frame. An
// empty token gives a frame of one byte.
std::vector<uint8_t> joinFrame(const std::string& accessToken) {
    std::vector<uint8_t> frame(1 + accessToken.size());
    frame[0] = kJoin;
    std::copy(accessToken.begin(), accessToken.end(), frame.begin() + 1);
    return frame;
}

std::vector<uint8_t> sendFrame(int opCode, DeliveryIntent intent, const RelayRecord& data,
                               const std::vector<int>& targetPeers) {
    // Seven fixed bytes come first: type, four for the op code, intent and peer count. The peer
    // ids follow, one byte each, and the record is encoded last.
    std::vector<uint8_t> frame(7 + targetPeers.size());
    frame[0] = kSend;
    const auto op = static_cast<uint32_t>(opCode);
    // The op code goes lowest byte first: 301 (0x012D) is written as 2D 01 00 00.
    for (int b = 0; b < 4; ++b)
        frame[1 + b] = static_cast<uint8_t>(op >> (8 * b));
    frame[5] = static_cast<uint8_t>(intent);
    frame[6] = static_cast<uint8_t>(targetPeers.size());
    for (std::size_t i = 0; i < targetPeers.size(); ++i)
        frame[7 + i] = static_cast<uint8_t>(targetPeers[i]);
    data.encode(frame);
    return frame;
}

// A failed length check breaks out to the final nullopt. Bytes beyond those a fixed-size frame
// needs are ignored.
std::optional<Incoming> read(std::span<const uint8_t> d) {
    if (d.empty())
        return std::nullopt;
    const std::size_t n = d.size();
    switch (d[0]) {
        case kJoined:
            if (n >= 2)
                return Joined{d[1]};
            break;
        case kPeerConnected:
            if (n >= 2)
                return PeerConnected{d[1]};
            break;
        case kPeerDisconnected:
            if (n >= 2)
                return PeerDisconnected{d[1]};
            break;
        case kReady:
            return Ready{};
        // Type, four op code bytes and the sender make the minimum of 6; the rest is the record.
        // Op code bytes 2D 01 00 00 give 45 + 256 = 301.
        case kPacket: {
            if (n < 6)
                break;
            uint32_t op = 0;
            for (int b = 0; b < 4; ++b)
                op |= static_cast<uint32_t>(d[1 + b]) << (8 * b);
            auto decoded = RelayRecord::decode(d.subspan(6));
            if (!decoded)
                break;
            return RelayPacket{static_cast<int32_t>(op), d[5], std::move(*decoded)};
        }
        case kError:
            // Two bytes are enough, which leaves the reason empty.
            if (n >= 2)
                return Error{d[1], std::string(d.begin() + 2, d.end())};
            break;
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace kw::relay
