// Relay record encoding: round trips and every way a frame can fail to decode.
#include <gtest/gtest.h>

#include "common/relay_record.h"

namespace kw {
namespace {

// Checks the byte form of relay records from both directions: what encode writes, decode must read
// back, and a damaged frame must give no record at all. The encoding is a count byte followed by
// entries of key, type and value, and the malformed frames at the end each break one part of that
// shape. Encode appends to a buffer the caller owns, while decode reads a whole span and returns
// an empty result on failure.
TEST(RelayRecord, RoundTripsIntsAndStrings) {
    RelayRecord record;
    record.setInt(1, 0)
        .setInt(2, -1)
        .setInt(3, INT32_MIN)
        .setInt(4, INT32_MAX)
        .setString(5, "")
        .setString(6, "Dead")
        .setString(7, "caf\xc3\xa9 9.5.7")
        .setString(255, std::string(RelayRecord::kMaxStringBytes, 'x'));
    std::vector<uint8_t> bytes;
    record.encode(bytes);
    auto decoded = RelayRecord::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, record);
    EXPECT_EQ(decoded->getInt(3), INT32_MIN);
    EXPECT_EQ(decoded->getString(6), "Dead");
    // Asking for the wrong type gives nothing rather than a converted value.
    EXPECT_FALSE(decoded->getString(1));
    EXPECT_FALSE(decoded->getInt(6));
    EXPECT_FALSE(decoded->getInt(42));
}

// Even an empty record writes its count byte. That keeps it distinct from a zero-length buffer,
// which decode rejects.
TEST(RelayRecord, EmptyRecordIsOneByte) {
    std::vector<uint8_t> bytes;
    RelayRecord().encode(bytes);
    EXPECT_EQ(bytes, std::vector<uint8_t>{0});
    auto decoded = RelayRecord::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->empty());
}

TEST(RelayRecord, KnownLayout) {
    std::vector<uint8_t> bytes;
    // The keys are set as 3 then 1 but come out sorted, so equal records give equal bytes whatever
    // the order of the set calls. 258 is 1 * 256 + 2, hence the bytes 2, 1, 0, 0.
    RelayRecord().setInt(3, 258).setString(1, "ok").encode(bytes);
    // Entries in key order: key 1 string "ok", key 3 int 258 little-endian.
    std::vector<uint8_t> expected{2, 1, 1, 2, 0, 'o', 'k', 3, 0, 2, 1, 0, 0};
    EXPECT_EQ(bytes, expected);
}

// Encode must not clear the buffer, because a caller writes its own header first. Decoding then
// has to start after that header.
TEST(RelayRecord, EncodeAppendsAfterAHeader) {
    std::vector<uint8_t> bytes{0xAA};
    RelayRecord().setInt(1, 7).encode(bytes);
    ASSERT_GT(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 0xAA);
    EXPECT_TRUE(RelayRecord::decode({bytes.data() + 1, bytes.size() - 1}));
}

// Ten bytes too many are dropped silently, so the result stays decodable instead of exceeding the
// limit that decode enforces.
TEST(RelayRecord, OverlongStringIsCutOnEncode) {
    std::vector<uint8_t> bytes;
    RelayRecord().setString(1, std::string(RelayRecord::kMaxStringBytes + 10, 'y')).encode(bytes);
    auto decoded = RelayRecord::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->getString(1)->size(), RelayRecord::kMaxStringBytes);
}

struct BadFrame {
    const char* name;
    std::vector<uint8_t> bytes;
};

void PrintTo(const BadFrame& c, std::ostream* os) {
    *os << c.name;
}

class RelayRecordRejects : public ::testing::TestWithParam<BadFrame> {};

TEST_P(RelayRecordRejects, Frame) {
    // A frame is rejected as a whole; entries read before the bad one are not handed out.
    EXPECT_FALSE(RelayRecord::decode(GetParam().bytes));
}

// The last argument turns the case name into the test name, so names must be unique and limited to
// letters, digits and underscores. In "trailingBytes" the one counted entry is complete, and the
// leftover 9 alone makes the frame invalid.
INSTANTIATE_TEST_SUITE_P(
    Malformed, RelayRecordRejects,
    ::testing::Values(BadFrame{"empty", {}}, BadFrame{"countWithoutEntries", {1}},
                      BadFrame{"truncatedInt", {1, 1, 0, 1, 2}},
                      BadFrame{"truncatedStringLength", {1, 1, 1, 5}},
                      BadFrame{"stringShorterThanLength", {1, 1, 1, 5, 0, 'a', 'b'}},
                      BadFrame{"unknownType", {1, 1, 7, 0, 0, 0, 0}},
                      BadFrame{"repeatedKey", {2, 1, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 0}},
                      BadFrame{"trailingBytes", {1, 1, 0, 1, 0, 0, 0, 9}},
                      BadFrame{"tooManyEntries", {65}},
                      BadFrame{"stringOverLimit", {1, 1, 1, 0x01, 0x04}}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace kw
