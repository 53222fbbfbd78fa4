// The sequencer on a small scene of three steps: the start, presses for the current step and
// for later ones, the dialogue, and the ways the tutorial ends.
#include <functional>

#include "platform/ui/text.h"
#include "tests/tutorial/tutorial_fixture.h"
#include "tutorial/click_anywhere_tutorial.h"

namespace kw::test {
namespace {

// The steps register out of order, so the sequence must follow `order`, not the scene.
const char* const kScene = R"({"objects": [
  {"name": "TutorialManager", "components": [
    {"type": "TutorialManager", "explanationText": "/UI/TutorialDialogue/Text"}]},
  {"name": "UI", "components": [{"type": "Canvas"}, {"type": "WidgetRect"}], "children": [
    {"name": "TutorialDialogue", "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
    {"name": "TutorialInfoBtn"}]},
  {"name": "Second", "components": [
    {"type": "ClickAnywhereTutorial", "order": 1, "explanation": "second", "arrow": "/Arrow"}]},
  {"name": "First", "components": [
    {"type": "ClickAnywhereTutorial", "order": 0, "explanation": "first"}]},
  {"name": "Third", "components": [
    {"type": "ClickAnywhereTutorial", "order": 2, "explanation": "third"}]},
  {"name": "Arrow", "active": false}
]})";

// Every test gets a fresh copy of kScene from SetUp, so no test depends on the step another one
// reached. The helpers drive the step components directly and bypass taps and buttons.
class SequencerTest : public TutorialTest {
protected:
    void SetUp() override {
        TutorialTest::SetUp();
        // One step after the load, the tests expect order 0 to be current and its text to be
        // shown, so nothing may be read before that step.
        engine().loadSceneFromJson(Json::parse(kScene), "Sequence");
        engine().step();
    }
    // Takes the name of a root object. The component is dereferenced unchecked, so the name must
    // be one of First, Second or Third.
    ClickAnywhereTutorial& named(const std::string& name) {
        return *object("/" + name).getComponent<ClickAnywhereTutorial>();
    }
    // Calls Press whether or not the step is current, then runs one frame so that the result can
    // be read at once.
    void press(const std::string& name) {
        named(name).Press();
        engine().step();
    }
    std::string shownText() {
        return object("/UI/TutorialDialogue/Text").getComponent<Text>()->text;
    }
    bool shown(const std::string& path) { return object(path).activeSelf(); }
};

TEST_F(SequencerTest, StartsAtOrderZeroWithTheDialogueAndItsButtonHidden) {
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(shownText(), "first");
    EXPECT_FALSE(shown("/UI/TutorialDialogue"));
    EXPECT_FALSE(shown("/UI/TutorialInfoBtn"));
    ASSERT_EQ(manager().tutorials.size(), 3u);
    // Second has order 1 but stands first in the scene, so an index into `tutorials` is not an
    // order. Look steps up with GetTutorialByOrder, which gives null for an order without a step,
    // such as 3 here.
    EXPECT_EQ(manager().tutorials[0].get(), &named("Second")) << "kept in registration order";
    EXPECT_EQ(manager().GetTutorialByOrder(2), &named("Third"));
    EXPECT_EQ(manager().GetTutorialByOrder(3), nullptr);
}

TEST_F(SequencerTest, APressForALaterStepIsIgnoredAndThatStepWaitsForItsOwnPress) {
    press("Second");
    press("Third");
    EXPECT_EQ(current(), 0);
    // The flag itself must stay false. Were it set now, the step would complete as soon as it
    // became current.
    EXPECT_FALSE(named("Second").pressed);
    EXPECT_FALSE(named("Third").pressed);

    press("First");
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(shownText(), "second");
    // Order 0 hands over without popping the dialogue up: its own sign did the explaining.
    EXPECT_FALSE(shown("/UI/TutorialDialogue"));
    engine().step();
    EXPECT_TRUE(shown("/Arrow")) << "the current step shows its arrow";

    // Thirty idle frames give a remembered press time to show itself.
    engine().step(30);
    EXPECT_EQ(current(), 1) << "the early press must not count now that the step is current";

    // With the dialogue hidden first, the check below can pass only if the hand-over itself opens
    // it.
    manager().HideDialogue();
    press("Second");
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(shownText(), "third");
    EXPECT_TRUE(shown("/UI/TutorialDialogue")) << "the next explanation pops up";
    EXPECT_FALSE(shown("/UI/TutorialInfoBtn"));
    EXPECT_FALSE(shown("/Arrow")) << "a completed step hides its arrow";
}

TEST_F(SequencerTest, EveryWayOfEndingLoadsTheFirstSceneOfTheGame) {
    // Orders 0 to 2 exist, so completing the last step asks for order 3 and the second case asks
    // for 5; neither has a step.
    const struct {
        const char* way;
        std::function<void()> end;
    } cases[] = {
        {"the last step completes",
         [this] {
             press("First");
             press("Second");
             press("Third");
         }},
        {"an order that no step has", [this] { manager().CompletedTutorial(5); }},
        {"the end control", [this] { manager().CompletedAllTutorials(); }},
    };
    // Each ending leaves the scene, so each case loads it again and checks that order 0 is current
    // before it ends the tutorial.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        engine().loadSceneFromJson(Json::parse(kScene), "Sequence");
        engine().step();
        ASSERT_EQ(current(), 0);
        c.end();
        engine().step(2);
        EXPECT_EQ(engine().activeScene().buildIndex(), 0);
        EXPECT_EQ(engine().activeScene().name(), engine().sceneList().at(0));
        // The fixture reports -1 when the static currentTutorial refers to nothing, so this shows
        // that no step outlives its scene.
        EXPECT_EQ(current(), -1);
    }
}

}  // namespace
}  // namespace kw::test
