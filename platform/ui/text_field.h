// A single-line text field: the player types into it after tapping it.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/core/component_type.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace kw {

enum class TextFieldContent { Standard, Password };

template <>
struct EnumNames<TextFieldContent> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, TextFieldContent> names[] = {
        {"Standard", TextFieldContent::Standard},
        {"Password", TextFieldContent::Password},
    };
};

// A tap on the field (or a widget inside it) while it is interactable gives it the focus; the
// pointer router then feeds it the typed text, Backspace deletes the last character and Return
// ends the edit, as does a press anywhere else or the field going inactive. The displayed text
// goes to `textComponent` (one '*' per character for passwords), and the placeholder is enabled
// exactly while the text is empty. Text set straight into the field (content, the console) is
// taken as it is; setText and typing keep to the character limit.
class TextField : public Component {
public:
    std::string text;
    int characterLimit = 0;  // characters (not bytes); 0 is no limit
    TextFieldContent contentType = TextFieldContent::Standard;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    bool interactable = true;
    UiEvent<std::string> onValueChanged;  // after each change of the text
    UiEvent<std::string> onEndEdit;       // when the field loses the focus

    static void describe(TypeBuilder<TextField>& t) {
        t.field("text", &TextField::text)
            .field("characterLimit", &TextField::characterLimit)
            .field("contentType", &TextField::contentType)
            .field("textComponent", &TextField::textComponent)
            .field("placeholder", &TextField::placeholder)
            .field("interactable", &TextField::interactable)
            .field("onValueChanged", &TextField::onValueChanged)
            .field("onEndEdit", &TextField::onEndEdit);
    }

    // Replaces the text, cut to the character limit; reports a change.
    void setText(std::string value);
    // Typed text, appended up to the character limit; control characters are dropped.
    void insert(std::string_view typed);
    // Deletes the last character.
    void backspace();
    // What the field shows.
    std::string displayText() const;

    bool isInteractable() const;
    bool isFocused() const { return focused_; }

    void start() override { refreshDisplay(); }

private:
    friend class PointerRouter;
    void setFocused(bool focused);
    void changed();
    void refreshDisplay();
    bool focused_ = false;
};

// Number of characters in UTF-8 text.
size_t utf8Length(std::string_view text);

}  // namespace kw
