// Lays text out in a rectangle: lines broken at spaces to fit the width, aligned as the widget
// asks, with the markup of text_markup.h read on the way. Pure geometry over a glyph source, so
// it is tested without a font file or a GPU.
#pragma once

#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/text_markup.h"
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
    // The glyph of a code point in the regular or the bold face, or the replacement glyph for
    // one the font lacks.
    virtual const GlyphInfo& glyph(char32_t codePoint, bool bold) const = 0;
    virtual float baseSize() const = 0;  // pixel height the metrics are given at
    virtual float ascent() const = 0;    // above the baseline, at base size
    virtual float descent() const = 0;   // below the baseline, positive, at base size
    virtual float lineGap() const = 0;
};

// How far an italic glyph leans: its points move right by this much of their height above the
// baseline. fonts-dejavu-core ships no oblique face, so the upright glyphs are sheared.
inline constexpr float kItalicSlant = 0.2f;

struct PlacedGlyph {
    const GlyphInfo* glyph = nullptr;
    char32_t codePoint = 0;
    ScreenRect quad;  // on the canvas, y up, before any slant
    float baseline = 0.0f;
    float slant = 0.0f;  // x moves by slant * (y - baseline): kItalicSlant for italic, else 0
    GlyphStyle style;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // visible glyphs only (spaces take room but no quad)
    std::vector<ScreenRect> lines;    // each line's box: pen extent by ascent and descent
    ScreenRect bounds;                // the union of the line boxes
};

// Decodes UTF-8; malformed bytes read as U+FFFD.
void decodeUtf8(std::string_view text, std::vector<char32_t>& out);

// Reads the markup (tags take no room), then breaks at '\n' and, when a line grows wider than
// the box, at the last space before the word that overflows (a single word wider than the box
// stays whole). The block of lines is aligned in the box vertically and each line horizontally;
// text may overflow the box, as a label whose box is too small still shows its text. Bold
// characters take the bold face's advances.
void layoutText(const GlyphSource& font, std::string_view text, float fontSize,
                const ScreenRect& box, TextAlignment alignment, TextLayout& out);

// Text grown by the player's text size: the largest size from `fontSize` up to
// `fontSize * scale` at which the text, broken at spaces, fits its box (the widest line with a
// tenth of the size clear on either side, and the block of lines), so a bigger text wraps rather
// than runs out of its widget. It never goes below `fontSize`: a text that does not fit its box
// at its own size keeps that size, as before. Lays the text out at that size and answers it.
float layoutScaledText(const GlyphSource& font, std::string_view text, float fontSize, float scale,
                       const ScreenRect& box, TextAlignment alignment, TextLayout& out);

}  // namespace kw
