// The chat window, the lines sent and received, and the log they fill.
#include "online/chat_handler.h"

#include <ctime>

#include <fmt/format.h>

#include "menus/text_animation.h"
#include "online/network_script.h"
#include "platform/backend/relay_session_component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"

namespace kw {

namespace {

// Both seats of a session: the relay skips the sender's own.
const std::vector<int> kBothSeats = {1, 2};
// What of a received line reaches the log; the relay already bounds a packet's strings.
constexpr size_t kLongestMessage = 200;
// A full time such as "23.59.59" has 8 characters, the longest that chatTime gives for a clock
// reading.
constexpr size_t kLongestTime = 8;

// The opponent's text as one line of at most kLongestMessage characters: a line break or other
// control character would let a message draw lines that look like someone else's.
std::string oneLine(std::string_view text) {
    std::string out;
    // Counts characters, not bytes: 200 characters of four bytes each come to 800 bytes.
    size_t characters = 0;
    for (size_t i = 0; i < text.size() && characters < kLongestMessage;) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 character tells its length: 0xE2, which opens "€", means three
        // bytes. A stray continuation byte (0x80 to 0xBF) counts as one, so the loop still moves
        // on.
        size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A sequence cut short at the end of the text takes just the bytes that are left, so i
        // ends at text.size() and does not pass it.
        length = std::min(length, text.size() - i);
        if (c < 0x20 || c == 0x7F)
            out += ' ';
        else
            out.append(text.substr(i, length));
        i += length;
        ++characters;
    }
    return out;
}

// "h.m.s" as the sender wrote it, or "?" for anything else.
std::string timeOfDay(std::string_view text) {
    // Looks at length and characters without parsing the fields: "9.5.7" passes, while "9:5:7", an
    // empty text or one of nine characters becomes "?".
    if (text.empty() || text.size() > kLongestTime)
        return "?";
    for (char c : text)
        if (c != '.' && (c < '0' || c > '9'))
            return "?";
    return std::string(text);
}

std::string now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, where localtime would hand back a shared one.
    localtime_r(&t, &local);
    return chatTime(local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

// Digits and points alone, which is what timeOfDay accepts on the receiving side; with another
// separator the opponent would see "?" for the time.
std::string chatTime(int hour, int minute, int second) {
    return fmt::format("{}.{}.{}", hour, minute, second);
}

// The strings are the names by which these members are reached from outside the code, so changing
// one breaks whatever refers to it. chatLog and the two listener ids are not registered.
void ChatHandler::describe(TypeBuilder<ChatHandler>& t) {
    t.field("chatWindow", &ChatHandler::chatWindow)
        .field("chatButton", &ChatHandler::chatButton)
        .field("chatWindowsActive", &ChatHandler::chatWindowsActive)
        .field("network", &ChatHandler::network)
        .field("messageInput", &ChatHandler::messageInput)
        .field("sendButton", &ChatHandler::sendButton)
        .field("chatLogOutput", &ChatHandler::chatLogOutput)
        .field("elementsInChatLog", &ChatHandler::elementsInChatLog)
        .field("inputFieldText", &ChatHandler::inputFieldText)
        .field("mainTextAnimation", &ChatHandler::mainTextAnimation)
        .field("relaySession", &ChatHandler::relaySession)
        .operation("InitiateChat", &ChatHandler::InitiateChat)
        .operation("ToggleChatWindow", &ChatHandler::ToggleChatWindow)
        .operation("SendMessage", &ChatHandler::SendMessage)
        .operation("UpdateChatLog", &ChatHandler::UpdateChatLog);
}

// Finds the session, the network script and the notice line by name or tag. SendMessage and
// UpdateChatLog test these references at each use, so a missing one costs just its own part of the
// work.
void ChatHandler::start() {
    if (Text* log = chatLogOutput.get())
        log->text.clear();
    Engine& e = engine();
    GameObject* manager = e.find("NetworkManager");
    relaySession = componentOf<RelaySessionComponent>(manager);
    network = componentOf<NetworkScript>(manager);
    GameObject* line = e.findWithTag("TextAnimation");
    GameObject* text = line ? line->findChild("MainText") : nullptr;
    mainTextAnimation = componentOf<TextAnimation>(text);
    InitiateChat();
}

void ChatHandler::InitiateChat() {
    Button* button = chatButton.get();
    if (button) {
        if (GameObject* holder = button->gameObject().parent())
            holder->setActive(true);
        if (Text* label = button->gameObject().getComponentInChildren<Text>(true))
            label->text = "Start Chat";
    }
    // The window is hidden here and chatWindowsActive cleared below: ToggleChatWindow flips the
    // flag, so if the two disagreed the first press would leave the window as it was.
    if (chatWindow)
        chatWindow->setActive(false);
    // The listeners hold a Ref instead of the bare pointer and test it on each click, so a click
    // that finds the component gone does nothing.
    Ref<ChatHandler> self(this);
    // Attached again on a second call, never twice.
    if (button) {
        button->onClick.removeListener(toggleListener_);
        toggleListener_ = button->onClick.addListener([self] {
            if (ChatHandler* c = self.get())
                c->ToggleChatWindow();
        });
    }
    if (Button* send = sendButton.get()) {
        send->onClick.removeListener(sendListener_);
        sendListener_ = send->onClick.addListener([self] {
            if (ChatHandler* c = self.get())
                c->SendMessage();
        });
    }
    chatWindowsActive = false;
}

void ChatHandler::ToggleChatWindow() {
    chatWindowsActive = !chatWindowsActive;
    if (chatWindow)
        chatWindow->setActive(chatWindowsActive);
    if (Button* button = chatButton.get()) {
        if (Text* label = button->gameObject().getComponentInChildren<Text>(true))
            label->text = chatWindowsActive ? "Close Chat" : "Start Chat";
    }
}

void ChatHandler::SendMessage() {
    TextField* input = messageInput.get();
    if (!input || input->text.empty()) {
        log::info("No message to send....");
        return;
    }
    // The label's text is sent when there is a label, the field's otherwise. It is a copy, so
    // clearing the field at the end does not touch it.
    const std::string text = inputFieldText ? inputFieldText->text : input->text;
    // Taken once, so the packet and the sender's own log show the same time.
    const std::string date = now();
    RelayRecord record;
    // Keys 1, 2 and 3 carry text, time and name; OnMessageRecieved reads them by the same numbers,
    // so both must change together.
    record.setString(1, text);
    record.setString(2, date);
    record.setString(3, network ? network->playerName : std::string());
    if (RelaySessionComponent* session = relaySession.get())
        session->send(kOpChat, DeliveryIntent::Reliable, record, kBothSeats);
    else
        log::warning("chat line not sent: no relay session");
    UpdateChatLog("Me", text, date);
    input->setText("");
}

void ChatHandler::OnMessageRecieved(const RelayRecord& packet) {
    // The seat the relay stamped names the sender; the name inside the packet is the opponent's
    // own word and is used only when the match gave no name.
    std::string sender = network ? network->opponentName : std::string();
    if (sender.empty())
        sender = oneLine(packet.getString(3).value_or(""));
    // A missing text becomes an empty message and a missing time "?", so an incomplete packet
    // still gives a log entry.
    UpdateChatLog(sender, oneLine(packet.getString(1).value_or("")),
                  timeOfDay(packet.getString(2).value_or("")));
}

void ChatHandler::UpdateChatLog(const std::string& sender, const std::string& message,
                                const std::string& date) {
    chatLog.push_back(
        fmt::format("<b><color=black>{}</color></b> (<i>{}</i>):  \n<color=white>{}</color>",
                    sender, date, message));
    // With a limit of 7, the seventh line goes in and the oldest comes out, leaving six. One call
    // drops at most one line, so lowering the limit during a match would not shorten the log.
    if (static_cast<int>(chatLog.size()) >= elementsInChatLog)
        chatLog.pop_front();
    if (Text* log = chatLogOutput.get()) {
        // Written anew from chatLog on each call, since a dropped line has to vanish from the top
        // of the text.
        log->text.clear();
        for (const std::string& line : chatLog) {
            log->text += line;
            log->text += '\n';
        }
    }
    if (!chatWindowsActive) {
        if (TextAnimation* line = mainTextAnimation.get())
            line->pushText((network ? network->opponentName : std::string()) +
                           " just sent you a message");
    }
}

}  // namespace kw
