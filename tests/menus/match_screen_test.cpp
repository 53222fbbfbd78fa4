// The match screen's frame: the message line, the chat window's toggle and the camera's reset
// of pending swipes, on the game's own GameScene.
#include <gtest/gtest.h>

#include "menus/text_animation.h"
#include "menus/transition_handler.h"
#include "online/chat_handler.h"
#include "platform/anim/animator.h"
#include "platform/ui/text.h"
#include "tests/menus/game_scene_fixture.h"

namespace kw {
namespace {

// Drives components of the opened GameScene by hand and reads the outcome from their neighbours on
// the same objects: the text and animator beside the message script, the label under the chat
// panel, the triggers of the camera's animator. SetUp opens the scene before each test body, so a
// test can look objects up by path straight away.
class MatchScreenTest : public test::GameSceneTest {
protected:
    void SetUp() override { openGameScene(); }
};

TEST_F(MatchScreenTest, EachMessageReplacesTheLastAndReplaysTheAnimation) {
    GameObject& line = object("/Main UI/MessageLine/MainText");
    auto& messages = *line.getComponent<TextAnimation>();
    auto& animator = *line.getComponent<Animator>();
    // The line has to rest in "Stay" first; otherwise the later "Show" could not be credited to
    // the pushes.
    runtime->engine().advance(1);
    ASSERT_EQ(animator.currentStateName(), "Stay");
    messages.pushText("Not enough gold");
    messages.pushText("Not enough ore");
    EXPECT_EQ(line.getComponent<Text>()->text, "Not enough ore");
    // No frame runs between the pushes and these checks, so pushText itself has to switch the
    // state and the text.
    EXPECT_EQ(animator.currentStateName(), "Show");
    EXPECT_EQ(animator.stateTime(), 0);
    EXPECT_EQ(console->execute("call MainText.TextAnimation.pushText [\"Good luck\"]"),
              (Json{{"ok", true}}));
    EXPECT_EQ(line.getComponent<Text>()->text, "Good luck");
}

TEST_F(MatchScreenTest, TheChatWindowOpensAndClosesWithItsButtonLabel) {
    auto& chat = *object("/Main UI/ChatPanel").getComponent<ChatHandler>();
    Text& label =
        *object("/Main UI/ChatPanel/ChatButtonHolder/ChatButton/Label").getComponent<Text>();
    chat.ToggleChatWindow();
    EXPECT_TRUE(chat.chatWindowsActive);
    EXPECT_TRUE(object("/Main UI/ChatPanel/ChatWindow").activeSelf());
    // The label names what the next press does, so it reads "Close Chat" while the window is open.
    EXPECT_EQ(label.text, "Close Chat");
    chat.ToggleChatWindow();
    EXPECT_FALSE(chat.chatWindowsActive);
    EXPECT_FALSE(object("/Main UI/ChatPanel/ChatWindow").activeSelf());
    EXPECT_EQ(label.text, "Start Chat");
}

TEST_F(MatchScreenTest, ResettingTheTriggersLeavesNoSwipePendingButKeepsTheOthers) {
    GameObject& camera = object("/Main Camera");
    auto& animator = *camera.getComponent<Animator>();
    auto& transitions = *camera.getComponent<TransitionHandler>();
    EXPECT_FALSE(transitions.enabled()) << "swipes move the camera only once the match starts";
    // All five are set with no frame between, so no transition can use one up before the reset;
    // the fifth shows that the reset is selective.
    for (const char* t : {"SwipeUp", "SwipeDown", "SwipeLeft", "SwipeRight", "BuildPhaseStarted"})
        animator.setTrigger(t);
    transitions.ResetTriggers();
    for (const char* t : {"SwipeUp", "SwipeDown", "SwipeLeft", "SwipeRight"})
        EXPECT_FALSE(animator.isTriggerSet(t)) << t;
    EXPECT_TRUE(animator.isTriggerSet("BuildPhaseStarted"));
}

}  // namespace
}  // namespace kw
