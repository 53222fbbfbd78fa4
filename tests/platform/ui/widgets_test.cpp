// Buttons with code and content-bound listeners, text fields and scroll views.
#include <gtest/gtest.h>

#include "platform/core/content_loader.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "ui_fixture.h"

namespace kw::test {
namespace {

using Journal = std::vector<std::string>;
// This is a bare component without the enclosing list brackets, so tests can append ", {...}" to
// give the same object more components.
const std::string kImageWidget = R"({"type": "Image"})";

using ButtonTest = UiTest;

// Starts from a row with all four flags on, then switches off one flag per row, so a failing row
// points to the single condition that was ignored.
TEST_F(ButtonTest, FiresOnlyWhenItAndEveryGroupAboveAreInteractable) {
    struct Case {
        bool button, outerGroup, innerGroup, enabled;
        int clicks;
    };
    const Case cases[] = {
        {true, true, true, true, 1},  {false, true, true, true, 0}, {true, false, true, true, 0},
        {true, true, false, true, 0}, {true, true, true, false, 0},
    };
    for (const Case& c : cases) {
        // The scene is loaded again for every row, so flags changed for one row can't carry over
        // into the next.
        loadCanvas(R"([{"name": "Outer", "components": [{"type": "WidgetGroup"}], "children": [{
            "name": "Inner", "components": [{"type": "WidgetGroup"}], "children": [)" +
                   widget("Start", {0, 0}, {100, 100}, kImageWidget + R"(, {"type": "Button"})") +
                   "]}]}]");
        Button& b = get<Button>("/UI/Outer/Inner/Start");
        int clicks = 0;
        // The listener captures this iteration's counter by reference, so it counts only clicks
        // made before the iteration ends.
        b.onClick.addListener([&] { ++clicks; });
        b.interactable = c.button;
        b.setEnabled(c.enabled);
        get<WidgetGroup>("/UI/Outer").interactable = c.outerGroup;
        get<WidgetGroup>("/UI/Outer/Inner").interactable = c.innerGroup;
        tap({50, 50});
        // The streamed flags identify the row in a failure message: "1011" is the one whose outer
        // group is not interactable.
        EXPECT_EQ(clicks, c.clicks) << c.button << c.outerGroup << c.innerGroup << c.enabled;
        // The query has to agree with the click, so a button whose component is disabled must
        // report false too, even though its interactable flag is still true.
        EXPECT_EQ(b.isInteractable(), c.clicks == 1);
    }
}

// Changes the listener list from inside a running invoke. A listener removed during the run must
// be skipped even though its turn has not come, and one added during the run must wait for a later
// invoke.
TEST_F(ButtonTest, ListenersRemovedWhileTheClickRunsAreNotCalled) {
    UiEvent<> event;
    Journal calls;
    // Declared before the first listener so that the lambda can capture it by reference; the real
    // id is assigned below, before invoke reads it.
    UiEvent<>::ListenerId second = 0;
    event.addListener([&] {
        calls.push_back("first");
        event.removeListener(second);
        event.addListener([&] { calls.push_back("added"); });
    });
    second = event.addListener([&] { calls.push_back("second"); });
    event.invoke();
    EXPECT_EQ(calls, (Journal{"first"}));
    // Two listeners were registered, one was removed and one was added during the run: 2 - 1 + 1 =
    // 2.
    EXPECT_EQ(event.listenerCount(), 2u);
    event.removeAllListeners();
    event.invoke();
    EXPECT_EQ(calls, (Journal{"first"}));
}

// Content binds the click to operations of the menu; bound calls run before code listeners.
TEST_F(ButtonTest, ContentBoundClickCallsTheTargetsOperations) {
    // The two targets are spelled with and without a leading slash, yet both must reach the same
    // root object. The argument 2 shows up in the journal as "Pick 2".
    load(R"([{"name": "StartGameMenu", "components": [{"type": "MenuProbe"}]},
             {"name": "UI", "components": [{"type": "Canvas"}], "children": [)" +
         widget("Play", {0, 0}, {100, 100}, kImageWidget + R"(, {"type": "Button", "onClick": [
             {"target": "/StartGameMenu", "component": "MenuProbe", "operation": "SinglePlayer",
              "args": []},
             {"target": "StartGameMenu", "component": "MenuProbe", "operation": "Pick",
              "args": [2]}]})") +
         "]}]");
    get<Button>("/UI/Play").onClick.addListener([&] { journal.push_back("listener"); });
    tap({50, 50});
    EXPECT_EQ(journal, (Journal{"StartGameMenu.SinglePlayer", "StartGameMenu.Pick 2", "listener"}));

    // Dumping writes the target as an absolute path, so the second call, loaded as
    // "StartGameMenu", comes back as "/StartGameMenu".
    Json dumped = engine.typeOf(get<Button>("/UI/Play"))->dump(get<Button>("/UI/Play"));
    EXPECT_EQ(dumped["onClick"][1],
              Json::parse(R"({"target": "/StartGameMenu", "component": "MenuProbe",
                              "operation": "Pick", "args": [2]})"));
}

// Of the two bound calls, ".." names Row, which is part of what gets copied, while
// "/StartGameMenu" lies outside it. After the copy the first must point at the new row and the
// second must still point at the shared menu.
TEST_F(ButtonTest, CopiesPointBoundCallsInsideTheCopiedTreeAtTheCopies) {
    load(R"([{"name": "StartGameMenu", "components": [{"type": "MenuProbe"}]},
             {"name": "UI", "components": [{"type": "Canvas"}], "children": [)" +
         widget("Row", {0, 0}, {100, 100}, R"({"type": "MenuProbe"})",
                "[" +
                    widget("Play", {0, 0}, {100, 100},
                           kImageWidget + R"(, {"type": "Button", "onClick": [
             {"target": "..", "component": "MenuProbe", "operation": "SinglePlayer", "args": []},
             {"target": "/StartGameMenu", "component": "MenuProbe", "operation": "SinglePlayer",
              "args": []}]})") +
                    "]") +
         "]}]");
    GameObject& copy = engine.instantiate(object("/UI/Row"), &object("/UI"));
    // The copy gets its own name because the journal records the name of the object called;
    // without it, a call that still went to the original Row would look the same.
    copy.setName("RowCopy");
    engine.step();
    tap({50, 50});  // the copy is later in the hierarchy, so on top
    EXPECT_EQ(journal, (Journal{"RowCopy.SinglePlayer", "StartGameMenu.SinglePlayer"}));
}

// Each row breaks one part of a bound call: operation, argument count, component, target, key, or
// a value the click does not carry. The error must name component, field and the index of the call
// within the list, here always [0].
TEST_F(ButtonTest, BadBoundCallsFailTheLoadNamingTheField) {
    struct Case {
        // One entry of the onClick list as JSON text, spliced into the scene below.
        const char* call;
        // Matched as a substring, so the error may carry more text around it, such as where the
        // scene came from.
        const char* expected;
    };
    const Case cases[] = {
        {R"({"target": "/Menu", "component": "MenuProbe", "operation": "Quit", "args": []})",
         "Button.onClick: [0]: 'MenuProbe' has no operation 'Quit'"},
        {R"({"target": "/Menu", "component": "MenuProbe", "operation": "Pick", "args": []})",
         "Button.onClick: [0]: MenuProbe.Pick takes 1 argument(s), the call gives 0"},
        {R"({"target": "/Menu", "component": "UI", "operation": "Pick", "args": [1]})",
         "Button.onClick: [0]: '/Menu' has no component 'UI'"},
        {R"({"target": "/Nowhere", "component": "MenuProbe", "operation": "Pick", "args": [1]})",
         "Button.onClick: [0]: no object '/Nowhere'"},
        {R"({"target": "/Menu", "component": "MenuProbe", "operation": "SinglePlayer", "arg": []})",
         "Button.onClick: [0]: unknown key 'arg'"},
        {R"({"target": "/Menu", "component": "MenuProbe", "operation": "Named", "passValue": true})",
         "Button.onClick: [0]: this event has no value to pass"},
    };
    for (const Case& c : cases) {
        // The tail "]}]}]}" closes, in order, the onClick list, the Button, Play's components,
        // Play, the object list and the scene.
        std::string scene = R"({"objects": [{"name": "Menu", "components": [{"type": "MenuProbe"}]},
            {"name": "Play", "components": [{"type": "Button", "onClick": [)" +
                            std::string(c.call) + "]}]}]}";
        try {
            engine.loadSceneFromJson(Json::parse(scene), "Bad");
            // Reached only when the load did not throw. It records the failure without leaving the
            // loop, so the remaining rows are still tried.
            ADD_FAILURE() << "loaded: " << c.expected;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// The failing call is listed first on purpose: the second one reaching the journal proves that the
// failure did not stop the run.
TEST_F(ButtonTest, AFailingBoundCallIsLoggedAndTheOthersStillRun) {
    load(R"([{"name": "Menu", "components": [{"type": "MenuProbe"}]},
             {"name": "Gone", "components": [{"type": "MenuProbe"}]},
             {"name": "UI", "components": [{"type": "Canvas"}], "children": [)" +
         widget("Play", {0, 0}, {100, 100}, kImageWidget + R"(, {"type": "Button", "onClick": [
             {"target": "/Gone", "component": "MenuProbe", "operation": "SinglePlayer", "args": []},
             {"target": "/Menu", "component": "MenuProbe", "operation": "SinglePlayer", "args": []}]})") +
         "]}]");
    // The target has to exist during the load, since a missing one is a load error, as the
    // "/Nowhere" row above shows. It is therefore destroyed only afterwards.
    engine.destroy(object("/Gone"));
    engine.step();
    Journal lines;
    // Installed just before the tap, so the count of one line below covers what the click logs and
    // not the load or the destruction.
    log::ScopedSink sink([&](log::Level, std::string_view line) { lines.emplace_back(line); });
    tap({50, 50});
    EXPECT_EQ(journal, (Journal{"Menu.SinglePlayer"}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the target is gone"), std::string::npos) << lines[0];
}

// ---- text fields -------------------------------------------------------------------------

class TextFieldTest : public UiTest {
protected:
    // The journal gets entries from two sources: "changed ..." from the code listener for each
    // change of the text, and "UI.Named ..." from the content-bound onEndEdit, which passes the
    // final text along. "Elsewhere" gives the tests something to press outside the field.
    void SetUp() override {
        load(R"([{"name": "UI", "components": [{"type": "Canvas"}, {"type": "MenuProbe"}],
                  "children": [)" +
             widget("Name", {0, 0}, {400, 100}, kImageWidget + R"(, {"type": "TextField",
                 "characterLimit": 5, "textComponent": "./Shown", "placeholder": "./Hint",
                 "onEndEdit": [{"target": "/UI", "component": "MenuProbe",
                                "operation": "Named", "passValue": true}]})",
                    R"([{"name": "Shown", "components": [{"type": "Text"}]},
                        {"name": "Hint", "components": [{"type": "Text", "text": "Name"}]}])") +
             "," + widget("Elsewhere", {1000, 0}, {1100, 100}, kImageWidget) + "]}]");
        field().onValueChanged.addListener(
            [&](std::string v) { journal.push_back("changed " + v); });
    }
    TextField& field() { return get<TextField>("/UI/Name"); }
    // Runs a frame without further input after handing over the text, so a test can check the
    // result as soon as this returns.
    void type(std::string_view text) {
        router.typeText(text);
        frame([](InputState&) {});
    }
    // Press and release fall into the same frame, so one call is one complete stroke; three
    // backspaces take three calls.
    void key(std::string_view name) {
        frame([&](InputState& i) {
            i.keyPress(name);
            i.keyRelease(name);
        });
    }
};

TEST_F(TextFieldTest, TypingAfterATapStopsAtTheCharacterLimit) {
    type("ignored");
    EXPECT_EQ(field().text, "") << "nothing reaches a field without the focus";
    EXPECT_TRUE(get<Text>("/UI/Name/Hint").enabled());

    tap({200, 50});
    ASSERT_TRUE(field().isFocused());
    type("Zoë");
    // Three of the five characters are used, so only "-K" of this insert fits. The limit counts
    // characters and not bytes: in UTF-8 "Zoë-K" takes six bytes.
    type("-Kingsward");
    EXPECT_EQ(field().text, "Zoë-K") << "five characters, the ë counting once";
    EXPECT_EQ(get<Text>("/UI/Name/Shown").text, "Zoë-K");
    EXPECT_FALSE(get<Text>("/UI/Name/Hint").enabled());
    key(kKeyBackspace);
    key(kKeyBackspace);
    key(kKeyBackspace);
    EXPECT_EQ(field().text, "Zo");
    EXPECT_EQ(journal, (Journal{"changed Zoë", "changed Zoë-K", "changed Zoë-", "changed Zoë",
                                "changed Zo"}))
        << "the second insert changes the text once; backspace removes the whole ë";
}

TEST_F(TextFieldTest, TheEditEndsOnReturnOrAPressElsewhere) {
    tap({200, 50});
    type("Ann");
    key(kKeyReturn);
    EXPECT_FALSE(field().isFocused());
    // The edit ended with Return, so this text goes nowhere: the field keeps "Ann" and the journal
    // gets no "changed" entry.
    type("x");
    EXPECT_EQ(field().text, "Ann");

    tap({200, 50});
    tap({200, 50});  // a tap on the focused field keeps it
    // Typing continues at the end of the existing text, turning "Ann" into "Anne".
    type("e");
    tap({1050, 50});
    EXPECT_FALSE(field().isFocused());
    // Each edit reports its end once. Had the second tap on the focused field ended the edit,
    // another "UI.Named Ann" would stand before "changed Anne".
    EXPECT_EQ(journal, (Journal{"changed Ann", "UI.Named Ann", "changed Anne", "UI.Named Anne"}));
}

TEST_F(TextFieldTest, PasswordsShowStarsAndLockedFieldsTakeNoFocus) {
    field().contentType = TextFieldContent::Password;
    // The limit of five holds for text set from code as well, even without focus: "sesame" loses
    // its last letter. The stars only replace what is shown, one per character, while the field
    // keeps the plain text.
    field().setText("sesame");
    EXPECT_EQ(field().text, "sesam");
    EXPECT_EQ(get<Text>("/UI/Name/Shown").text, "*****");

    field().interactable = false;
    tap({200, 50});
    EXPECT_FALSE(field().isFocused());

    field().interactable = true;
    tap({200, 50});
    object("/UI/Name").setActive(false);
    frame([](InputState&) {});
    EXPECT_FALSE(field().isFocused()) << "a field that goes inactive ends its edit";
    // Losing the focus this way still fires onEndEdit, and it hands over the real text instead of
    // the stars.
    EXPECT_EQ(journal.back(), "UI.Named sesam");
}

// ---- scroll views ------------------------------------------------------------------------

// A 400x300 viewport at (100,100) over a 400x900 list of nine 100-pixel rows; rows are buttons.
class ScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        std::string rows;
        // Screen y grows upwards, so the rows are laid out from the top down: Row0 covers y 800 to
        // 900 of the content and Row8 covers 0 to 100.
        for (int i = 0; i < 9; ++i)
            rows += (i ? "," : "") + widget(fmt::format("Row{}", i), {0, 800.0f - 100.0f * i},
                                            {400, 900.0f - 100.0f * i},
                                            kImageWidget + R"(, {"type": "Button"})");
        // "Below" comes first, so rows scrolled over it would be on top without the clip.
        loadCanvas("[" +
                   widget("Below", {100, 0}, {500, 100}, kImageWidget + R"(, {"type": "Button"})") +
                   "," +
                   widget("List", {100, 100}, {500, 400}, kImageWidget + R"(, {"type": "ClipRect"},
                              {"type": "ScrollView", "content": "./Content", "horizontal": false})",
                          "[" + widget("Content", {0, 0}, {400, 900}, "", "[" + rows + "]") + "]") +
                   "]");
        // The index is captured by value because the listeners run long after the loop variable is
        // gone.
        for (int i = 0; i < 9; ++i)
            get<Button>(fmt::format("/UI/List/Content/Row{}", i)).onClick.addListener([this, i] {
                journal.push_back(fmt::format("Row{}", i));
            });
        get<Button>("/UI/Below").onClick.addListener([this] { journal.push_back("Below"); });
    }
    ScrollView& view() { return get<ScrollView>("/UI/List"); }
    ScreenRect content() { return get<WidgetRect>("/UI/List/Content").screenRect(); }
    // Goes through the midpoint, so the view sees a press, two separate moves and a release, and
    // has to add up the moves to follow the whole distance.
    void drag(glm::vec2 from, glm::vec2 to) {
        press(from);
        moveTo((from + to) * 0.5f);
        moveTo(to);
        release(to);
    }
};

// Position 1 is the top and 0 the bottom. The content is 900 high and the viewport 300, so 600
// pixels can be scrolled: moving the content up by 300 gives 1 - 300/600 = 0.5.
TEST_F(ScrollViewTest, StartsAtTheTopAndDragsWithinTheContent) {
    EXPECT_EQ(content().max.y, 400.0f) << "the top row at the viewport's top";
    tap({300, 350});
    EXPECT_EQ(journal, (Journal{"Row0"}));

    journal.clear();
    drag({300, 150}, {300, 450});  // up by 300 of the 600 hidden pixels
    EXPECT_FLOAT_EQ(view().normalizedPosition.y, 0.5f);
    EXPECT_EQ(content().max.y, 700.0f);
    EXPECT_TRUE(journal.empty()) << "a drag that began on a row is no click";
    // The content's top edge is now at 700, so y 350 is 350 pixels below it, inside Row3, which
    // covers 300 to 400 from the top.
    tap({300, 350});
    EXPECT_EQ(journal, (Journal{"Row3"}));

    // Asks for 850 pixels when only 300 are left, so the content has to stop once its bottom edge
    // meets the viewport's at y 100.
    drag({300, 150}, {300, 1000});
    EXPECT_FLOAT_EQ(view().normalizedPosition.y, 0.0f) << "stops at the content's bottom";
    EXPECT_EQ(content().min.y, 100.0f);
    drag({300, 150}, {50, 150});
    EXPECT_EQ(content().min.x, 100.0f) << "a view that scrolls only vertically";
}

TEST_F(ScrollViewTest, RowsScrolledOutOfTheViewportAreNotHit) {
    // With the content's top at 400, Row3 spans y 0 to 100, exactly where "Below" is. The clip has
    // to keep the row from taking the tap.
    tap({300, 50});  // Row3 lies here, below the viewport, over the button below the list
    EXPECT_EQ(journal, (Journal{"Below"}));

    view().setVerticalNormalizedPosition(0);
    // Makes the content 1000 high by lowering its bottom edge. The scroll position is still 0, so
    // the next step has to bring that edge back to the viewport's bottom at y 100.
    get<WidgetRect>("/UI/List/Content").offsetMin.y -= 100;  // a row more
    engine.step();
    EXPECT_EQ(content().min.y, 100.0f) << "placed again after the content changed";
}

}  // namespace
}  // namespace kw::test
