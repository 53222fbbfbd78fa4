// The game's own StartScene on a settings file of its own, with or without a stand-in back-end,
// and helpers that read the menu's windows the way the player sees them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "menus/ui.h"
#include "online/network_script.h"
#include "platform/backend/fake_backend.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/text_field.h"
#include "tests/console_game.h"

namespace kw::test {

inline constexpr const char* kMenu = "/Main UI/StartGameMenu";

class StartMenuTest : public ConsoleGameTest {
protected:
    enum class Server { None, Reachable };

    // No game until a test opens one.
    void SetUp() override {}

    // A fresh run. With a reachable server the run's back-end is the stand-in client, as the
    // game's start-up connects its own before the first scene; `before` runs on the settings
    // store before the menu starts.
    void open(Server server = Server::None,
              const std::function<void(SettingsStore&)>& before = nullptr) {
        runtimeOptions.backend = server == Server::Reachable ? &backend : nullptr;
        startGame();
        if (before)
            before(runtime->settings());
        enter();
    }
    // Loads the start scene (again) and lets its start-up run.
    void enter() { ASSERT_EQ(run("scene StartScene"), (Json{{"ok", true}})); }

    UI& ui() { return *engine().findAny(kMenu)->getComponent<UI>(); }

    // The first object of that name below the menu, hidden ones included; a name with '/' is a
    // path from the menu. A missing one ends the test: every caller reads the object at once.
    GameObject& window(const std::string& name) {
        GameObject& menu = *engine().findAny(kMenu);
        GameObject* found =
            name.find('/') != std::string::npos ? menu.findChild(name) : below(menu, name);
        if (!found)
            throw std::runtime_error("no object " + name + " below the menu");
        return *found;
    }
    bool shown(const std::string& name) { return window(name).activeSelf(); }
    std::string textOf(const std::string& name) { return window(name).getComponent<Text>()->text; }
    Button& button(const std::string& name) { return *window(name).getComponent<Button>(); }
    std::string failMessage() { return shown("FailWindow") ? textOf("FailText") : std::string(); }
    // Types into a field of the window being shown, as the player would.
    void type(const std::string& windowName, const std::string& field, const std::string& text) {
        GameObject* f = below(window(windowName), field);
        ASSERT_NE(f, nullptr) << field;
        f->getComponent<TextField>()->setText(text);
    }

    static GameObject* below(GameObject& root, const std::string& name) {
        for (int i = 0; i < root.childCount(); ++i) {
            GameObject* c = root.child(i);
            if (c->name() == name)
                return c;
            if (GameObject* found = below(*c, name))
                return found;
        }
        return nullptr;
    }

    FakeBackend backend;
};

}  // namespace kw::test
