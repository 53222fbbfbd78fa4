// The markup interface texts may carry: <b>…</b>, <i>…</i> and <color=…>…</color>, nested.
// Only drawing reads it; a widget's text keeps its tags. Pure, so it is tested without a font.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace kw {

struct GlyphStyle {
    bool bold = false;
    bool italic = false;
    bool colored = false;  // `color` replaces the widget's colour (its alpha still applies)
    glm::vec4 color{1.0f};

    bool operator==(const GlyphStyle&) const = default;
};

// The characters a text draws, tags taken out, each with the style of the spans around it.
struct StyledText {
    std::vector<char32_t> codePoints;
    std::vector<GlyphStyle> styles;  // one for each code point
};

// Decodes UTF-8 onto the end of `out`; malformed bytes read as U+FFFD.
void appendUtf8(std::string_view text, std::vector<char32_t>& out);

// A colour name (black, white, red, green, blue, yellow, grey or gray, orange, cyan, magenta,
// purple, brown, lime, silver, maroon, navy, olive, teal; any letter case) with the usual web
// values, or #RRGGBB / #RRGGBBAA; nothing for anything else.
std::optional<glm::vec4> parseMarkupColor(std::string_view value);

// A tag counts only when it is well formed and has its partner: closing tags pair with the
// nearest open tag of their kind, as brackets do. Everything else (an unknown tag, one cut
// short, a closing tag with nothing open, an opening tag never closed) is drawn as the text it
// is, so a player's "<3" or "a<b" shows as typed.
void parseMarkup(std::string_view text, StyledText& out);

}  // namespace kw
