// Line breaking and alignment.
#include "platform/render/text_layout.h"

#include <algorithm>

namespace kw {

// Turns marked-up text into glyph quads and line boxes inside a rectangle whose y runs up.
// layoutText has parseMarkup split the text into code points with one style each, cuts those into
// Line ranges, then walks the ranges to align and place them. layoutScaledText runs it at several
// sizes and judges them by the bounds left in `out`, which each run overwrites. Placed glyphs
// point at what the font source returned, so the source must outlive the layout.
void decodeUtf8(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    appendUtf8(text, out);
}

namespace {

// Indices into the parsed code points, not bytes of the source text; an empty line has begin ==
// end and width 0.
struct Line {
    size_t begin, end;  // code points, end exclusive, trailing spaces dropped
    float width;
};

const GlyphInfo& glyphAt(const GlyphSource& font, const StyledText& text, size_t i) {
    return font.glyph(text.codePoints[i], text.styles[i].bold);
}

float widthOf(const GlyphSource& font, const StyledText& text, size_t b, size_t e, float scale) {
    float w = 0;
    for (size_t i = b; i < e; ++i)
        w += glyphAt(font, text, i).advance * scale;
    return w;
}

}  // namespace

void layoutText(const GlyphSource& font, std::string_view text, float fontSize,
                const ScreenRect& box, TextAlignment alignment, TextLayout& out) {
    out.glyphs.clear();
    out.lines.clear();
    out.bounds = {box.center(), box.center()};
    thread_local StyledText styled;
    thread_local std::vector<Line> lines;
    parseMarkup(text, styled);
    const std::vector<char32_t>& cps = styled.codePoints;
    lines.clear();
    const float scale = fontSize / font.baseSize();
    const float maxWidth = box.size().x;

    size_t lineStart = 0;
    // `<=` gives empty text, and text ending in '\n', a last empty line: "a\n" yields two lines.
    // So `lines` is never empty and the size() - 1 below cannot wrap around.
    while (lineStart <= cps.size()) {
        // One paragraph up to '\n', broken greedily at spaces.
        size_t paraEnd = lineStart;
        while (paraEnd < cps.size() && cps[paraEnd] != U'\n')
            ++paraEnd;
        size_t begin = lineStart;
        do {
            float pen = 0;
            size_t lastSpace = SIZE_MAX;
            size_t i = begin;
            for (; i < paraEnd; ++i) {
                if (cps[i] == U' ')
                    lastSpace = i;
                float adv = glyphAt(font, styled, i).advance * scale;
                // With width 50 and advances of 10, "aaa bbb" overflows at the second b (60 > 50),
                // so the line ends at the space at 3 and the next begins at 4. A space never
                // forces a break, since trailing ones are trimmed.
                if (pen + adv > maxWidth && cps[i] != U' ' && lastSpace != SIZE_MAX &&
                    lastSpace > begin)
                    break;
                pen += adv;
            }
            size_t end = i < paraEnd ? lastSpace : paraEnd;
            size_t trimmed = end;
            while (trimmed > begin && cps[trimmed - 1] == U' ')
                --trimmed;
            lines.push_back({begin, trimmed, widthOf(font, styled, begin, trimmed, scale)});
            begin = i < paraEnd ? lastSpace + 1 : paraEnd;
            // Further spaces at the break are skipped so that the next line starts on a word;
            // spaces that open a paragraph are kept.
            while (begin < paraEnd && cps[begin] == U' ' && i < paraEnd)
                ++begin;
        } while (begin < paraEnd);
        lineStart = paraEnd + 1;
    }

    const float ascent = font.ascent() * scale, descent = font.descent() * scale;
    const float lineHeight = (font.ascent() + font.descent() + font.lineGap()) * scale;
    // The gap counts between lines but not after the last: with ascent 8, descent 2 and gap 1, two
    // lines take 11 + 10 = 21.
    const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) + ascent + descent;
    // The arithmetic relies on the alignments being numbered row by row, three to a row: 5 gives
    // column 2 and row 1, right and middle.
    int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    int row = static_cast<int>(alignment) / 3;     // 0 top, 1 middle, 2 bottom
    float top = row == 0   ? box.max.y
                : row == 1 ? box.center().y + blockHeight * 0.5f
                           : box.min.y + blockHeight;

    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float baseline = top - ascent - lineHeight * static_cast<float>(li);
        float x = column == 0   ? box.min.x
                  : column == 1 ? box.center().x - line.width * 0.5f
                                : box.max.x - line.width;
        // Taken before the loop below moves x, which from here on serves as the pen.
        ScreenRect lineBox{{x, baseline - descent}, {x + line.width, baseline + ascent}};
        out.lines.push_back(lineBox);
        if (li == 0)
            out.bounds = lineBox;
        else
            out.bounds = {glm::min(out.bounds.min, lineBox.min),
                          glm::max(out.bounds.max, lineBox.max)};
        for (size_t i = line.begin; i < line.end; ++i) {
            const GlyphInfo& g = glyphAt(font, styled, i);
            const GlyphStyle& style = styled.styles[i];
            if (g.quadMax.x > g.quadMin.x && g.quadMax.y > g.quadMin.y)
                out.glyphs.push_back({&g,
                                      cps[i],
                                      {{x + g.quadMin.x * scale, baseline + g.quadMin.y * scale},
                                       {x + g.quadMax.x * scale, baseline + g.quadMax.y * scale}},
                                      baseline,
                                      style.italic ? kItalicSlant : 0.0f,
                                      style});
            x += g.advance * scale;
        }
    }
}

namespace {

// Grown text keeps this much of its size clear on either side, so that it does not run up to a
// button's edge or under the frame of a chosen one.
constexpr float kGrownSideRoom = 0.1f;

bool fitsBox(const TextLayout& layout, const ScreenRect& box, float sideRoom) {
    // A hair of slack, so that a text laid out exactly to its box counts as inside it.
    constexpr float kSlack = 0.01f;
    const glm::vec2 size = layout.bounds.size();
    return size.x + 2 * sideRoom <= box.size().x + kSlack && size.y <= box.size().y + kSlack;
}

}  // namespace

// Tries the full growth first, then the plain size, and searches between them once the first is
// known to fail and the second to fit.
float layoutScaledText(const GlyphSource& font, std::string_view text, float fontSize, float scale,
                       const ScreenRect& box, TextAlignment alignment, TextLayout& out) {
    float largest = fontSize * scale;
    if (scale <= 1.0f || text.empty()) {
        layoutText(font, text, fontSize, box, alignment, out);
        return fontSize;
    }
    layoutText(font, text, largest, box, alignment, out);
    if (fitsBox(out, box, kGrownSideRoom * largest))
        return largest;
    layoutText(font, text, fontSize, box, alignment, out);
    if (!fitsBox(out, box, 0))
        return fontSize;
    // Halving between a size that fits and one that does not: six rounds come within 1/64 of
    // the way, under a pixel for any text the interface uses.
    float fits = fontSize;
    // From 16 with scale 2 the first try is 24, then 28 or 20.
    for (int round = 0; round < 6; ++round) {
        const float middle = (fits + largest) * 0.5f;
        layoutText(font, text, middle, box, alignment, out);
        if (fitsBox(out, box, kGrownSideRoom * middle))
            fits = middle;
        else
            largest = middle;
    }
    // The last round may have left a size that failed in `out`, so the chosen one is laid out
    // again.
    layoutText(font, text, fits, box, alignment, out);
    return fits;
}

}  // namespace kw
