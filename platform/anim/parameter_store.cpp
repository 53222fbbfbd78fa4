// Parameter declarations, writes and reads, with one warning per unknown name.
#include "platform/anim/parameter_store.h"

#include "platform/core/log.h"

namespace kw {

// Holds named animation parameters, each a kind and a value stored as a double. Setters go through
// writable and typed getters through readable, which look the name up and check its kind. On a
// mismatch these log a warning and return null, so the write is dropped or the read gives 0 or
// false. Parameters must be declared before use.
std::string_view animParamKindName(AnimParamKind kind) {
    switch (kind) {
        case AnimParamKind::Bool:
            return "bool";
        case AnimParamKind::Int:
            return "int";
        case AnimParamKind::Float:
            return "float";
        case AnimParamKind::Trigger:
            return "trigger";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// Bool and trigger values are reduced to 0 or 1, so an initial 2.5 is stored as 1. Declaring a
// known name again replaces its kind and value in place, keeping its position.
void AnimParameterStore::declare(std::string name, AnimParamKind kind, double initial) {
    if (kind == AnimParamKind::Bool || kind == AnimParamKind::Trigger)
        initial = initial != 0 ? 1 : 0;
    for (Param& p : params_)
        if (p.name == name) {
            p.kind = kind;
            p.value = initial;
            return;
        }
    params_.push_back({std::move(name), kind, initial});
}

// Forgetting the warnings too lets a name that is still wrong after new declarations be reported
// again.
void AnimParameterStore::clear() {
    params_.clear();
    warned_.clear();
}

int AnimParameterStore::index(std::string_view name) const {
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Keyed by name alone: after one warning, a different problem with the same name stays silent
// until clear().
void AnimParameterStore::warnOnce(std::string_view name, std::string_view problem) const {
    if (warned_.find(name) != warned_.end())
        return;
    warned_.emplace(name);
    if (owner_.empty())
        log::warning("animation parameter '{}': {}", name, problem);
    else
        log::warning("{}: animation parameter '{}': {}", owner_, name, problem);
}

// The pointer leads into params_, so use it before the next declare() or clear().
AnimParameterStore::Param* AnimParameterStore::writable(std::string_view name, AnimParamKind kind,
                                                        std::string_view action) {
    int i = index(name);
    if (i < 0) {
        warnOnce(name, fmt::format("not declared; {} ignored", action));
        return nullptr;
    }
    Param& p = params_[static_cast<size_t>(i)];
    // The kind must match exactly: setBool on a trigger is refused, although getBool can read one.
    if (p.kind != kind) {
        warnOnce(name, fmt::format("is a {}; {} ignored", animParamKindName(p.kind), action));
        return nullptr;
    }
    return &p;
}

const AnimParameterStore::Param* AnimParameterStore::readable(std::string_view name,
                                                              AnimParamKind kind) const {
    return readable(name, kind, kind);
}

const AnimParameterStore::Param* AnimParameterStore::readable(std::string_view name,
                                                              AnimParamKind a,
                                                              AnimParamKind b) const {
    int i = index(name);
    if (i < 0) {
        warnOnce(name, "not declared; reads as 0");
        return nullptr;
    }
    const Param& p = params_[static_cast<size_t>(i)];
    if (p.kind != a && p.kind != b) {
        warnOnce(name, fmt::format("is a {}; reads as 0", animParamKindName(p.kind)));
        return nullptr;
    }
    return &p;
}

void AnimParameterStore::setBool(std::string_view name, bool value) {
    if (Param* p = writable(name, AnimParamKind::Bool, "setting a bool"))
        p->value = value ? 1 : 0;
}

// A double holds any 32-bit int exactly, so getInteger returns the value unchanged.
void AnimParameterStore::setInteger(std::string_view name, int value) {
    if (Param* p = writable(name, AnimParamKind::Int, "setting an int"))
        p->value = value;
}

void AnimParameterStore::setFloat(std::string_view name, float value) {
    if (Param* p = writable(name, AnimParamKind::Float, "setting a float"))
        p->value = value;
}

// Sets a flag, not a count: two calls before a reset equal one.
void AnimParameterStore::setTrigger(std::string_view name) {
    if (Param* p = writable(name, AnimParamKind::Trigger, "setting a trigger"))
        p->value = 1;
}

void AnimParameterStore::resetTrigger(std::string_view name) {
    if (Param* p = writable(name, AnimParamKind::Trigger, "resetting a trigger"))
        p->value = 0;
}

// Changes triggers alone and needs no lookup, so it never warns.
void AnimParameterStore::resetAllTriggers() {
    for (Param& p : params_)
        if (p.kind == AnimParamKind::Trigger)
            p.value = 0;
}

// Also reads triggers, and reading does not consume them.
bool AnimParameterStore::getBool(std::string_view name) const {
    const Param* p = readable(name, AnimParamKind::Bool, AnimParamKind::Trigger);
    return p && p->value != 0;
}

int AnimParameterStore::getInteger(std::string_view name) const {
    const Param* p = readable(name, AnimParamKind::Int);
    return p ? static_cast<int>(p->value) : 0;
}

float AnimParameterStore::getFloat(std::string_view name) const {
    const Param* p = readable(name, AnimParamKind::Float);
    return p ? static_cast<float>(p->value) : 0.0f;
}

// Stricter than getBool: asking about a bool warns and returns false.
bool AnimParameterStore::isTriggerSet(std::string_view name) const {
    const Param* p = readable(name, AnimParamKind::Trigger);
    return p && p->value != 0;
}

}  // namespace kw
