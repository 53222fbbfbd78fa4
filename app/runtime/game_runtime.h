// What both mains run: the engine with every component class registered, the settings store,
// the interface event system and the content loaded.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"

namespace kw {

class NavWorld;
class PhysicsWorld;
class PointerRouter;

struct RuntimeOptions {
    std::filesystem::path contentDir;    // empty: defaultContentDir()
    std::filesystem::path settingsFile;  // empty: the player's settings file
    uint64_t seed = 1;
    // More component classes, for tools and tests, registered before the content loads.
    std::function<void(TypeRegistry&)> extraTypes;
};

// Every component class the content may name.
void registerAllComponents(TypeRegistry& types);

class GameRuntime {
public:
    explicit GameRuntime(RuntimeOptions options = {});
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    Engine& engine() { return *engine_; }
    SettingsStore& settings() { return settings_; }
    PointerRouter& pointer() { return *router_; }
    PhysicsWorld& physics() { return *physics_; }
    NavWorld& navigation() { return *nav_; }

    // Where a tap lands to hit the object: the centre of a widget's rectangle, or the point
    // where the main camera shows it. None when it is not on screen.
    std::optional<glm::vec2> screenPointOf(GameObject& object) const;

    // Renders the current frame to a PNG file of the given size; throws std::runtime_error when
    // it cannot. Programs that link the renderer set it; without one the console reports so.
    using ScreenshotHook = std::function<void(const std::filesystem::path& file, glm::ivec2 size)>;
    void setScreenshotHook(ScreenshotHook hook) { screenshot_ = std::move(hook); }
    const ScreenshotHook& screenshotHook() const { return screenshot_; }

    // The nearest folder "content" beside the program or above it (a build tree sits inside
    // the source tree), else "content" in the working folder.
    static std::filesystem::path defaultContentDir();

private:
    SettingsStore settings_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PointerRouter> router_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<NavWorld> nav_;
    ScreenshotHook screenshot_;
};

}  // namespace kw
