// The game's reading of the relay's frames: a frame is taken whole or refused, and a packet
// that is taken carries a record that encodes back to the bytes it came in.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "platform/backend/relay_frames.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> frame(data, size);
    const std::optional<kw::relay::Incoming> read = kw::relay::read(frame);
    if (!read)
        return 0;
    KW_FUZZ_CHECK(size >= 1);
    if (const auto* packet = std::get_if<kw::RelayPacket>(&*read)) {
        KW_FUZZ_CHECK(data[0] == kw::relay::kPacket && size >= 6);
        KW_FUZZ_CHECK(kw::RelayRecord::decode(frame.subspan(6)) == packet->data);
    }
    if (const auto* error = std::get_if<kw::relay::Error>(&*read))
        KW_FUZZ_CHECK(error->reason.size() == size - 2);
    return 0;
}
