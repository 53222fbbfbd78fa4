// The engine facade: owns the objects, scenes, templates, clocks, random numbers and routines,
// and runs frames in a fixed, documented order.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/component_type.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/input/input_state.h"

namespace kw {

class Engine;
class SettingsStore;

// A subsystem with a place in the frame (physics, navigation, user interface, input).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void onInput(Engine&) {}       // input and interface events, first in the frame
    virtual void onNavigation(Engine&) {}  // after late update
    virtual void onTriggers(Engine&) {}    // after navigation
    virtual void onSceneActivated(Engine&, Scene&) {}
    virtual void onObjectDestroyed(GameObject&) {}
};

struct EngineConfig {
    std::filesystem::path contentDir;  // holds scenes/ and templates/
    uint64_t seed = 1;
};

// The frame, in order (step):
//   1. clocks advance: game time by dt × time scale (dt = 1/60 s), real time by dt
//   2. systems' input phase (pointer and interface events)
//   3. pending scene loads: background building, then activation
//   4. start of every component that has not started (after the awake of its load or copy)
//   5. update of every active and enabled component, in creation order
//   6. routines due: next-frame waits, due game-time and real-time waits, true conditions
//   7. late update
//   8. systems' navigation phase, then trigger phase
//   9. end-of-frame routines
//  10. destruction: objects and components destroyed this frame, and delayed ones now due
//  11. the input's one-frame edges are cleared
// Rendering, if any, follows step() and reads the scene.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    // Reads the scene list and every template from the content folder; register the
    // component classes first. Throws ContentError naming the bad file, object and field.
    void loadContent();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    TypeRegistry& types() { return types_; }
    const TypeRegistry& types() const { return types_; }
    Scheduler& scheduler() { return scheduler_; }
    const Clock& clock() const { return clock_; }
    Clock& clock() { return clock_; }
    Random& random() { return random_; }
    const EngineConfig& config() const { return config_; }

    // What the player pressed. Events fed between two frames are seen by the next frame; the
    // one-frame edges are cleared when that frame ends.
    InputState& input() { return input_; }
    const InputState& input() const { return input_; }

    // The settings store, owned by whoever runs the engine (the game, the console, a test).
    SettingsStore& settings() const;
    void setSettings(SettingsStore* store) { settings_ = store; }
    bool hasSettings() const { return settings_ != nullptr; }

    // The screen's size in pixels; the reference canvas until a window says otherwise.
    glm::vec2 screenSize() const { return screenSize_; }
    void setScreenSize(glm::vec2 size) { screenSize_ = size; }

    void addSystem(EngineSystem& system) { systems_.push_back(&system); }
    void removeSystem(EngineSystem& system);
    template <class S>
    S* system() const {
        for (EngineSystem* s : systems_)
            if (auto* t = dynamic_cast<S*>(s))
                return t;
        return nullptr;
    }

    // Objects. New objects go to the active scene (or their parent's scene) and wake at once
    // if active. Copies take the original's name, copy every field of every component, and
    // point references inside the copied tree at the copies.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject& instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                            GameObject* parent = nullptr);
    // Destruction happens in the frame's destruction phase, or once `delay` game seconds
    // have passed; until then the object still exists.
    void destroy(GameObject& object, double delay = 0);
    void destroy(Component& component, double delay = 0);
    void dontDestroyOnLoad(GameObject& object);

    // Finding. `find` and the tag searches see active objects only, in hierarchy order
    // (scene roots in order, depth first; then the persistent objects). A name with '/' is a
    // path: "/Root/Child" from a root, "Parent/Child" below any object named Parent.
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // Like find, but sees inactive objects too (tools and the console).
    GameObject* findAny(std::string_view nameOrPath) const;
    template <class T>
    T* findObjectOfType() const {
        for (GameObject* root : liveRoots())
            if (T* t = root->getComponentInChildren<T>())
                return t;
        return nullptr;
    }
    std::vector<GameObject*> liveRoots() const;

    // Templates, loaded from contentDir/templates at construction.
    GameObject* findTemplate(std::string_view name) const;
    const Scene& templates() const { return *templates_; }
    // Adds (or replaces) a template built in code or read from JSON; throws ContentError.
    GameObject& addTemplate(const Json& object, const std::string& origin = "<code>");

    // Scenes. The list comes from contentDir/scenes/scenes.json; index 0 opens the game.
    const std::vector<std::string>& sceneList() const { return sceneList_; }
    void setSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }
    // Replaces the scene at the next frame's load phase.
    std::shared_ptr<SceneLoad> loadScene(std::string_view name);
    std::shared_ptr<SceneLoad> loadScene(int index);
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoad> loadSceneAsync(int index);
    // Builds a scene from a document now and makes it the active one (tests, tools).
    void loadSceneFromJson(const Json& document, const std::string& name, int buildIndex = -1);
    Scene& activeScene() { return *active_; }
    const Scene& activeScene() const { return *active_; }
    Scene& persistentScene() { return *persistent_; }

    // Frames.
    void step(int frames = 1);
    // Runs whole frames until `seconds` of game time have passed (real time if paused).
    void advance(double seconds);

    // Object bookkeeping, used by GameObject and Component.
    const ComponentType* typeOf(const Component& c) const;
    size_t objectCount() const { return objects_.size(); }
    size_t componentCount() const { return live_.size() - liveHoles_; }

private:
    friend class GameObject;
    friend class Component;
    friend class ContentLoader;

    struct Delayed {
        double at;
        uint64_t seq;
        ObjectId target;
        bool isComponent;
    };

    void registerObject(GameObject& object, std::unique_ptr<GameObject> owned);
    void trackComponent(Component& c);
    void onActivated(GameObject& root);
    void onDeactivated(GameObject& root);
    void queueStart(Component& c);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    GameObject& cloneTree(const GameObject& original, Scene& scene, GameObject* parent);
    void destroyNow(GameObject& object);
    void destroyComponentNow(Component& component);
    void runLoads();
    void runDestruction();
    void freeDestroyed();
    void untrack(Component& c);
    void activateStaged(std::unique_ptr<Scene> staged);
    std::shared_ptr<SceneLoad> requestLoad(std::string_view name, int index, bool async);
    void nameChanged(GameObject& o, const std::string& before);
    void tagChanged(GameObject& o, const std::string& before);
    GameObject* firstInOrder(const std::vector<GameObject*>& candidates, bool activeOnly) const;
    GameObject* findByPath(std::string_view nameOrPath, bool activeOnly) const;

    EngineConfig config_;
    TypeRegistry types_;
    Scheduler scheduler_;
    Clock clock_;
    Random random_;
    InputState input_;
    SettingsStore* settings_ = nullptr;
    glm::vec2 screenSize_{1920.0f, 1080.0f};
    std::vector<EngineSystem*> systems_;

    // Objects are swap-removed (each knows its index); components keep creation order, so a
    // destroyed one leaves a hole that is squeezed out once holes are a quarter of the list.
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> live_;  // every running component, in creation order
    size_t liveHoles_ = 0;
    std::vector<GameObject*> trimOwners_;  // objects that lost a component this frame
    std::vector<Component*> startQueue_;
    std::vector<ObjectId> destroyQueue_;  // objects and components to destroy this frame
    std::vector<Delayed> delayed_;
    uint64_t delayedSeq_ = 0;
    // Objects by name and by tag; each object keeps its place in its two lists.
    struct Index {
        size_t GameObject::*slot;
        std::unordered_map<std::string, std::vector<GameObject*>> lists;
        void add(const std::string& key, GameObject* o);
        void remove(const std::string& key, GameObject* o);
        const std::vector<GameObject*>* find(const std::string& key) const;
    };
    Index byName_{&GameObject::nameSlot_, {}};
    Index byTag_{&GameObject::tagSlot_, {}};

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> templates_;
    std::vector<std::string> sceneList_;
    std::vector<std::shared_ptr<SceneLoad>> loads_;
    bool inDestruction_ = false;
};

}  // namespace kw
