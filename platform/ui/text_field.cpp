// Editing of text fields, counted in characters of UTF-8 text.
#include "platform/ui/text_field.h"

#include "platform/core/game_object.h"
#include "platform/ui/widget_group.h"

namespace kw {

namespace {

// Turns edits into new text: insert and backspace build a complete string and hand it to setText,
// which applies the limit and stops when nothing changed. Otherwise the display widgets are
// refreshed before onValueChanged runs, so listeners find them up to date. Characters are counted
// by skipping UTF-8 continuation bytes, those of the form 10xxxxxx.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte length of the first `chars` characters of `text`.
size_t prefixBytes(std::string_view text, size_t chars) {
    size_t i = 0;
    for (size_t n = 0; i < text.size(); ++i) {
        // n counts the characters begun so far, so the loop stops where the first unwanted one
        // starts: two characters of "aéb" give 3 bytes.
        if (!isContinuation(text[i]) && n++ == chars)
            break;
    }
    return i;
}

}  // namespace

size_t utf8Length(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        n += isContinuation(c) ? 0 : 1;
    return n;
}

void TextField::setText(std::string value) {
    if (characterLimit > 0)
        value.resize(prefixBytes(value, static_cast<size_t>(characterLimit)));
    if (value == text)
        return;
    text = std::move(value);
    changed();
}

void TextField::insert(std::string_view typed) {
    std::string value = text;
    // Bytes of multi-byte characters are 0x80 or above and pass; newline and tab do not.
    for (char c : typed)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            value.push_back(c);
    setText(std::move(value));
}

void TextField::backspace() {
    if (text.empty())
        return;
    size_t end = text.size() - 1;
    while (end > 0 && isContinuation(text[end]))
        --end;
    setText(text.substr(0, end));
}

std::string TextField::displayText() const {
    if (contentType == TextFieldContent::Password)
        return std::string(utf8Length(text), '*');
    return text;
}

bool TextField::isInteractable() const {
    return interactable && isActiveAndEnabled() && groupStateOf(gameObject()).interactable;
}

void TextField::setFocused(bool focused) {
    if (focused == focused_)
        return;
    // Stored before the event, so a listener already sees isFocused() as false.
    focused_ = focused;
    if (!focused)
        onEndEdit.invoke(text);
}

void TextField::changed() {
    refreshDisplay();
    onValueChanged.invoke(text);
}

void TextField::refreshDisplay() {
    if (Text* shown = textComponent.get())
        shown->text = displayText();
    if (Graphic* p = placeholder.get())
        p->setEnabled(text.empty());
}

}  // namespace kw
