// Opening and closing the chat window.
#include "online/chat_handler.h"

#include "platform/core/game_object.h"
#include "platform/ui/text.h"

namespace kw {

// Flips the stored state first, then pushes it to the window and the button's label, so the flag
// still changes when either reference is empty.
void ChatHandler::ToggleChatWindow() {
    chatWindowsActive = !chatWindowsActive;
    if (chatWindow)
        chatWindow->setActive(chatWindowsActive);
    if (chatButton) {
        if (Text* label = chatButton->getComponentInChildren<Text>(true))
            label->text = chatWindowsActive ? "Close Chat" : "Start Chat";
    }
}

}  // namespace kw
