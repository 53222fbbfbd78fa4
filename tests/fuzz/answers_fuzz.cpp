// The game's reading of what the back-end sends on its request connection: a pushed message
// first, else an answer read as each kind of answer the client asks for. Unreadable text must
// come out as an error, never as a success.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "platform/backend/backend_wire.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const bool isObject = kw::wire::Json::parse(raw, nullptr, false).is_object();

    if (const auto push = kw::wire::push(raw)) {
        KW_FUZZ_CHECK(isObject);
        std::visit([&raw](const auto& m) { KW_FUZZ_CHECK(m.jsonText == raw); }, *push);
    }

    const kw::BackendResponse plain = kw::wire::response(raw);
    KW_FUZZ_CHECK(plain.jsonText == raw);
    const bool refused[] = {
        plain.hasErrors(),
        kw::wire::authentication(raw).hasErrors(),
        kw::wire::registration(raw).hasErrors(),
        kw::wire::accountDetails(raw).hasErrors(),
        kw::wire::challenge(raw).hasErrors(),
    };
    for (const bool r : refused)
        KW_FUZZ_CHECK(isObject || r);
    const kw::LeaderboardDataResponse board = kw::wire::leaderboardData(raw);
    KW_FUZZ_CHECK(isObject || (board.hasErrors() && board.data.empty()));
    return 0;
}
