// One relay packet's payload: small integer keys mapped to int or string values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kw {

// The wire form is compact on purpose: the relay decodes every packet to check it and to read
// the lane state's "Alive"/"Dead" flag, and a match sends eight lane states a second.
//
//   u8 count, then per entry: u8 key, u8 type (0 = int32, 1 = string),
//   int32 little-endian | u16 little-endian length followed by that many bytes.
class RelayRecord {
public:
    using Value = std::variant<int32_t, std::string>;

    static constexpr std::size_t kMaxEntries = 64;
    static constexpr std::size_t kMaxStringBytes = 1024;

    RelayRecord& setInt(uint8_t key, int32_t value);
    RelayRecord& setString(uint8_t key, std::string value);

    bool has(uint8_t key) const { return entries_.count(key) != 0; }
    std::optional<int32_t> getInt(uint8_t key) const;
    std::optional<std::string> getString(uint8_t key) const;
    const std::map<uint8_t, Value>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Appends the encoding to `out` (which is not cleared, so callers can write a header first).
    // Strings longer than kMaxStringBytes are cut to that length.
    void encode(std::vector<uint8_t>& out) const;

    // Returns nothing for truncated input, an unknown type, a repeated key, too many entries,
    // an over-long string or trailing bytes; a packet is either taken whole or refused.
    static std::optional<RelayRecord> decode(std::span<const uint8_t> bytes);
    // The same checks as decode without building the record: the relay forwards records as
    // they came and only needs to know they are sound.
    static bool valid(std::span<const uint8_t> bytes);
    // The string under `key` of a valid encoding, pointing into `bytes`.
    static std::optional<std::string_view> findString(std::span<const uint8_t> bytes, uint8_t key);

    bool operator==(const RelayRecord&) const = default;

private:
    // Calls onEntry(key, isString, intValue, stringValue) for each entry in order; false when
    // the bytes are not a sound encoding (onEntry may also refuse by returning false).
    template <typename OnEntry>
    static bool walk(std::span<const uint8_t> bytes, OnEntry&& onEntry);

    std::map<uint8_t, Value> entries_;
};

}  // namespace kw
