// A row of the settings screen that picks one of a few whole numbers for a settings key, such as
// the game speed or the text size.
#pragma once

#include <string>

#include "platform/core/component_type.h"

namespace kw {

class Button;

// On the row. Its children with a Button are the choices, in order: the first stands for
// `first`, the next for `first` + 1, and so on, and each one's onClick calls Choose with its
// value. The chosen button is not interactable, which draws it framed (offLook "Chosen") as the
// On and Off pairs are; a key that holds nothing, or a value no button stands for, shows
// `fallback`.
class SettingChoice : public Component {
public:
    std::string key;
    int first = 0;
    int fallback = 0;

    static void describe(TypeBuilder<SettingChoice>& t);

    void start() override;

    // Stores the value and frames its button; a value no button stands for changes nothing.
    void Choose(int value);
    // What the row shows: the stored value, or `fallback`.
    int Value() const;

private:
    int choices() const;
    Button* choice(int index) const;
    void show(int value);
};

}  // namespace kw
