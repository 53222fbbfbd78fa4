// The in-match chat: a window that a button opens and closes, a log of the last lines, and a
// line typed and sent to the opponent.
#pragma once

#include <deque>
#include <string>

#include "common/relay_record.h"
#include "platform/core/component_type.h"

namespace kw {

class Button;
class NetworkScript;
class RelaySessionComponent;
class Text;
class TextAnimation;
class TextField;

// On "ChatPanel" of the match scene. Messages travel as op 1 to both seats of the session (the
// relay does not echo the sender's own), so a sent line is logged here at once, as "Me".
class ChatHandler : public Component {
public:
    Ref<GameObject> chatWindow;
    Ref<Button> chatButton;
    bool chatWindowsActive = false;
    Ref<NetworkScript> network;
    Ref<TextField> messageInput;
    Ref<Button> sendButton;
    Ref<Text> chatLogOutput;
    // A new line that makes the log hold this many drops the oldest, so one fewer is shown.
    int elementsInChatLog = 7;
    std::deque<std::string> chatLog;
    Ref<Text> inputFieldText;
    Ref<TextAnimation> mainTextAnimation;
    Ref<RelaySessionComponent> relaySession;

    static void describe(TypeBuilder<ChatHandler>& t);

    void start() override;
    // Shows the chat button, closes the window and attaches the two buttons.
    void InitiateChat();
    // Open: shows the window and labels the button "Close Chat"; closed: hides it, "Start Chat".
    void ToggleChatWindow();
    void SendMessage();
    // An op-1 packet of the opponent: key 1 the text, key 2 the sender's time.
    void OnMessageRecieved(const RelayRecord& packet);
    void UpdateChatLog(const std::string& sender, const std::string& message,
                       const std::string& date);

private:
    int toggleListener_ = 0;
    int sendListener_ = 0;
};

// The local time of day as hour.minute.second, each without leading zeros ("9.5.7").
std::string chatTime(int hour, int minute, int second);

}  // namespace kw
