// The shared start-up of the game and the headless console.
#include "app/runtime/game_runtime.h"

#include "app/runtime/real_time_pacer.h"

#include <unistd.h>

#include <charconv>

#include "abilities/ability_components.h"
#include "match/match_components.h"
#include "menus/menu_components.h"
#include "online/online_components.h"
#include "platform/anim/anim_components.h"
#include "platform/anim/controller_graph.h"
#include "platform/audio/audio_components.h"
#include "platform/backend/backend_connection.h"
#include "platform/backend/backend_service.h"
#include "platform/backend/relay_session_component.h"
#include "platform/core/camera.h"
#include "platform/nav/nav_components.h"
#include "platform/nav/nav_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_components.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/ui_components.h"
#include "tutorial/tutorial_components.h"
#include "units/unit_components.h"

namespace kw {

// Builds and tears down the runtime around one engine, with helpers that find its content folder,
// back-end address and tap positions. The constructor adds the systems and registers the component
// types before it loads content, which may name those types. The back-end service only borrows its
// client: connectBackend makes one the runtime owns, useBackend passes in one owned elsewhere. The
// systems are owned here and lent to the engine, so each is removed from it before being
// destroyed.
void registerAllComponents(TypeRegistry& types) {
    registerCoreComponents(types);
    registerAnimComponents(types);
    registerUiComponents(types);
    registerPhysicsComponents(types);
    registerNavComponents(types);
    registerRenderComponents(types);
    registerAudioComponents(types);
    registerMatchComponents(types);
    registerUnitComponents(types);
    registerAbilityComponents(types);
    registerMenuComponents(types);
    registerBackendComponents(types);
    registerOnlineComponents(types);
    registerTutorialComponents(types);
}

namespace {

// Reads the program's own path from Linux's /proc; where that link cannot be read the result is
// empty, which makes defaultContentDir skip its search.
std::filesystem::path programDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

SettingsStore openSettings(const RuntimeOptions& options) {
    if (options.settingsMedium)
        return SettingsStore(options.settingsMedium());
    return SettingsStore(options.settingsFile.empty() ? SettingsStore::defaultPath()
                                                      : options.settingsFile);
}

}  // namespace

// Climbs from the program's folder towards the root, which itself is not tried. A program in
// /src/build/app tests /src/build/app, /src/build and /src; looking for scenes.json keeps an
// unrelated folder named content from matching.
std::filesystem::path GameRuntime::defaultContentDir() {
    for (auto dir = programDir(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "content" / "scenes" / "scenes.json"))
            return dir / "content";
    }
    return "content";
}

GameRuntime::GameRuntime(RuntimeOptions options) : settings_(openSettings(options)) {
    EngineConfig config;
    config.contentDir =
        options.contentDir.empty() ? defaultContentDir() : std::move(options.contentDir);
    config.seed = options.seed;
    engine_ = std::make_unique<Engine>(config);
    engine_->setSettings(&settings_);
    router_ = std::make_unique<PointerRouter>(*engine_, engine_->input());
    engine_->addSystem(*router_);
    physics_ = std::make_unique<PhysicsWorld>(*engine_);
    engine_->addSystem(*physics_);
    nav_ = std::make_unique<NavWorld>(*engine_);
    engine_->addSystem(*nav_);
    backendService_ = std::make_unique<BackendService>(options.backend);
    engine_->addSystem(*backendService_);
    registerAllComponents(engine_->types());
    if (options.extraTypes)
        options.extraTypes(engine_->types());
    engine_->loadContent();
    // Controller files are otherwise read when an animator first needs one; a bad one should
    // stop the game at start, with its name, not in the middle of a match.
    checkControllerFiles(engine_->config().contentDir);
}

GameRuntime::~GameRuntime() {
    // The systems leave the engine first; the objects then go without running game code.
    engine_->removeSystem(*router_);
    engine_->removeSystem(*physics_);
    engine_->removeSystem(*nav_);
    engine_->removeSystem(*backendService_);
    paceToWallClock(false);
    router_.reset();
    physics_.reset();
    nav_.reset();
    // backendService_ is not reset beforehand: it and connection_ last until the members are
    // destroyed, after the engine has gone.
    engine_.reset();
}

BackendClient* GameRuntime::backend() const {
    return backendService_->client();
}

// Leaves connection_ untouched, so a client made by connectBackend stays alive until the next
// connectBackend or the destructor, even when the service no longer uses it.
void GameRuntime::useBackend(BackendClient* client) {
    backendService_->setClient(client);
}

void GameRuntime::connectBackend(const BackendAddress& address) {
    auto connection = std::make_unique<BackendConnection>(address.host, address.port);
    connection->start();
    useBackend(connection.get());
    // The old client, if any, goes only after the service has let go of it.
    connection_ = std::move(connection);
}

// Repeating the current setting does nothing, so at most one pacer is attached.
void GameRuntime::paceToWallClock(bool on) {
    if (on && !pacer_) {
        pacer_ = std::make_unique<RealTimePacer>();
        engine_->addSystem(*pacer_);
    } else if (!on && pacer_) {
        engine_->removeSystem(*pacer_);
        pacer_.reset();
    }
}

BackendAddress BackendAddress::fromSettings(const SettingsStore& settings) {
    BackendAddress address;
    if (settings.hasKey("ServerHost") && !settings.getString("ServerHost").empty())
        address.host = settings.getString("ServerHost");
    // A port outside 1 to 65535 is ignored and the default stays: 70000 gives 7350, where parse
    // would refuse the whole address.
    if (settings.hasKey("ServerPort")) {
        const int port = settings.getInt("ServerPort");
        if (port > 0 && port <= 65535)
            address.port = static_cast<uint16_t>(port);
    }
    return address;
}

std::optional<BackendAddress> BackendAddress::parse(std::string_view text) {
    BackendAddress address;
    // With no colon, npos makes the substr below take the whole text as the host; with several,
    // the last one starts the port.
    const size_t colon = text.rfind(':');
    address.host = std::string(text.substr(0, colon));
    if (address.host.empty())
        return std::nullopt;
    if (colon == std::string_view::npos)
        return address;
    std::string_view port = text.substr(colon + 1);
    unsigned value = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The end check refuses trailing characters: in "host:80x" the number stops at x. An empty
    // port fails in from_chars, and 0 or 65536 fails the range check.
    if (error != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
        return std::nullopt;
    address.port = static_cast<uint16_t>(value);
    return address;
}

// Tries the object as a widget first, which needs no camera; otherwise projects its world position
// through the main camera.
std::optional<glm::vec2> GameRuntime::screenPointOf(GameObject& object) const {
    if (std::optional<glm::vec2> widget = PointerRouter::widgetCenter(object))
        return widget;
    Camera* camera = Camera::main(*engine_);
    if (!camera)
        return std::nullopt;
    glm::vec3 p = camera->worldToScreenPoint(object.transform().position());
    // Depth at or below zero puts the point level with the camera or behind it.
    if (p.z <= 0)
        return std::nullopt;
    return glm::vec2(p.x, p.y);
}

}  // namespace kw
