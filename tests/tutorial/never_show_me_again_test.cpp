// The sign that shows until it is first closed or left, by the value stored for it.
#include "tutorial/never_show_me_again.h"
#include "platform/settings/settings_store.h"
#include "tests/tutorial/tutorial_fixture.h"

namespace kw::test {
namespace {

// Loads a small scene holding one sign and checks how the stored value and the sign's visibility
// affect each other. Each test opens the scene, hides or leaves the sign, and opens it again; the
// settings store outlives the scene and carries the result across.
const char* const kTipScene = R"({"objects": [
  {"name": "Sign", "components": [{"type": "NeverShowMeAgain"}]}
]})";

class NeverShowMeAgainTest : public TutorialTest {
protected:
    void open() {
        engine().loadSceneFromJson(Json::parse(kTipScene), "Sign");
        // The step gives the loaded scene a frame to run before a test looks at the sign.
        engine().step();
    }
    bool signShown() { return object("/Sign").activeSelf(); }
    SettingsStore& store() { return engine().settings(); }
    static constexpr std::string_view kKey = NeverShowMeAgain::kKey;
};

TEST_F(NeverShowMeAgainTest, OnlyMinusOneKeepsTheSignHidden) {
    const struct {
        const char* stored;
        std::optional<int> value;
        bool shown;
    } cases[] = {
        {"nothing (a fresh install)", std::nullopt, true},
        {"0", 0, true},
        {"1", 1, true},
        {"-1", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Closing the sign's scene stores −1 too, so the value is set once it has gone.
        engine().loadSceneFromJson(Json::parse(R"({"objects": []})"), "Empty");
        // Clears the previous row's value, and leaves the first row with no key at all.
        store().deleteKey(kKey);
        if (c.value)
            store().setInt(kKey, *c.value);
        open();
        EXPECT_EQ(signShown(), c.shown);
    }
}

TEST_F(NeverShowMeAgainTest, ClosingTheSignHidesItForGood) {
    open();
    ASSERT_TRUE(signShown());
    EXPECT_FALSE(store().hasKey(kKey)) << "showing the sign stores nothing";
    // Hiding the object is what stores -1; the second open then reads it back.
    object("/Sign").setActive(false);
    EXPECT_EQ(store().getInt(kKey), -1);
    open();
    EXPECT_FALSE(signShown());
}

TEST_F(NeverShowMeAgainTest, LeavingTheSceneWithTheSignShownHidesItForGood) {
    open();
    ASSERT_TRUE(signShown());
    // Here nothing hides the sign directly: loading another scene alone must store -1.
    ok("scene 0");
    EXPECT_EQ(store().getInt(kKey), -1);
    open();
    EXPECT_FALSE(signShown());
}

}  // namespace
}  // namespace kw::test
