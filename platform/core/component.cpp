// Component lifecycle flags and the per-component routine operations.
#include "platform/core/component.h"

#include "platform/core/engine.h"

namespace kw {

// Reaches the transform and engine through owner_ and hands routines to the engine's scheduler
// with this component as their owner. Only the methods that test owner_ first can run without one.
// Starting a routine gives an empty handle while the object is inactive or destruction is pending,
// but enabled_ is not consulted.
Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}

Engine& Component::engine() const {
    return owner_->engine();
}

std::string_view Component::typeName() const {
    const ComponentType* t = engine().typeOf(*this);
    return t ? std::string_view(t->name) : std::string_view("Component");
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !pendingDestroy_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // The new flag is kept, but no hook runs while the object is inactive.
    if (!owner_ || !owner_->activeInHierarchy() || pendingDestroy_)
        return;
    if (enabled) {
        engine().activateComponent(*this);
    } else if (enabledCalled_) {
        // onDisable is paired with an earlier onEnable. The flag is cleared first, so code called
        // from the hook already sees the pair as closed.
        enabledCalled_ = false;
        onDisable();
    }
}

float Component::deltaTime() const {
    return engine().clock().deltaTime;
}

RoutineHandle Component::startRoutine(Routine routine) {
    return startRoutine({}, std::move(routine));
}

RoutineHandle Component::startRoutine(std::string_view name, Routine routine) {
    // A component whose object is inactive cannot run routines.
    if (!owner_ || !owner_->activeInHierarchy() || pendingDestroy_)
        return {};
    return engine().scheduler().start(*this, std::string(name), std::move(routine));
}

RoutineHandle Component::startRoutine(std::string_view name) {
    const ComponentType* t = engine().typeOf(*this);
    const RoutineInfo* r = t ? t->routine(name) : nullptr;
    if (!r)
        return {};
    // The activity check is in the overload called here, so the routine object is made even if it
    // is then refused.
    return startRoutine(name, r->make(*this));
}

void Component::stopRoutine(std::string_view name) {
    engine().scheduler().stopNamed(*this, name);
}

void Component::stopRoutine(RoutineHandle handle) {
    engine().scheduler().stop(handle);
}

void Component::stopAllRoutines() {
    engine().scheduler().stopAll(*this);
}

int Component::runningRoutines() const {
    return static_cast<int>(engine().scheduler().countOwned(*this));
}

}  // namespace kw
