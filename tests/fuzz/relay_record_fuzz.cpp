// The relay record decoder, on both ends of the relay: decode, the relay's check without
// decoding, and its string lookup must agree, and a decoded record must survive a round trip.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/relay_record.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const std::optional<kw::RelayRecord> record = kw::RelayRecord::decode(bytes);
    KW_FUZZ_CHECK(kw::RelayRecord::valid(bytes) == record.has_value());
    if (!record) {
        KW_FUZZ_CHECK(!kw::RelayRecord::findString(bytes, 1));
        return 0;
    }
    KW_FUZZ_CHECK(record->size() <= kw::RelayRecord::kMaxEntries);
    for (int key = 0; key < 256; ++key) {
        const auto k = static_cast<uint8_t>(key);
        const std::optional<std::string_view> found = kw::RelayRecord::findString(bytes, k);
        const std::optional<std::string> text = record->getString(k);
        KW_FUZZ_CHECK(found.has_value() == text.has_value());
        KW_FUZZ_CHECK(!found || *found == *text);
        KW_FUZZ_CHECK(!(text && record->getInt(k)));
    }
    std::vector<uint8_t> again;
    record->encode(again);
    KW_FUZZ_CHECK(kw::RelayRecord::decode(again) == record);
    return 0;
}
