// Every tutorial step's message, laid out in the interface font, stays inside the dialogue and
// clear of its Hide button.
#include <memory>
#include <string>

#include <fmt/format.h>

#include "platform/render/text_layout.h"
#include "platform/render/ui_atlas.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_rect.h"
#include "tests/screen_rects.h"
#include "tests/tutorial/tutorial_fixture.h"

namespace kw::test {
namespace {

using TutorialLayoutTest = TutorialTest;

// Measures each step's explanation with the real interface font and compares the resulting bounds
// with the opened tutorial's dialogue and Hide button. The text is laid out in the Text object's
// own box, size and alignment, but the limit tested is the dialogue around it, so lines may run
// past the box as long as they stay inside.
TEST_F(TutorialLayoutTest, EveryStepsMessageFitsItsTextBox) {
    std::string error;
    std::unique_ptr<UiAtlas> font =
        UiAtlas::build(kInterfaceFontPath, kInterfaceBoldFontPath, error);
    ASSERT_NE(font, nullptr) << error;
    openTutorial();
    GameObject& textObject = object("/Main UI/Tutorial/TutorialDialogue/Text");
    const Text& text = *textObject.getComponent<Text>();
    const ScreenRect box = screenRectOf(textObject);
    const ScreenRect dialogue = screenRectOf(object("/Main UI/Tutorial/TutorialDialogue"));
    const ScreenRect hide = screenRectOf(object("/Main UI/Tutorial/TutorialDialogue/HideBtn"));
    // With no steps the loop would check nothing and the test would pass.
    ASSERT_FALSE(manager().tutorials.empty());
    TextLayout layout;
    for (const Ref<Tutorial>& step : manager().tutorials) {
        if (!step || step->explanation.empty())
            continue;
        layoutText(*font, step->explanation, static_cast<float>(text.fontSize), box, text.alignment,
                   layout);
        // EXPECT lets the loop go on, so one run names all the steps whose text does not fit.
        EXPECT_TRUE(inside(layout.bounds, dialogue))
            << step->gameObject().name() << ": " << describe(layout.bounds) << " outside "
            << describe(dialogue);
        EXPECT_FALSE(overlap(layout.bounds, hide))
            << step->gameObject().name() << " runs under the Hide button";
    }
}

}  // namespace
}  // namespace kw::test
