// The Animator's transitions, state entry and property interpolation.
#include "platform/anim/animator.h"

#include <algorithm>

#include "platform/anim/animatable_property.h"
#include "platform/core/content_loader.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace kw {

namespace {

// Frame steps are float seconds that do not sum exactly to a state's duration.
constexpr double kTimeSlack = 1e-6;

// Used when numbers are written through the field table: floats and float vectors name no objects,
// so null is a sufficient answer.
struct NoRefs final : RefResolver {
    GameObject* resolve(std::string_view) const override { return nullptr; }
};

}  // namespace

// Null gives an empty controller. A string is only stored, and bind loads that file later; an
// object is parsed at once, so a broken inline graph fails while the field is being read.
AnimControllerRef FieldTraits<AnimControllerRef>::fromJson(const Json& j, const RefResolver&) {
    AnimControllerRef out;
    if (j.is_null())
        return out;
    if (j.is_string()) {
        if (j.get_ref<const std::string&>().empty())
            detail::fail(j, "a controller document or the name of a controller file");
        out.source = j;
        return out;
    }
    if (!j.is_object())
        detail::fail(j, "a controller document or the name of a controller file");
    try {
        out.graph = AnimGraph::parse(j);
    } catch (const AnimGraphError& e) {
        throw FieldError(e.what());
    }
    out.source = j;
    return out;
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("useRealTime", &Animator::useRealTime)
        .operation("SetBool", &Animator::SetBool)
        .operation("SetInteger", &Animator::SetInteger)
        .operation("SetFloat", &Animator::SetFloat)
        .operation("SetTrigger", &Animator::SetTrigger)
        .operation("ResetTrigger", &Animator::ResetTrigger)
        .operation("GetBool", &Animator::GetBool)
        .operation("GetInteger", &Animator::GetInteger)
        .operation("GetFloat", &Animator::GetFloat)
        .operation("Restart", &Animator::Restart)
        .operation("GetState", &Animator::GetState);
}

// Problems are compared by their full text, so a looping state with a missing child logs it once,
// while a different state or child still gets its own line.
void Animator::warnOnce(const std::string& problem) {
    if (std::find(warned_.begin(), warned_.end(), problem) != warned_.end())
        return;
    warned_.push_back(problem);
    log::warning("{}: Animator: {}", gameObject().path(), problem);
}

// The public calls go through here first, so they work even before awake. It loads a controller
// given by file name when first needed, and starts over when the controller field holds a
// different graph from the one running. False means there is no graph to play.
bool Animator::bind() {
    if (!controller.graph && controller.source.is_string()) {
        const std::string& name = controller.source.get_ref<const std::string&>();
        // A name that failed is remembered, otherwise update would reopen the file and log the
        // error each frame. Changing the name allows a new attempt.
        if (name != failedSource_) {
            try {
                controller.graph = loadControllerFile(engine().config().contentDir, name);
            } catch (const ContentError& e) {
                failedSource_ = name;
                log::error("{}: Animator.controller: {}", gameObject().path(), e.what());
            }
        }
    }
    if (controller.graph != graph_)
        setGraph(controller.graph);
    return graph_ != nullptr;
}

void Animator::setGraph(std::shared_ptr<const AnimGraph> graph) {
    // Written back to the field so that the next bind sees both pointers equal and does not
    // replace the graph again.
    controller.graph = graph;
    graph_ = std::move(graph);
    params_.clear();
    params_.setOwnerLabel(gameObject().path());
    // Bindings point at tracks inside the previous graph, so they must not outlive the switch.
    bindings_.clear();
    state_ = -1;
    stateTime_ = 0;
    finished_ = true;
    if (!graph_)
        return;
    // Parameters start from the graph's initial values; anything set under the previous graph is
    // gone.
    for (const AnimGraph::ParamDecl& p : graph_->parameters)
        params_.declare(p.name, p.kind, p.initial);
    if (graph_->defaultState >= 0)
        enter(graph_->defaultState);
}

void Animator::awake() {
    bind();
}

// Replays the default state from its beginning. Parameters and pending triggers keep their values.
void Animator::restart() {
    if (bind() && graph_->defaultState >= 0)
        enter(graph_->defaultState);
}

// ---- parameters --------------------------------------------------------------------------

void Animator::setBool(std::string_view name, bool value) {
    // Binding has to come first: setGraph clears the parameters, so a value stored before it would
    // be lost.
    bind();
    params_.setBool(name, value);
}
void Animator::setInteger(std::string_view name, int value) {
    bind();
    params_.setInteger(name, value);
}
void Animator::setFloat(std::string_view name, float value) {
    bind();
    params_.setFloat(name, value);
}
void Animator::setTrigger(std::string_view name) {
    bind();
    params_.setTrigger(name);
}
void Animator::resetTrigger(std::string_view name) {
    bind();
    params_.resetTrigger(name);
}
bool Animator::getBool(std::string_view name) {
    bind();
    return params_.getBool(name);
}
int Animator::getInteger(std::string_view name) {
    bind();
    return params_.getInteger(name);
}
float Animator::getFloat(std::string_view name) {
    bind();
    return params_.getFloat(name);
}
bool Animator::isTriggerSet(std::string_view name) {
    bind();
    return params_.isTriggerSet(name);
}

const std::string& Animator::currentStateName() {
    // The method returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    if (!bind() || state_ < 0)
        return none;
    return graph_->states[static_cast<size_t>(state_)].name;
}

float Animator::normalizedTime() {
    if (!bind() || state_ < 0)
        return 0;
    double duration = graph_->states[static_cast<size_t>(state_)].duration;
    // Not clamped, because time runs on after the state ends: 3 seconds into a 2 second state
    // gives 1.5. A state without duration counts as complete.
    return duration > 0 ? static_cast<float>(stateTime_ / duration) : 1.0f;
}

// ---- the frame ---------------------------------------------------------------------------

void Animator::update() {
    if (!bind() || state_ < 0)
        return;
    // Transitions are judged on the time reached by the previous frame. The step below then goes
    // to whichever state is current, so a state entered here already advances in this frame.
    evaluateTransitions();
    const Clock& clock = engine().clock();
    // Counted even after the state has finished, since an exit time above 1 can only be met by
    // time past the end.
    stateTime_ += useRealTime ? clock.unscaledDeltaTime : clock.deltaTime;
    if (finished_)
        return;
    const AnimGraph::State& s = graph_->states[static_cast<size_t>(state_)];
    bool done = stateTime_ + kTimeSlack >= s.duration;
    // The division is sound because enter marks states without duration as finished, and those
    // have returned above. With smooth easing, 0.5 seconds of 2 gives u = 0.25 and eased = 0.0625
    // * 2.5 = 0.15625.
    float u = done ? 1.0f : static_cast<float>(stateTime_ / s.duration);
    float eased = s.ease == AnimGraph::Ease::Smooth ? u * u * (3 - 2 * u) : u;
    apply(done, eased);
    // Set after the final apply, so the targets are written once more and then left alone; other
    // code can change those properties until a state is entered again.
    finished_ = done;
}

// All conditions must hold, and an empty list holds at once. Equals and NotEquals compare exactly,
// without tolerance.
bool Animator::conditionsHold(const AnimGraph::Transition& t) const {
    for (const AnimGraph::Condition& c : t.conditions) {
        double v = params_.value(c.param);
        bool ok = false;
        switch (c.op) {
            case AnimGraph::Condition::Op::Trigger:
                ok = v != 0;
                break;
            case AnimGraph::Condition::Op::Equals:
                ok = v == c.value;
                break;
            case AnimGraph::Condition::Op::NotEquals:
                ok = v != c.value;
                break;
            case AnimGraph::Condition::Op::Greater:
                ok = v > c.value;
                break;
            case AnimGraph::Condition::Op::Less:
                ok = v < c.value;
                break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Called only after all conditions have held, so a trigger waits while another condition of its
// transition still fails.
void Animator::consumeTriggers(const AnimGraph::Transition& t) {
    for (const AnimGraph::Condition& c : t.conditions)
        if (c.op == AnimGraph::Condition::Op::Trigger)
            params_.clearTrigger(c.param);
}

void Animator::evaluateTransitions() {
    double duration = graph_->states[static_cast<size_t>(state_)].duration;
    // Graph order is priority: the first transition that passes is taken and ends the search, so
    // at most one is taken per frame.
    for (const AnimGraph::Transition& t : graph_->transitions) {
        // A negative source means the transition may start from any state.
        if (t.from >= 0 && t.from != state_)
            continue;
        // An exit time of 0.75 in a 2 second state is met at 1.5 seconds. Without a duration there
        // is no share to measure, so the finished flag decides.
        if (t.exitTime) {
            // The exit time is met once the state has run that share of its duration.
            if (duration > 0 ? stateTime_ + kTimeSlack < *t.exitTime * duration : !finished_)
                continue;
        }
        if (!conditionsHold(t))
            continue;
        // Consumed before the check below, so a trigger asking for the state already playing is
        // used up instead of firing later from another state.
        consumeTriggers(t);
        if (t.from < 0 && t.to == state_ && !t.self)
            continue;
        enter(t.to);
        return;
    }
}

// Makes the state current and resolves its tracks to live objects and fields, noting where each
// one starts. A track whose child or field is missing is skipped with a warning, and the others
// still play.
void Animator::enter(int state) {
    state_ = state;
    stateTime_ = 0;
    // The old state's values are not restored; whatever it had reached stays on the objects.
    bindings_.clear();
    const AnimGraph::State& s = graph_->states[static_cast<size_t>(state)];
    for (const AnimGraph::Track& track : s.tracks) {
        Binding b;
        b.track = &track;
        GameObject* object = &gameObject();
        if (!track.childPath.empty()) {
            object = gameObject().findChild(track.childPath);
            if (!object) {
                warnOnce(fmt::format("state '{}': no child '{}'", s.name, track.childPath));
                continue;
            }
        }
        b.object = object;
        if (track.target == AnimGraph::Target::Field) {
            Component* c = object->getComponent(track.property->typeName);
            const ComponentType* type =
                c ? engine().types().find(track.property->typeName) : nullptr;
            const FieldInfo* field = type ? type->field(track.property->fieldName) : nullptr;
            if (!field) {
                warnOnce(fmt::format("state '{}': '{}' has no {}", s.name, object->path(),
                                     track.property->typeName));
                continue;
            }
            b.component = c;
            b.type = type;
            b.field = field;
        }
        if (track.target == AnimGraph::Target::Rotation) {
            b.startRotation =
                track.fromRotation ? *track.fromRotation : object->transform().localRotation();
            if (track.fromRotation)
                object->transform().setLocalRotation(b.startRotation);
        } else {
            // Without an explicit start the current value is used, so a state that interrupts
            // another continues from where the property stands. An explicit start is written at
            // once, before any interpolation.
            b.start = track.from ? *track.from : read(b);
            if (track.from)
                write(b, b.start);
        }
        // Objects are switched on at entry but switched off only when the state finishes, so they
        // are active while their other tracks play.
        if (track.target == AnimGraph::Target::Active && track.to[0] != 0)
            object->setActive(true);
        bindings_.push_back(b);
    }
    finished_ = false;
    // A state without duration lands on its targets as it is entered.
    if (s.duration <= 0) {
        apply(true, 1);
        finished_ = true;
    }
}

void Animator::apply(bool finished, float eased) {
    for (const Binding& b : bindings_) {
        // Bindings are made on entry and the object may have gone since; only its own track is
        // dropped.
        if (!b.object)
            continue;
        const AnimGraph::Track& t = *b.track;
        Transform& tr = b.object->transform();
        switch (t.target) {
            case AnimGraph::Target::Rotation:
                // Slerp turns along the shorter arc, so going from 350 to 10 degrees about one
                // axis covers 20 degrees, not 340.
                tr.setLocalRotation(finished ? t.toRotation
                                             : glm::slerp(b.startRotation, t.toRotation, eased));
                break;
            case AnimGraph::Target::Active:
                if (finished && t.to[0] == 0)
                    b.object->setActive(false);
                break;
            default: {
                if (t.target == AnimGraph::Target::Field && !b.component)
                    break;
                // Starts as the target, so a finished track lands on it exactly, without rounding
                // from the interpolation. Otherwise a track from 2 to 10 at eased 0.25 writes 2 +
                // 8 * 0.25 = 4.
                std::array<float, 4> v = t.to;
                if (!finished)
                    for (int i = 0; i < t.arity; ++i)
                        v[static_cast<size_t>(i)] =
                            b.start[static_cast<size_t>(i)] +
                            (t.to[static_cast<size_t>(i)] - b.start[static_cast<size_t>(i)]) *
                                eased;
                write(b, v);
                break;
            }
        }
    }
}

// Packs the current value into four floats, leaving unused slots at zero, so that apply can
// interpolate different targets with the same loop.
std::array<float, 4> Animator::read(const Binding& b) const {
    std::array<float, 4> v{};
    const Transform& tr = b.object->transform();
    switch (b.track->target) {
        case AnimGraph::Target::Position: {
            glm::vec3 p = tr.localPosition();
            v = {p.x, p.y, p.z, 0};
            break;
        }
        case AnimGraph::Target::Scale: {
            glm::vec3 s = tr.localScale();
            v = {s.x, s.y, s.z, 0};
            break;
        }
        case AnimGraph::Target::Active:
            v[0] = b.object->activeSelf() ? 1.0f : 0.0f;
            break;
        case AnimGraph::Target::Field: {
            if (b.track->property->read) {
                b.track->property->read(*b.component, v.data());
                break;
            }
            Json j = b.type->get(*b.component, *b.field);
            if (j.is_number()) {
                v[0] = j.get<float>();
            } else if (j.is_array()) {
                // Stops at the four slots available; an element that is not a number leaves its
                // slot at zero.
                for (size_t i = 0; i < std::min<size_t>(j.size(), 4); ++i)
                    if (j[i].is_number())
                        v[i] = j[i].get<float>();
            }
            break;
        }
        // Rotations are quaternions that enter and apply handle themselves, so there is nothing to
        // pack.
        case AnimGraph::Target::Rotation:
            break;
    }
    return v;
}

void Animator::write(const Binding& b, const std::array<float, 4>& v) {
    Transform& tr = b.object->transform();
    switch (b.track->target) {
        case AnimGraph::Target::Position:
            tr.setLocalPosition({v[0], v[1], v[2]});
            break;
        case AnimGraph::Target::Scale:
            tr.setLocalScale({v[0], v[1], v[2]});
            break;
        case AnimGraph::Target::Active:
            // Reached only from enter, for a track with an explicit start; apply switches objects
            // itself.
            b.object->setActive(v[0] != 0);
            break;
        case AnimGraph::Target::Field: {
            // The component can disappear while its object remains, so it is checked separately.
            Component* c = b.component.get();
            if (!c)
                break;
            if (b.track->property->write) {
                b.track->property->write(*c, v.data());
                break;
            }
            Json j;
            // A single float is written as a bare number and a vector as an array, the same two
            // shapes that read accepts.
            if (b.track->arity == 1) {
                j = v[0];
            } else {
                j = Json::array();
                for (int i = 0; i < b.track->arity; ++i)
                    j.push_back(v[static_cast<size_t>(i)]);
            }
            static const NoRefs noRefs;
            b.type->set(*c, *b.field, j, noRefs);
            break;
        }
        case AnimGraph::Target::Rotation:
            break;
    }
}

}  // namespace kw
