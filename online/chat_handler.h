// The in-match chat window's open state, as the match flow needs to close it.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// On "ChatPanel". Opening and closing the window is here; sending and showing messages belong
// to the chat proper.
class ChatHandler : public Component {
public:
    Ref<GameObject> chatWindow;
    Ref<GameObject> chatButton;
    bool chatWindowsActive = false;

    static void describe(TypeBuilder<ChatHandler>& t) {
        t.field("chatWindow", &ChatHandler::chatWindow)
            .field("chatButton", &ChatHandler::chatButton)
            .field("chatWindowsActive", &ChatHandler::chatWindowsActive)
            .operation("ToggleChatWindow", &ChatHandler::ToggleChatWindow);
    }

    // Open: shows the window and labels the button "Close Chat"; closed: hides it, "Start Chat".
    void ToggleChatWindow();
};

}  // namespace kw
