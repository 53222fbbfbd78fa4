// Line breaking and alignment over a font whose every glyph is ten units wide.
#include <gtest/gtest.h>

#include "platform/render/text_layout.h"

namespace kw {
namespace {

// Base size 10: each glyph advances 10 and draws an 8x7 quad on the baseline; ascent 8,
// descent 2, no gap, so a line is 10 high. Spaces draw nothing.
class FixedFont final : public GlyphSource {
public:
    FixedFont() {
        ink_.advance = 10;
        ink_.quadMin = {1, 0};
        ink_.quadMax = {9, 7};
        space_.advance = 10;
    }
    const GlyphInfo& glyph(char32_t c) const override { return c == U' ' ? space_ : ink_; }
    float baseSize() const override { return 10; }
    float ascent() const override { return 8; }
    float descent() const override { return 2; }
    float lineGap() const override { return 0; }

private:
    GlyphInfo ink_, space_;
};

struct AlignCase {
    TextAlignment alignment;
    glm::vec2 lineMin;  // of "abc" (30 x 10) in the box (0,0)-(100,50)
};

class TextAlignmentTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlignmentTest, LineSitsWhereTheAlignmentSays) {
    FixedFont font;
    TextLayout layout;
    layoutText(font, "abc", 10, {{0, 0}, {100, 50}}, GetParam().alignment, layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].min, GetParam().lineMin);
    EXPECT_EQ(layout.lines[0].size(), glm::vec2(30, 10));
    ASSERT_EQ(layout.glyphs.size(), 3u);
    // The first glyph's ink starts one unit in and stands on the baseline, two above the bottom.
    EXPECT_EQ(layout.glyphs[0].quad.min, GetParam().lineMin + glm::vec2(1, 2));
    EXPECT_EQ(layout.glyphs[2].quad.max, GetParam().lineMin + glm::vec2(29, 9));
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignmentTest,
                         ::testing::Values(AlignCase{TextAlignment::TopLeft, {0, 40}},
                                           AlignCase{TextAlignment::Top, {35, 40}},
                                           AlignCase{TextAlignment::TopRight, {70, 40}},
                                           AlignCase{TextAlignment::Left, {0, 20}},
                                           AlignCase{TextAlignment::Center, {35, 20}},
                                           AlignCase{TextAlignment::Right, {70, 20}},
                                           AlignCase{TextAlignment::BottomLeft, {0, 0}},
                                           AlignCase{TextAlignment::Bottom, {35, 0}},
                                           AlignCase{TextAlignment::BottomRight, {70, 0}}));

struct WrapCase {
    const char* name;
    const char* text;
    float boxWidth;
    std::vector<float> lineWidths;
};

class TextWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrapTest, BreaksAtSpacesToFitTheWidth) {
    const WrapCase& c = GetParam();
    FixedFont font;
    TextLayout layout;
    layoutText(font, c.text, 10, {{0, 0}, {c.boxWidth, 100}}, TextAlignment::TopLeft, layout);
    ASSERT_EQ(layout.lines.size(), c.lineWidths.size());
    for (size_t i = 0; i < c.lineWidths.size(); ++i) {
        EXPECT_EQ(layout.lines[i].size().x, c.lineWidths[i]) << "line " << i;
        EXPECT_EQ(layout.lines[i].min.y, 90 - 10 * static_cast<float>(i)) << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextWrapTest,
    ::testing::Values(WrapCase{"Fits", "aaa bbb", 70, {70}},
                      WrapCase{"TwoLines", "aaa bbb ccc", 75, {70, 30}},
                      WrapCase{"ThreeLines", "aaa bbb ccc", 50, {30, 30, 30}},
                      WrapCase{"LongWordStaysWhole", "abcdefgh ij", 50, {80, 20}},
                      WrapCase{"NewlineBreaks", "ab\ncd", 500, {20, 20}},
                      WrapCase{"EmptyLineKept", "ab\n\ncd", 500, {20, 0, 20}},
                      WrapCase{"SpacesAtBreakDropped", "aaa   bbb", 40, {30, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, FontSizeScalesAndCentresTheBlock) {
    FixedFont font;
    TextLayout layout;
    // Two lines at size 20: each 20 high, 40 wide ("ab"), the block 40 high centred in 100.
    layoutText(font, "ab\ncd", 20, {{0, 0}, {100, 100}}, TextAlignment::Center, layout);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.bounds.min, glm::vec2(30, 30));
    EXPECT_EQ(layout.bounds.max, glm::vec2(70, 70));
    EXPECT_EQ(layout.glyphs.size(), 4u);
}

TEST(TextLayout, DecodesUtf8AndReplacesMalformedBytes) {
    std::vector<char32_t> cps;
    decodeUtf8("a\xC3\xA9\xE2\x80\xA6", cps);  // a, e-acute, ellipsis
    EXPECT_EQ(cps, (std::vector<char32_t>{U'a', 0xE9, 0x2026}));
    decodeUtf8(
        "\xC3"
        "a\xFF",
        cps);  // a lead byte without its continuation, a stray byte
    EXPECT_EQ(cps, (std::vector<char32_t>{0xFFFD, U'a', 0xFFFD}));
    decodeUtf8("\xE2\x80", cps);  // cut short at the end
    EXPECT_EQ(cps, (std::vector<char32_t>{0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace kw
