// Window events into the input state: mouse and first finger as the pointer, in canvas points,
// and key names as the game reads them.
#include <gtest/gtest.h>

#include <cstdlib>

#include <SDL2/SDL.h>

#include "platform/input/input_state.h"
#include "platform/render/game_window.h"

namespace kw {
namespace {

// Pushes hand-made SDL events into the queue, lets the window poll them and checks what InputState
// then reports. One hidden 1280 by 720 window serves the suite, while input and typed text are new
// for each test. Each further step of a test starts with beginFrame, then pushes, polls and
// checks, so that a press or release from the step before does not count again.
class WindowInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Has to be set before the window opens, as SDL reads it when video starts. The final 0
        // keeps a driver that the environment already names.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions options;
        options.hidden = true;
        options.size = {1280, 720};
        window_ = GameWindow::open(options, error_).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!window_)
            GTEST_SKIP() << "no window could be made: " << error_;
        poll();  // whatever the window system queued at start
        input.beginFrame();
    }
    void poll() {
        window_->pollEvents(input, [this](std::string_view t) { typed += t; });
    }
    // SDL_PushEvent returns 1 only when the event was queued. A failed ASSERT_EQ leaves this
    // helper, not the calling test.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // SDL gives finger positions as fractions of the window, 0 to 1 with y down, not as pixels.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    static inline GameWindow* window_ = nullptr;
    static inline std::string error_;
    InputState input;
    std::string typed;
};

TEST_F(WindowInputTest, MouseIsThePointerInCanvasPoints) {
    CanvasMapping m = window_->pointerMapping();
    ASSERT_FLOAT_EQ(m.scale, 1280.0f / 1920.0f);
    push(mouse(SDL_MOUSEBUTTONDOWN, 640, 180));  // window y down: a quarter from the top
    poll();
    EXPECT_TRUE(input.pointerDown());
    // One pixel is 1.5 canvas points and y is turned over: 640 * 1.5 = 960 and (720 - 180) * 1.5 =
    // 810.
    EXPECT_EQ(input.pointerPosition(), glm::vec2(960, 810));
    input.beginFrame();
    push(mouse(SDL_MOUSEBUTTONUP, 0, 720));
    poll();
    EXPECT_TRUE(input.pointerUp());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(0, 0));
    // A touch that the window system also reports as a mouse press is not a second pointer.
    input.beginFrame();
    push(mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID));
    poll();
    EXPECT_FALSE(input.pointerDown());
}

TEST_F(WindowInputTest, FirstFingerLeadsAndOthersAreIgnored) {
    push(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    push(finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
    push(finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f));
    poll();
    EXPECT_TRUE(input.pointerDown());
    // Finger 7 alone counts: 0.25 * 1920 = 480 and (1 - 0.5) * 1080 = 540.
    EXPECT_EQ(input.pointerPosition(), glm::vec2(480, 540));
    input.beginFrame();
    // Lifting finger 8 must not end the press that finger 7 still holds.
    push(finger(SDL_FINGERUP, 8, 0.8f, 0.8f));
    push(finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f));
    poll();
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_FALSE(input.pointerUp());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(960, 810));
    input.beginFrame();
    push(finger(SDL_FINGERUP, 7, 0.5f, 0.25f));
    poll();
    EXPECT_TRUE(input.pointerUp());
    EXPECT_FALSE(input.pointerHeld());
}

TEST_F(WindowInputTest, KeysAndTypedText) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);
    key.key.keysym.sym = SDLK_p;
    push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "K\xC3\xA9");
    push(text);
    poll();
    EXPECT_TRUE(input.backPressed());
    // SDLK_p is the code of the lower-case letter, yet the key is asked for by its capital.
    EXPECT_TRUE(input.keyDown("P"));
    EXPECT_EQ(typed, "K\xC3\xA9");
    input.beginFrame();
    // `key` still holds SDLK_p from the second push, so this releases P and not escape.
    key.type = SDL_KEYUP;
    push(key);
    poll();
    EXPECT_TRUE(input.keyUp("P"));
}

}  // namespace
}  // namespace kw
