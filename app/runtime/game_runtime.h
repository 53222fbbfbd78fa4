// What both mains run: the engine with every component class registered, the settings store,
// the interface event system and the content loaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"

namespace kw {

class BackendClient;
class BackendService;
class NavWorld;
class PhysicsWorld;
class PointerRouter;
class RealTimePacer;

struct RuntimeOptions {
    std::filesystem::path contentDir;    // empty: defaultContentDir()
    std::filesystem::path settingsFile;  // empty: the player's settings file
    // Where the settings live when not in a file (the browser's storage); overrides settingsFile.
    std::function<std::unique_ptr<SettingsMedium>()> settingsMedium;
    uint64_t seed = 1;
    // More component classes, for tools and tests, registered before the content loads.
    std::function<void(TypeRegistry&)> extraTypes;
    // The back-end client the game talks to, not owned (tests give a stand-in); none plays
    // offline until connectBackend.
    BackendClient* backend = nullptr;
};

// Where kingsward-server listens: the settings "ServerHost" and "ServerPort", a local server
// when they are absent.
struct BackendAddress {
    std::string host = "127.0.0.1";
    uint16_t port = 7350;

    static BackendAddress fromSettings(const SettingsStore& settings);
    // "HOST:PORT" (a bare host takes the default port); nothing for a bad port or no host.
    static std::optional<BackendAddress> parse(std::string_view text);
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

    // The client the game's components find through the engine's back-end service; null offline.
    BackendClient* backend() const;
    // Replaces the client (not owned; null goes offline).
    void useBackend(BackendClient* client);
    // Makes and owns a network client of kingsward-server at that address and uses it; it
    // connects in the background and comes back by itself after a loss.
    void connectBackend(const BackendAddress& address);
    // Frames no faster than the wall clock (60 a second), as the window runs them; a headless
    // run that plays online needs it, since its opponent plays in real time.
    void paceToWallClock(bool on);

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
    // Outlives the engine, whose objects may still hold the client while they go.
    std::unique_ptr<BackendClient> connection_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PointerRouter> router_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<NavWorld> nav_;
    std::unique_ptr<BackendService> backendService_;
    std::unique_ptr<RealTimePacer> pacer_;
    ScreenshotHook screenshot_;
};

}  // namespace kw
