// Base of every behaviour: lifecycle hooks, the enabled flag and the component's timed routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace kw {

class Collider;
class ComponentType;
class Engine;
class GameObject;
class Transform;

// Lifecycle, in order: awake (once, when the object first becomes active in the hierarchy),
// onEnable, start (once, before the first update, after every awake of the same load or
// copy), update and lateUpdate every frame while active and enabled, onDisable, onDestroy.
// Routines keep running while the component is disabled, and stop when its object is
// deactivated or destroyed.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool hasStarted() const { return started_; }

    const ComponentType* type() const { return type_; }
    std::string_view typeName() const;

    // Starts a routine at once (it runs to its first wait before this returns).
    RoutineHandle startRoutine(Routine routine);
    // Same, under a name that stopRoutine(name) can stop.
    RoutineHandle startRoutine(std::string_view name, Routine routine);
    // Starts the routine that this component's type registered under `name`; empty if none.
    RoutineHandle startRoutine(std::string_view name);
    void stopRoutine(std::string_view name);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    int runningRoutines() const;

    // Hooks called by the engine.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}

protected:
    // Shorthands for the clocks, as every behaviour reads them.
    float deltaTime() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class ComponentType;
    friend class Scheduler;
    friend class ContentLoader;

    GameObject* owner_ = nullptr;
    mutable const ComponentType* type_ = nullptr;  // looked up on first use
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;   // onEnable ran and onDisable has not
    bool pendingDestroy_ = false;  // destruction requested
    bool destroyed_ = false;       // onDestroy has run
    size_t liveSlot_ = SIZE_MAX;   // place in the engine's update list
};

}  // namespace kw
