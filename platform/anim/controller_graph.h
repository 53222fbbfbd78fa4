// The state graph of an animation controller, read from JSON: parameters, states that move
// properties of their object toward targets, and the transitions between them.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/anim/parameter_store.h"

namespace kw {

struct AnimatableProperty;

// A controller document that does not fit the format; the message starts with the place in
// the document ("states[2].to.position: ...").
class AnimGraphError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A controller document:
//   { "parameters": { "Buildmode": "bool", "Wave": "int", "speed": {"type": "float",
//                     "default": 1}, "SwipeUp": "trigger" },
//     "default": "Hidden",                       (optional; the first state otherwise)
//     "states": [ { "name": "Hidden", "duration": 0.3, "ease": "smooth" | "linear",
//                   "from": { property: value },  (optional start values, set on entry)
//                   "to":   { property: value } } ],
//     "transitions": [ { "from": "Hidden" | "*", "to": "Shown",
//                        "when": [ condition ], "exitTime": 1, "self": false } ] }
// A property is "position", "rotation" (Euler degrees), "scale" (each the object's local
// value), "active", or a registered animatable field "Type.field"; a prefix "Child/Path:"
// applies it to a child of the animator's object. Conditions: {"trigger": "SwipeUp"},
// {"bool": "Buildmode", "equals": true}, {"int": "Wave", "equals" | "notEquals" | "greater" |
// "less": 3}, {"float": "speed", "greater" | "less": 0.5}.
// "exitTime" is in the source state's normalized time (1 = its duration has run).
struct AnimGraph {
    enum class Ease { Linear, Smooth };
    enum class Target { Position, Rotation, Scale, Active, Field };

    struct ParamDecl {
        std::string name;
        AnimParamKind kind;
        double initial = 0;
    };

    struct Track {
        std::string childPath;  // empty: the animator's own object
        Target target = Target::Position;
        const AnimatableProperty* property = nullptr;  // for Target::Field
        int arity = 3;
        std::array<float, 4> to{};
        std::optional<std::array<float, 4>> from;
        glm::quat toRotation{1, 0, 0, 0};
        std::optional<glm::quat> fromRotation;
    };

    struct State {
        std::string name;
        double duration = 0;  // seconds
        Ease ease = Ease::Smooth;
        std::vector<Track> tracks;
    };

    struct Condition {
        enum class Op { Trigger, Equals, NotEquals, Greater, Less };
        int param = -1;
        Op op = Op::Trigger;
        double value = 0;
    };

    struct Transition {
        int from = -1;  // -1: from any state
        int to = 0;
        std::vector<Condition> conditions;
        std::optional<double> exitTime;
        bool self = false;  // an any-state transition may re-enter its own target
    };

    std::vector<ParamDecl> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = -1;  // -1 only when there are no states

    int findState(std::string_view name) const;
    int findParam(std::string_view name) const;

    // Throws AnimGraphError.
    static std::shared_ptr<const AnimGraph> parse(const nlohmann::json& document);
};

// Controller files live at <content>/animation/<name>.json. Each file is read once per
// program and shared by every animator that names it; throws ContentError naming the file.
std::shared_ptr<const AnimGraph> loadControllerFile(const std::filesystem::path& contentDir,
                                                    std::string_view name);

// Reads every controller file under <content>/animation (a start-up or test check); throws
// ContentError naming the first bad file.
void checkControllerFiles(const std::filesystem::path& contentDir);

}  // namespace kw
