// Encoding and decoding of relay records.
#include "common/relay_record.h"

namespace kw {

// Stores small keyed values and converts them to and from the relay's byte form. The setters fill
// entries_ and return the record, so calls can be chained, and encode writes the entries out in
// map order. Reading goes the other way through walk, the one parser behind decode, valid and
// findString, so all three accept and refuse the same bytes. A change to the layout in encode
// therefore needs the matching change in walk.
RelayRecord& RelayRecord::setInt(uint8_t key, int32_t value) {
    entries_[key] = value;
    return *this;
}

// A key holds one value, so setting it again replaces the old one, even when that was an int.
RelayRecord& RelayRecord::setString(uint8_t key, std::string value) {
    entries_[key] = std::move(value);
    return *this;
}

std::optional<int32_t> RelayRecord::getInt(uint8_t key) const {
    auto it = entries_.find(key);
    if (it == entries_.end())
        return std::nullopt;
    // A key that holds the other type reads the same as a missing key.
    if (const auto* v = std::get_if<int32_t>(&it->second))
        return *v;
    return std::nullopt;
}

std::optional<std::string> RelayRecord::getString(uint8_t key) const {
    auto it = entries_.find(key);
    if (it == entries_.end())
        return std::nullopt;
    if (const auto* v = std::get_if<std::string>(&it->second))
        return *v;
    return std::nullopt;
}

void RelayRecord::encode(std::vector<uint8_t>& out) const {
    // The map can hold up to 256 keys but the count is one byte with a lower documented limit;
    // keep the first kMaxEntries so the output always decodes.
    std::size_t count = entries_.size() < kMaxEntries ? entries_.size() : kMaxEntries;
    out.push_back(static_cast<uint8_t>(count));
    std::size_t written = 0;
    for (const auto& [key, value] : entries_) {
        // The map iterates in ascending key order, so when there are too many entries the lowest
        // 64 keys are written.
        if (written++ == count)
            break;
        out.push_back(key);
        if (const auto* i = std::get_if<int32_t>(&value)) {
            auto u = static_cast<uint32_t>(*i);
            out.push_back(0);
            // Lowest byte first: 258 becomes 2, 1, 0, 0, and -1 becomes four bytes of 255.
            for (int b = 0; b < 4; ++b)
                out.push_back(static_cast<uint8_t>(u >> (8 * b)));
        } else {
            const auto& s = std::get<std::string>(value);
            std::size_t n = s.size() < kMaxStringBytes ? s.size() : kMaxStringBytes;
            out.push_back(1);
            // The cap of 1024 keeps n within two bytes: 1024 is written as 0, 4.
            out.push_back(static_cast<uint8_t>(n & 0xff));
            out.push_back(static_cast<uint8_t>(n >> 8));
            out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
}

template <typename OnEntry>
bool RelayRecord::walk(std::span<const uint8_t> bytes, OnEntry&& onEntry) {
    std::size_t pos = 0;
    // pos never passes the end, because reads are preceded by a length check, so this unsigned
    // subtraction cannot wrap.
    auto remaining = [&] { return bytes.size() - pos; };
    if (remaining() < 1)
        return false;
    std::size_t count = bytes[pos++];
    if (count > kMaxEntries)
        return false;
    // One bit per possible key, 256 in all. Key 70 uses bit 6 of seen[1].
    uint64_t seen[4] = {0, 0, 0, 0};
    for (std::size_t e = 0; e < count; ++e) {
        if (remaining() < 2)
            return false;
        uint8_t key = bytes[pos++];
        uint8_t type = bytes[pos++];
        uint64_t bit = uint64_t{1} << (key % 64);
        if (seen[key / 64] & bit)
            return false;
        seen[key / 64] |= bit;
        if (type == 0) {
            if (remaining() < 4)
                return false;
            uint32_t u = 0;
            for (int b = 0; b < 4; ++b)
                u |= static_cast<uint32_t>(bytes[pos++]) << (8 * b);
            if (!onEntry(key, false, static_cast<int32_t>(u), std::string_view()))
                return false;
        } else if (type == 1) {
            if (remaining() < 2)
                return false;
            std::size_t n = bytes[pos] | (static_cast<std::size_t>(bytes[pos + 1]) << 8);
            pos += 2;
            if (n > kMaxStringBytes || remaining() < n)
                return false;
            std::string_view text(reinterpret_cast<const char*>(bytes.data() + pos), n);
            pos += n;
            if (!onEntry(key, true, 0, text))
                return false;
        } else {
            return false;
        }
    }
    // Bytes left after the last entry make the whole input invalid.
    return remaining() == 0;
}

std::optional<RelayRecord> RelayRecord::decode(std::span<const uint8_t> bytes) {
    RelayRecord record;
    bool ok = walk(bytes, [&](uint8_t key, bool isString, int32_t i, std::string_view text) {
        if (isString) {
            record.entries_[key] = std::string(text);
        } else {
            record.entries_[key] = i;
        }
        return true;
    });
    // Entries read before a failure are dropped with the record.
    if (!ok)
        return std::nullopt;
    return record;
}

bool RelayRecord::valid(std::span<const uint8_t> bytes) {
    return walk(bytes, [](uint8_t, bool, int32_t, std::string_view) { return true; });
}

std::optional<std::string_view> RelayRecord::findString(std::span<const uint8_t> bytes,
                                                        uint8_t key) {
    std::optional<std::string_view> found;
    // The walk goes on after a match, so damage later in the bytes still yields nothing. The
    // returned view is usable only while the caller's buffer lives.
    bool ok = walk(bytes, [&](uint8_t k, bool isString, int32_t, std::string_view text) {
        if (k == key && isString)
            found = text;
        return true;
    });
    if (!ok)
        return std::nullopt;
    return found;
}

}  // namespace kw
