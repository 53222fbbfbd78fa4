// The relay's frame reader: three connections (the match's two players and a stranger) send
// the frames of the input to a hub holding one match. Whatever they send, the relay forwards
// only sound records, stamps them with a seat's peer id, and decides the match at most once.
//
// Input: repeated [u8 control][u8 length][length bytes]; the control's low two bits pick the
// connection (3 is the stranger too), bit 2 closes it and opens a new one before the frame, and
// bit 3 sweeps the hub first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/relay_record.h"
#include "server/relay/relay_hub.h"
#include "server/relay/relay_protocol.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace kw::server;

struct Link final : RelayPeerLink {
    bool closed = false;
    void sendFrame(std::span<const uint8_t> head, std::span<const uint8_t> body) override {
        std::vector<uint8_t> frame(head.begin(), head.end());
        frame.insert(frame.end(), body.begin(), body.end());
        KW_FUZZ_CHECK(!frame.empty());
        if (frame[0] == kw::relay::kPacket) {
            KW_FUZZ_CHECK(frame.size() >= 6);
            KW_FUZZ_CHECK(frame[5] == 1 || frame[5] == 2);
            KW_FUZZ_CHECK(kw::RelayRecord::valid(std::span(frame).subspan(6)));
        }
    }
    void close() override { closed = true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int outcomes = 0;
    RelayHub hub(1e9, 1e9, [&outcomes](const RelayOutcome&) { ++outcomes; });
    hub.openMatch({"match-1", {{{"user-a", "token-a"}, {"user-b", "token-b"}}}}, 0);

    struct Connection {
        std::unique_ptr<Link> link = std::make_unique<Link>();
        RelayHub::Peer* peer = nullptr;
    };
    Connection connections[3];
    for (auto& c : connections)
        c.peer = hub.attach(c.link.get());

    std::size_t pos = 0;
    int64_t nowMs = 0;
    while (pos + 2 <= size) {
        const uint8_t control = data[pos];
        const std::size_t length = data[pos + 1];
        pos += 2;
        const std::size_t n = length < size - pos ? length : size - pos;
        Connection& c = connections[(control & 3) % 3];
        if (control & 4 || c.link->closed) {
            hub.detach(c.peer);
            c.link = std::make_unique<Link>();
            c.peer = hub.attach(c.link.get());
        }
        if (control & 8)
            hub.sweep(nowMs += 30'000, 60'000);
        hub.onFrame(c.peer, std::span(data + pos, n));
        pos += n;
    }
    for (auto& c : connections)
        hub.detach(c.peer);
    KW_FUZZ_CHECK(outcomes <= 1);
    return 0;
}
