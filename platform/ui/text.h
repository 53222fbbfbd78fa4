// A text widget: a string drawn in its rectangle.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/picture.h"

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
    std::string text;
    int fontSize = 14;  // reference-canvas pixels
    TextAlignment alignment = TextAlignment::TopLeft;
    // Pictures drawn after the end of the last line, about as tall as the letters (the currency
    // beside a price or a message): the text keeps its own letters, and the line and pictures
    // are aligned together as one. Each takes the tint of the same place in `iconColors`, white
    // where that list is shorter.
    std::vector<Picture> icons;
    std::vector<glm::vec4> iconColors;
    // A rounded plate drawn behind the laid-out lines, a little larger than they are, so that a
    // text over the scene reads whatever the scene shows there; transparent draws none.
    glm::vec4 plate{0.0f, 0.0f, 0.0f, 0.0f};

    static void describe(TypeBuilder<Text>& t) {
        t.field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("alignment", &Text::alignment)
            .field("icons", &Text::icons)
            .field("iconColors", &Text::iconColors)
            .field("plate", &Text::plate);
        describeGraphic(t);
    }
};

}  // namespace kw
