// Named bool, int, float and trigger parameters that drive an animation controller.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

enum class AnimParamKind { Bool, Int, Float, Trigger };

std::string_view animParamKindName(AnimParamKind kind);  // "bool", "int", "float", "trigger"

// The parameters a controller declares, with their current values. Game code and the console
// set them by name; the controller's transitions read them by index.
//
// A name that is not declared, or is declared with another kind, is ignored when set and
// reads as false or 0; each such name is reported once per store, so a typo in a per-frame
// call does not flood the log. A trigger stays set until a transition consumes it or it is
// reset.
class AnimParameterStore {
public:
    // Adds a parameter; a second declaration of the same name replaces the first's kind and
    // value. Declarations keep their order, which is the order of `index`.
    void declare(std::string name, AnimParamKind kind, double initial = 0);
    void clear();

    // Where the warnings say the store lives, e.g. the owning object's path.
    void setOwnerLabel(std::string label) { owner_ = std::move(label); }

    void setBool(std::string_view name, bool value);
    void setInteger(std::string_view name, int value);
    void setFloat(std::string_view name, float value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    void resetAllTriggers();

    bool getBool(std::string_view name) const;  // also reads whether a trigger is set
    int getInteger(std::string_view name) const;
    float getFloat(std::string_view name) const;
    bool isTriggerSet(std::string_view name) const;
    bool has(std::string_view name) const { return index(name) >= 0; }

    // Access by position, for the controller's conditions.
    int index(std::string_view name) const;  // -1 when not declared
    size_t size() const { return params_.size(); }
    const std::string& name(int i) const { return params_[static_cast<size_t>(i)].name; }
    AnimParamKind kind(int i) const { return params_[static_cast<size_t>(i)].kind; }
    double value(int i) const { return params_[static_cast<size_t>(i)].value; }
    void clearTrigger(int i) { params_[static_cast<size_t>(i)].value = 0; }

private:
    struct Param {
        std::string name;
        AnimParamKind kind;
        double value;  // bools and triggers 0/1; ints and floats exactly as set
    };
    // The parameter of that name and kind, or null after warning once about the name.
    Param* writable(std::string_view name, AnimParamKind kind, std::string_view action);
    const Param* readable(std::string_view name, AnimParamKind kind) const;
    const Param* readable(std::string_view name, AnimParamKind a, AnimParamKind b) const;
    void warnOnce(std::string_view name, std::string_view problem) const;

    std::vector<Param> params_;
    std::string owner_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace kw
