// The tutorial's signs as laid out on the canvas: no arrow on the tip sign or the dialogue, the
// dialogue's buttons inside it and off the lane, and the King's cards clear of the unit panel
// and the end window.
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/ui/widget_rect.h"
#include "tests/screen_rects.h"
#include "tests/tutorial/tutorial_fixture.h"

namespace kw::test {
namespace {

// Every object below `root` with that name, hidden ones included.
void collect(GameObject& root, const std::string& name, std::vector<GameObject*>& out) {
    for (int i = 0; i < root.childCount(); ++i) {
        GameObject* c = root.child(i);
        if (c->name() == name)
            out.push_back(c);
        collect(*c, name, out);
    }
}

using TutorialLayoutTest = TutorialTest;

TEST_F(TutorialLayoutTest, NoArrowCoversTheTipSignOrTheDialogue) {
    openTutorial();
    const ScreenRect sign = screenRectOf(object("/Main UI/Tutorial/HintSign"));
    const ScreenRect dialogue = screenRectOf(object("/Main UI/Tutorial/TutorialDialogue"));
    std::vector<GameObject*> pointers;
    collect(object("/Main UI/Tutorial/Arrows"), "Pointer", pointers);
    ASSERT_FALSE(pointers.empty());
    for (GameObject* p : pointers) {
        const ScreenRect r = screenRectOf(*p);
        EXPECT_FALSE(overlap(r, sign)) << p->path() << " " << describe(r) << " on the tip sign";
        EXPECT_FALSE(overlap(r, dialogue)) << p->path() << " " << describe(r) << " on the dialogue";
    }
}

TEST_F(TutorialLayoutTest, TheStepsButtonsSitInTheDialogueBesideHide) {
    openTutorial();
    const ScreenRect dialogue = screenRectOf(object("/Main UI/Tutorial/TutorialDialogue"));
    const ScreenRect hide = screenRectOf(object("/Main UI/Tutorial/TutorialDialogue/HideBtn"));
    const ScreenRect text = screenRectOf(object("/Main UI/Tutorial/TutorialDialogue/Text"));
    std::vector<GameObject*> buttons;
    collect(object("/Main UI/Tutorial/Arrows"), "NextBtn", buttons);
    collect(object("/Main UI/Tutorial/Arrows"), "MainMenuBtn", buttons);
    ASSERT_GT(buttons.size(), 1u);
    for (GameObject* b : buttons) {
        const ScreenRect r = screenRectOf(*b);
        // In the dialogue, the lane and its units stay uncovered.
        EXPECT_TRUE(inside(r, dialogue)) << b->path() << " " << describe(r);
        EXPECT_FALSE(overlap(r, hide)) << b->path();
        EXPECT_FALSE(overlap(r, text)) << b->path();
    }
}

// The match's own templates, which the tutorial shares: the King's cards stay clear of the unit
// panel and of the end window, which the King's screen shows when the King falls.
TEST_F(TutorialLayoutTest, TheKingsCardsLeaveTheUnitPanelAndTheEndWindowClear) {
    openTutorial();
    for (const char* beside : {"/Main UI/InfoPanel", "/Main UI/GameOverSinglePlayer"}) {
        const ScreenRect other = screenRectOf(object(beside));
        for (const char* row : {"UpgradeButtons", "SpellButtons"}) {
            GameObject& cards = object(std::string("/Main UI/KingUpgradeBtns/KingOverlay/") + row);
            for (int i = 0; i < cards.childCount(); ++i) {
                const ScreenRect r = screenRectOf(*cards.child(i));
                EXPECT_FALSE(overlap(r, other)) << cards.child(i)->name() << " " << describe(r)
                                                << " on " << beside << " " << describe(other);
            }
        }
    }
}

}  // namespace
}  // namespace kw::test
