// The Animator component: runs an animation controller's state graph on its object, driven by
// named parameters that game code and the console set.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/controller_graph.h"
#include "platform/anim/parameter_store.h"
#include "platform/core/component_type.h"

namespace kw {

// The `controller` field: a controller document written inline in scene data, or the name of
// a controller file, content/animation/<name>.json (see controller_graph.h for the format).
// An inline document is checked when the content is read, so a bad one fails the load with
// the object and field; a named file is read when the animator first needs it.
struct AnimControllerRef {
    Json source;                             // null, a document, or a file name
    std::shared_ptr<const AnimGraph> graph;  // the document's graph; a named file's once read
};

template <>
struct FieldTraits<AnimControllerRef> {
    static constexpr bool hasRefs = false;
    static constexpr const char* name = "controller";
    static Json toJson(const AnimControllerRef& v) { return v.source; }
    static AnimControllerRef fromJson(const Json& j, const RefResolver&);
    static void copy(const AnimControllerRef& s, AnimControllerRef& d, const CloneMap&) { d = s; }
};

// Each frame (in its update, so after the components created before it): the first
// transition, in the order written, whose conditions hold and whose exit time has come is
// taken, and the triggers it tested are consumed; then the current state's time advances and
// its properties move toward their targets. Entering a state records the current values as
// start values (or sets the state's "from" values) and the last step lands exactly on the
// targets; after that the state writes nothing, so a finished animation costs nothing and
// leaves the properties to other code.
//
// A transition from "*" is not taken into the state that is already current (unless it says
// "self": true); when its conditions hold it still consumes its triggers, as what they asked
// for is already the case. Turning an object on happens on entering a state, turning it off
// once the state's duration has run, so a fade-out is seen first.
//
// Time is game time unless `useRealTime` is set (menus that run while the game is paused).
// An animator keeps its state while disabled or inactive; restart() returns it to the default
// state. Copies of an object start their animators afresh in the default state.
class Animator : public Component {
public:
    AnimControllerRef controller;
    bool useRealTime = false;

    static void describe(TypeBuilder<Animator>& t);

    void setBool(std::string_view name, bool value);
    void setInteger(std::string_view name, int value);
    void setFloat(std::string_view name, float value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getBool(std::string_view name);
    int getInteger(std::string_view name);
    float getFloat(std::string_view name);
    bool isTriggerSet(std::string_view name);

    // Back to the default state from its beginning; parameters keep their values.
    void restart();

    // Replaces the graph from code (tools, tests); parameters are declared afresh.
    void setGraph(std::shared_ptr<const AnimGraph> graph);

    // Empty when the controller has no states.
    const std::string& currentStateName();
    bool isInState(std::string_view name) { return currentStateName() == name; }
    // Seconds in the current state divided by its duration; not clamped, so it passes 1 while
    // a state waits for a transition. A state without duration reads 1.
    float normalizedTime();
    double stateTime() const { return stateTime_; }
    const AnimGraph* graph() { return bind() ? graph_.get() : nullptr; }
    const AnimParameterStore& parameters() {
        bind();
        return params_;
    }

    void awake() override;
    void update() override;

private:
    struct Binding {
        const AnimGraph::Track* track = nullptr;
        Ref<GameObject> object;
        Ref<Component> component;  // for animatable fields
        const ComponentType* type = nullptr;
        const FieldInfo* field = nullptr;
        std::array<float, 4> start{};
        glm::quat startRotation{1, 0, 0, 0};
    };

    // Makes sure the graph of `controller` is the one running; false when there is none.
    bool bind();
    void enter(int state);
    void apply(bool finished, float eased);
    void evaluateTransitions();
    bool conditionsHold(const AnimGraph::Transition& t) const;
    void consumeTriggers(const AnimGraph::Transition& t);
    void warnOnce(const std::string& problem);
    std::array<float, 4> read(const Binding& b) const;
    void write(const Binding& b, const std::array<float, 4>& v);

    // Console operations, by the names the console uses.
    void SetBool(const std::string& name, bool value) { setBool(name, value); }
    void SetInteger(const std::string& name, int value) { setInteger(name, value); }
    void SetFloat(const std::string& name, float value) { setFloat(name, value); }
    void SetTrigger(const std::string& name) { setTrigger(name); }
    void ResetTrigger(const std::string& name) { resetTrigger(name); }
    bool GetBool(const std::string& name) { return getBool(name); }
    int GetInteger(const std::string& name) { return getInteger(name); }
    float GetFloat(const std::string& name) { return getFloat(name); }
    void Restart() { restart(); }
    std::string GetState() { return currentStateName(); }

    std::shared_ptr<const AnimGraph> graph_;
    std::string failedSource_;  // a controller file that could not be read, not retried
    AnimParameterStore params_;
    int state_ = -1;
    double stateTime_ = 0;
    bool finished_ = true;  // the current state has landed on its targets
    std::vector<Binding> bindings_;
    std::vector<std::string> warned_;
};

}  // namespace kw
