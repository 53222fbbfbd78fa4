// Line breaking, alignment and markup over a font whose every glyph is ten units wide (fifteen
// in bold).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/render/text_layout.h"
#include "tests/platform/physics/alloc_counter.h"

namespace kw {
namespace {

// Base size 10: each glyph advances 10 and draws an 8x7 quad on the baseline (bold ones advance
// 15 and draw 13x7); ascent 8, descent 2, no gap, so a line is 10 high. Spaces draw nothing.
class FixedFont final : public GlyphSource {
public:
    FixedFont() {
        ink_.advance = 10;
        ink_.quadMin = {1, 0};
        ink_.quadMax = {9, 7};
        boldInk_.advance = 15;
        boldInk_.quadMin = {1, 0};
        boldInk_.quadMax = {14, 7};
        space_.advance = 10;
    }
    const GlyphInfo& glyph(char32_t c, bool bold) const override {
        return c == U' ' ? space_ : bold ? boldInk_ : ink_;
    }
    float baseSize() const override { return 10; }
    float ascent() const override { return 8; }
    float descent() const override { return 2; }
    float lineGap() const override { return 0; }

private:
    GlyphInfo ink_, boldInk_, space_;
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
    EXPECT_EQ(layout.glyphs[0].baseline, GetParam().lineMin.y + 2);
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
                      WrapCase{"SpacesAtBreakDropped", "aaa   bbb", 40, {30, 30}},
                      WrapCase{"TagsTakeNoWidth", "<color=red>aaa</color> <i>bbb</i>", 70, {70}},
                      WrapCase{"BreaksInsideASpan", "<color=red>aaa bbb ccc</color>", 75, {70, 30}},
                      WrapCase{"BreaksBetweenSpans", "<i>aaa</i> <b>bb</b>", 60, {30, 30}},
                      WrapCase{"BoldTakesItsOwnAdvance", "<b>aa</b> bb", 500, {60}},
                      WrapCase{"BoldWrapsSooner", "<b>aaa</b> bbb", 75, {45, 30}},
                      WrapCase{"LiteralTagTakesRoom", "a<x>", 500, {40}},
                      WrapCase{"SpanAcrossNewline", "<b>ab\ncd</b>", 500, {30, 30}}),
    [](const auto& test) { return std::string(test.param.name); });

// What a markup text draws: its visible glyphs in order (UTF-8; spaces and line breaks draw
// nothing), a style letter for each ('.' plain, 'b' bold, 'i' italic, 'x' both) and a colour
// letter for each ('-' the widget's own, else a key of kColours).
struct MarkupCase {
    const char* name;
    const char* text;
    const char* glyphs;
    const char* styles;
    const char* colours;
    float boxWidth = 1000;
};

const std::pair<char, glm::vec4> kColours[] = {
    {'k', {0, 0, 0, 1}},
    {'w', {1, 1, 1, 1}},
    {'r', {1, 0, 0, 1}},
    {'g', {0, 128 / 255.0f, 0, 1}},
    {'l', {0, 1, 0, 1}},
    {'y', {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
    {'h', {0x33 / 255.0f, 0x66 / 255.0f, 0xCC / 255.0f, 1}},
    {'a', {0x33 / 255.0f, 0x66 / 255.0f, 0xCC / 255.0f, 0x80 / 255.0f}},
};

char colourKey(const GlyphStyle& style) {
    if (!style.colored)
        return '-';
    for (const auto& [key, colour] : kColours)
        if (style.color == colour)
            return key;
    return '?';
}

class TextMarkupTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(TextMarkupTest, DrawsTheVisibleGlyphsInTheirSpansStyles) {
    const MarkupCase& c = GetParam();
    FixedFont font;
    TextLayout layout;
    layoutText(font, c.text, 10, {{0, 0}, {c.boxWidth, 100}}, TextAlignment::TopLeft, layout);
    std::vector<char32_t> expected, drawn;
    decodeUtf8(c.glyphs, expected);
    std::string styles, colours;
    for (const PlacedGlyph& g : layout.glyphs) {
        drawn.push_back(g.codePoint);
        styles += g.style.bold ? (g.style.italic ? 'x' : 'b') : g.style.italic ? 'i' : '.';
        colours += colourKey(g.style);
        // Bold glyphs come from the bold face; italic ones lean, upright ones do not.
        EXPECT_EQ(g.glyph->advance, g.style.bold ? 15.0f : 10.0f);
        EXPECT_EQ(g.slant, g.style.italic ? kItalicSlant : 0.0f);
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(styles, c.styles);
    EXPECT_EQ(colours, c.colours);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextMarkupTest,
    ::testing::Values(
        MarkupCase{"Plain", "plain text", "plaintext", ".........", "---------"},
        MarkupCase{"Bold", "a<b>bc</b>d", "abcd", ".bb.", "----"},
        MarkupCase{"Italic", "<i>ab</i>c", "abc", "ii.", "---"},
        MarkupCase{"ColourName", "<color=red>ab</color>c", "abc", "...", "rr-"},
        MarkupCase{"ColourNameInAnyCase", "<color=LIME>a</color><color=Green>b</color>", "ab", "..",
                   "lg"},
        MarkupCase{"GreyAndGray", "<color=grey>a</color><color=gray>b</color>", "ab", "..", "yy"},
        MarkupCase{"HexRgb", "<color=#3366cc>a</color>", "a", ".", "h"},
        MarkupCase{"HexRgba", "<color=#3366CC80>a</color>", "a", ".", "a"},
        MarkupCase{"Nested", "<b>a<i>b<color=red>c</color>d</i>e</b>", "abcde", "bxxxb", "--r--"},
        MarkupCase{"InnermostColourWins", "<color=red>a<color=lime>b</color>c</color>", "abc",
                   "...", "rlr"},
        MarkupCase{"CrossedSpans", "<b>a<i>b</b>c</i>", "abc", "bxi", "---"},
        MarkupCase{"ChatLine",
                   "<b><color=black>Bob</color></b> (<i>9.5.7</i>):  \n"
                   "<color=white>hello there</color>",
                   "Bob(9.5.7):hellothere", "bbb.iiiii............", "kkk--------wwwwwwwwww"},
        MarkupCase{"SpanGoesOnOverAWrap", "<color=red>aaa <b>bbb</b></color> ccc", "aaabbbccc",
                   "...bbb...", "rrrrrr---", 50},
        MarkupCase{"EmptySpan", "<b></b>", "", "", ""},
        // Anything that is not a tag with its partner is drawn as typed.
        MarkupCase{"UnknownTag", "<foo>a</foo>", "<foo>a</foo>", "............", "------------"},
        MarkupCase{"TagNamesAreLowercase", "<B>a</B>", "<B>a</B>", "........", "--------"},
        MarkupCase{"UnknownColour", "<color=nonsense>a</color>", "<color=nonsense>a</color>",
                   ".........................", "-------------------------"},
        MarkupCase{"ShortHexColour", "<color=#12345>a</color>", "<color=#12345>a</color>",
                   ".......................", "-----------------------"},
        MarkupCase{"SpaceInsideATag", "<b >a</b>", "<b>a</b>", "........", "--------"},
        MarkupCase{"NewlineInsideATag", "<b\n>a</b>", "<b>a</b>", "........", "--------"},
        MarkupCase{"BracketNeverClosed", "a <b bold", "a<bbold", ".......", "-------"},
        MarkupCase{"BracketCutByATag", "<b<i>x</i>", "<bx", "..i", "---"},
        MarkupCase{"StrayClosingTag", "a</b>c", "a</b>c", "......", "------"},
        MarkupCase{"OpeningNeverClosed", "<b>a", "<b>a", "....", "----"},
        MarkupCase{"OnlyTheInnerOfTwoOpeningsCloses", "<b>a<b>b</b>", "<b>ab", "....b", "-----"},
        MarkupCase{"LessThanSignsAsTyped", "1 < 2 <3 a<b", "1<2<3a<b", "........", "--------"},
        // Tags cut the bytes between them, never a character.
        MarkupCase{"Utf8InsideSpans", "<b>\xC3\xA9\xE2\x80\xA6</b><color=red>\xC3\xBC</color>",
                   "\xC3\xA9\xE2\x80\xA6\xC3\xBC", "bb.", "--r"},
        MarkupCase{"BrokenUtf8BeforeATag", "\xC3<b>a</b>",
                   "\xEF\xBF\xBD"
                   "a",
                   ".b", "--"},
        MarkupCase{"BrokenUtf8InsideASpan", "<i>\xE2\x80</i>", "\xEF\xBF\xBD\xEF\xBF\xBD", "ii",
                   "--"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TextMarkup, ReadsColourNamesAndHexValues) {
    // Every name gives its own colour, but grey and gray are one.
    std::vector<glm::vec4> seen;
    for (const char* name :
         {"black", "white", "red", "green", "blue", "yellow", "grey", "orange", "cyan", "magenta",
          "purple", "brown", "lime", "silver", "maroon", "navy", "olive", "teal"}) {
        std::optional<glm::vec4> c = parseMarkupColor(name);
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), *c), 0) << name;
        seen.push_back(*c);
    }
    EXPECT_EQ(parseMarkupColor("gray"), parseMarkupColor("grey"));
    EXPECT_EQ(parseMarkupColor("orange"), glm::vec4(1, 165 / 255.0f, 0, 1));
    EXPECT_EQ(parseMarkupColor("Navy"), glm::vec4(0, 0, 128 / 255.0f, 1));
    EXPECT_EQ(parseMarkupColor("#FF8000"), glm::vec4(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(parseMarkupColor("#0a0B0c40"),
              glm::vec4(10 / 255.0f, 11 / 255.0f, 12 / 255.0f, 64 / 255.0f));
    for (const char* bad : {"", "#", "#FF800", "#FF80000", "#FF8000400", "#GG8000", "FF8000",
                            "nonsense", "red ", " red", "re", "reds"})
        EXPECT_FALSE(parseMarkupColor(bad)) << '"' << bad << '"';
}

TEST(TextLayout, MarkupLeavesTheLineBoxesAsThePlainText) {
    // Same glyphs, same places: tags neither move the pen nor the lines.
    FixedFont font;
    TextLayout plain, marked;
    const ScreenRect box{{0, 0}, {75, 100}};
    layoutText(font, "aaa bbb ccc\nd", 10, box, TextAlignment::Center, plain);
    layoutText(font, "<i>aaa</i> <color=#3366CC>bbb c</color>cc\n<foo", 10, box,
               TextAlignment::Center, marked);
    ASSERT_EQ(marked.lines.size(), 3u);
    EXPECT_EQ(marked.lines[0], plain.lines[0]);
    EXPECT_EQ(marked.lines[1], plain.lines[1]);
    EXPECT_EQ(marked.lines[2].size().x, 40);  // "<foo" is text
    ASSERT_GE(marked.glyphs.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(marked.glyphs[i].quad, plain.glyphs[i].quad) << i;
        EXPECT_EQ(marked.glyphs[i].baseline, plain.glyphs[i].baseline) << i;
    }
}

TEST(TextLayout, MarkupLayoutReusesItsBuffers) {
    FixedFont font;
    TextLayout layout;
    const char* texts[] = {
        "<b><color=black>Bob</color></b> (<i>9.5.7</i>):  \n<color=white>hello there</color>",
        "<b>a<i>b</b>c</i> <foo> </b> <color=#3366CC80>x</color> <b>never closed",
        "plain words without any tag"};
    auto layOut = [&] {
        for (const char* text : texts)
            layoutText(font, text, 14, {{0, 0}, {120, 400}}, TextAlignment::TopLeft, layout);
    };
    layOut();  // the buffers reach their sizes
    long before = test::allocationCount();
    layOut();
    EXPECT_EQ(test::allocationCount() - before, 0);
}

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

// Fixed-font text at size 10 grown by the player's text size: one unit of width per size unit
// per character, one line as high as the size.
struct ScaledCase {
    const char* name;
    const char* text;
    glm::vec2 box;
    float scale;
    float minSize, maxSize;  // the size chosen lies in this range
    size_t lines;
};

class ScaledTextTest : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(ScaledTextTest, GrowsAsFarAsItsBoxHoldsIt) {
    const ScaledCase& c = GetParam();
    FixedFont font;
    TextLayout layout;
    const ScreenRect box{{0, 0}, c.box};
    const float size =
        layoutScaledText(font, c.text, 10, c.scale, box, TextAlignment::Center, layout);
    EXPECT_GE(size, c.minSize);
    EXPECT_LE(size, c.maxSize);
    EXPECT_EQ(layout.lines.size(), c.lines);
    // The layout is the one of the size answered.
    ASSERT_FALSE(layout.lines.empty());
    EXPECT_FLOAT_EQ(layout.lines[0].size().y, size);
    if (c.minSize > 10) {  // it fitted at its own size, so it still fits
        EXPECT_GE(layout.bounds.min.x, box.min.x - 0.01f);
        EXPECT_GE(layout.bounds.min.y, box.min.y - 0.01f);
        EXPECT_LE(layout.bounds.max.x, box.max.x + 0.01f);
        EXPECT_LE(layout.bounds.max.y, box.max.y + 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScaledTextTest,
    ::testing::Values(
        // Room to spare: the whole scale.
        ScaledCase{"Roomy", "abc", {100, 50}, 1.5f, 15, 15, 1},
        // Wider than the box at the full scale, but two lines of it fit: it wraps.
        ScaledCase{"Wraps", "aaa bbb", {80, 40}, 1.5f, 15, 15, 2},
        // One word: it grows until it and a tenth of its size on either side are as wide as the
        // box (80 / 6.2).
        ScaledCase{"StopsAtTheWidth", "abcdef", {80, 40}, 1.5f, 12.7f, 80.0f / 6.2f, 1},
        // Two lines in a low box: it grows until the block is as high as the box.
        ScaledCase{"StopsAtTheHeight", "ab\ncd", {100, 25}, 1.5f, 12.3f, 12.5f, 2},
        // Too wide for its box at its own size: it keeps that size, never smaller.
        ScaledCase{"TooBigAlready", "abcdefghij", {80, 40}, 1.5f, 10, 10, 1},
        // The normal step changes nothing.
        ScaledCase{"Normal", "abc", {100, 50}, 1.0f, 10, 10, 1}),
    [](const auto& tp) { return std::string(tp.param.name); });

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
