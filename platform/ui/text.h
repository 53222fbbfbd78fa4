// A text widget: a string drawn in its rectangle.
#pragma once

#include <string>
#include <utility>

#include "platform/ui/graphic.h"

namespace kw {

// Where the text sits in its rectangle.
enum class TextAlignment {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

// Pairs each enumerator with its spelling as a string. The compiler does not check the table
// against the enum, so a value added to TextAlignment needs its own row here.
template <>
struct EnumNames<TextAlignment> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, TextAlignment> names[] = {
        {"TopLeft", TextAlignment::TopLeft},         {"Top", TextAlignment::Top},
        {"TopRight", TextAlignment::TopRight},       {"Left", TextAlignment::Left},
        {"Center", TextAlignment::Center},           {"Right", TextAlignment::Right},
        {"BottomLeft", TextAlignment::BottomLeft},   {"Bottom", TextAlignment::Bottom},
        {"BottomRight", TextAlignment::BottomRight},
    };
};

class Text : public Graphic {
public:
    // A TextField whose textComponent is this widget overwrites the string when it starts and
    // after each change it reports, so a value set here directly lasts only until then.
    std::string text;
    int fontSize = 14;  // reference-canvas pixels
    TextAlignment alignment = TextAlignment::TopLeft;

    static void describe(TypeBuilder<Text>& t) {
        t.field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("alignment", &Text::alignment);
        describeGraphic(t);
    }
};

}  // namespace kw
