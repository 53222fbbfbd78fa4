// Tags found, paired, then stripped while the characters between them are decoded.
#include "platform/render/text_markup.h"

#include <array>
#include <cstdint>

namespace kw {

// Splits marked-up UTF-8 text into code points and one style for each. parseMarkup goes over the
// text twice: first tagAt recognises the tags, with parseMarkupColor reading colour values, and
// openings are matched to closings; then the runs between paired tags go through appendUtf8 under
// the style in force. Tags that find no partner stay in the text as characters. appendUtf8 adds to
// its output without clearing it, which lets the runs build up one after another.
void appendUtf8(std::string_view text, std::vector<char32_t>& out) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        // The lead byte's high bits tell how many bytes follow; -1 marks one that cannot start a
        // character. A cut-off sequence advances by one byte, so E2 82 at the end of the text
        // gives two U+FFFD.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = s[i + static_cast<size_t>(k)];
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // One byte is consumed, so a character that interrupts the sequence is still read: C3
            // 41 gives U+FFFD and 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
}

namespace {

struct NamedColor {
    std::string_view name;
    uint32_t rgb;
};

// Names must be lower case here, since the comparison lowers the typed value alone.
constexpr std::array<NamedColor, 19> kColorNames{{
    {"black", 0x000000},  {"white", 0xFFFFFF},  {"red", 0xFF0000},     {"green", 0x008000},
    {"blue", 0x0000FF},   {"yellow", 0xFFFF00}, {"grey", 0x808080},    {"gray", 0x808080},
    {"orange", 0xFFA500}, {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF}, {"purple", 0x800080},
    {"brown", 0xA52A2A},  {"lime", 0x00FF00},   {"silver", 0xC0C0C0},  {"maroon", 0x800000},
    {"navy", 0x000080},   {"olive", 0x808000},  {"teal", 0x008080},
}};

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int hexDigit(char c) {
    c = lower(c);
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The values index the array of open tags in parseMarkup, whose size must match their number.
enum class TagKind : uint8_t { Bold, Italic, Color };

struct Tag {
    size_t begin, end;  // bytes of the text, '<' to past '>'
    TagKind kind;
    bool closing;
    bool paired = false;
    glm::vec4 color{1.0f};
};

// The longest tag between its brackets is "color=#RRGGBBAA"; a '>' further on closes no tag.
constexpr size_t kLongestTag = 15;

// The tag that starts at text[at] == '<', if one does.
std::optional<Tag> tagAt(std::string_view text, size_t at) {
    // Stopping at another '<' lets a tag start right after a stray bracket: of two in a row, the
    // first is text and the second may open a tag.
    size_t close = at + 1;
    while (close < text.size() && close - at - 1 <= kLongestTag && text[close] != '>' &&
           text[close] != '<')
        ++close;
    if (close >= text.size() || text[close] != '>')
        return std::nullopt;
    std::string_view inner = text.substr(at + 1, close - at - 1);
    Tag tag{at, close + 1, TagKind::Bold, false};
    if (!inner.empty() && inner.front() == '/') {
        tag.closing = true;
        inner.remove_prefix(1);
    }
    if (inner == "b")
        return tag;
    if (inner == "i") {
        tag.kind = TagKind::Italic;
        return tag;
    }
    tag.kind = TagKind::Color;
    if (tag.closing)
        return inner == "color" ? std::optional<Tag>(tag) : std::nullopt;
    constexpr std::string_view kColorPrefix = "color=";
    if (!inner.starts_with(kColorPrefix))
        return std::nullopt;
    std::optional<glm::vec4> color = parseMarkupColor(inner.substr(kColorPrefix.size()));
    if (!color)
        return std::nullopt;
    tag.color = *color;
    return tag;
}

}  // namespace

std::optional<glm::vec4> parseMarkupColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        if (value.size() != 7 && value.size() != 9)
            return std::nullopt;
        glm::vec4 c{1.0f};
        // Each round reads one hex pair, so seven characters leave alpha at 1 while nine set it
        // too: "#FF8000" gives 1, 128/255, 0, 1.
        for (size_t k = 0; k * 2 + 1 < value.size(); ++k) {
            int hi = hexDigit(value[k * 2 + 1]), lo = hexDigit(value[k * 2 + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            c[static_cast<int>(k)] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return c;
    }
    for (const NamedColor& named : kColorNames) {
        if (named.name.size() != value.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < value.size() && same; ++k)
            same = lower(value[k]) == named.name[k];
        if (same)
            return glm::vec4{static_cast<float>(named.rgb >> 16) / 255.0f,
                             static_cast<float>((named.rgb >> 8) & 0xFF) / 255.0f,
                             static_cast<float>(named.rgb & 0xFF) / 255.0f, 1.0f};
    }
    return std::nullopt;
}

void parseMarkup(std::string_view text, StyledText& out) {
    out.codePoints.clear();
    out.styles.clear();
    if (text.find('<') == std::string_view::npos) {
        appendUtf8(text, out.codePoints);
        out.styles.resize(out.codePoints.size());
        return;
    }
    // Kept between calls, as the layout's buffers are: a steady frame allocates nothing.
    thread_local std::vector<Tag> tags;
    // Kinds are matched apart, so a bold and an italic pair may overlap without nesting. Indices
    // are kept because `tags` may reallocate as it grows.
    thread_local std::array<std::vector<size_t>, 3> open;  // unpaired opening tags by kind
    thread_local std::vector<glm::vec4> colors;
    tags.clear();
    for (auto& o : open)
        o.clear();
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        std::optional<Tag> tag = tagAt(text, at);
        if (!tag) {
            ++at;  // a '<' that opens no tag is a character
            continue;
        }
        std::vector<size_t>& waiting = open[static_cast<size_t>(tag->kind)];
        if (!tag->closing) {
            waiting.push_back(tags.size());
        } else if (!waiting.empty()) {
            tags[waiting.back()].paired = true;
            tag->paired = true;
            waiting.pop_back();
        }
        tags.push_back(*tag);
        at = tag->end;
    }

    GlyphStyle style;
    int bold = 0, italic = 0;
    colors.clear();
    size_t from = 0;
    auto emit = [&](size_t to) {
        appendUtf8(text.substr(from, to - from), out.codePoints);
        // Fills in the style for the newly added code points alone, and keeps both vectors the
        // same length.
        out.styles.resize(out.codePoints.size(), style);
    };
    for (const Tag& tag : tags) {
        if (!tag.paired)
            continue;  // left in the text, drawn as typed
        // The text before the tag must go out before the style changes. At an unpaired tag `from`
        // stays put, so its characters join the next run.
        emit(tag.begin);
        from = tag.end;
        // Depth counts, not flags, keep text bold when an inner pair ends inside an outer one. A
        // paired closing comes after its opening, so the depths never drop below 0 and pop_back
        // finds a colour.
        int step = tag.closing ? -1 : 1;
        switch (tag.kind) {
            case TagKind::Bold:
                bold += step;
                break;
            case TagKind::Italic:
                italic += step;
                break;
            case TagKind::Color:
                // Colour pairs nest among themselves, so a closing tag ends the innermost one.
                if (tag.closing)
                    colors.pop_back();
                else
                    colors.push_back(tag.color);
                break;
        }
        style.bold = bold > 0;
        style.italic = italic > 0;
        style.colored = !colors.empty();
        style.color = colors.empty() ? glm::vec4(1.0f) : colors.back();
    }
    // The rest after the last paired tag, or the whole text when no tag found its partner.
    emit(text.size());
}

}  // namespace kw
