// Lays text out in a rectangle: lines broken at spaces to fit the width, aligned as the widget
// asks. Pure geometry over a glyph source, so it is tested without a font file or a GPU.
#pragma once

#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/text.h"
#include "platform/ui/widget_rect.h"

namespace kw {

// A glyph at the font's base size: the pen advance, and the quad relative to the pen on the
// baseline (y up), with its place in the atlas.
struct GlyphInfo {
    float advance = 0.0f;
    glm::vec2 quadMin{0.0f};
    glm::vec2 quadMax{0.0f};
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // The glyph of a code point, or the replacement glyph for one the font lacks.
    virtual const GlyphInfo& glyph(char32_t codePoint) const = 0;
    virtual float baseSize() const = 0;  // pixel height the metrics are given at
    virtual float ascent() const = 0;    // above the baseline, at base size
    virtual float descent() const = 0;   // below the baseline, positive, at base size
    virtual float lineGap() const = 0;
};

struct PlacedGlyph {
    const GlyphInfo* glyph = nullptr;
    ScreenRect quad;  // on the canvas, y up
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // visible glyphs only (spaces take room but no quad)
    std::vector<ScreenRect> lines;    // each line's box: pen extent by ascent and descent
    ScreenRect bounds;                // the union of the line boxes
};

// Decodes UTF-8; malformed bytes read as U+FFFD.
void decodeUtf8(std::string_view text, std::vector<char32_t>& out);

// Breaks at '\n' and, when a line grows wider than the box, at the last space before the word
// that overflows (a single word wider than the box stays whole). The block of lines is aligned
// in the box vertically and each line horizontally; text may overflow the box, as a label whose
// box is too small still shows its text.
void layoutText(const GlyphSource& font, std::string_view text, float fontSize,
                const ScreenRect& box, TextAlignment alignment, TextLayout& out);

}  // namespace kw
