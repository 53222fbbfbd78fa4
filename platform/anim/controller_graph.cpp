// Reading controller documents and controller files.
#include "platform/anim/controller_graph.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "platform/anim/animatable_property.h"
#include "platform/core/content_loader.h"

namespace kw {

using Json = nlohmann::json;

namespace {

// Turns a JSON controller document into an AnimGraph, either from a value in memory through parse
// or from a file through loadControllerFile, which keeps one shared graph per path. parse reads
// parameters, then states, then transitions, because transitions and their conditions store
// indices into the two earlier lists. Each reader carries the place it has reached in the document
// as text, and a problem ends the whole read by throwing with that place in front. The file
// functions turn such an error into a ContentError that also names the file.
[[noreturn]] void fail(const std::string& where, std::string_view problem) {
    throw AnimGraphError(where.empty() ? std::string(problem)
                                       : fmt::format("{}: {}", where, problem));
}

// Extends a place by a key: "states[2].to" and "position" give "states[2].to.position". At the
// root the place is empty, and the key stands alone without a leading dot.
std::string at(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : fmt::format("{}.{}", where, key);
}

std::string at(const std::string& where, size_t index) {
    return fmt::format("{}[{}]", where, index);
}

// Needs an object, so callers test is_object first. Rejecting unknown keys makes a misspelled
// optional key such as "durration" an error; otherwise the setting would silently keep its
// default.
void onlyKeys(const Json& object, const std::string& where,
              std::initializer_list<std::string_view> allowed) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            fail(where, fmt::format("unknown key '{}'", it.key()));
}

// Takes integers and fractions alike and checks no range; callers that need a limit test it
// themselves.
double number(const Json& j, const std::string& where) {
    if (!j.is_number())
        fail(where, "expected a number");
    return j.get<double>();
}

// The result refers to the string inside `j`, so it is valid only while the document lives and is
// not changed.
const std::string& text(const Json& j, const std::string& where) {
    if (!j.is_string() || j.get_ref<const std::string&>().empty())
        fail(where, "expected a name");
    return j.get_ref<const std::string&>();
}

AnimParamKind kindFromName(const std::string& name, const std::string& where) {
    if (name == "bool")
        return AnimParamKind::Bool;
    if (name == "int")
        return AnimParamKind::Int;
    if (name == "float")
        return AnimParamKind::Float;
    if (name == "trigger")
        return AnimParamKind::Trigger;
    fail(where, fmt::format("unknown parameter type '{}' (bool, int, float or trigger)", name));
}

// Accepts the short form "Wave": "int" and the long form {"type": "int", "default": 3}.
// nlohmann::json iterates an object in key order, so parameter indices follow the sorted names,
// not the order in the file.
void readParameters(AnimGraph& g, const Json& j, const std::string& where) {
    if (!j.is_object())
        fail(where, "expected an object of name: type");
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string here = at(where, it.key());
        AnimGraph::ParamDecl p;
        p.name = it.key();
        if (it.value().is_string()) {
            p.kind = kindFromName(it.value().get<std::string>(), here);
        } else if (it.value().is_object()) {
            onlyKeys(it.value(), here, {"type", "default"});
            if (!it.value().contains("type") || !it.value()["type"].is_string())
                fail(here, "needs a \"type\"");
            p.kind = kindFromName(it.value()["type"].get<std::string>(), at(here, "type"));
            // Without a default, `initial` stays 0, which reads as false, 0 or a trigger that is
            // not set.
            if (it.value().contains("default")) {
                const Json& d = it.value()["default"];
                std::string dh = at(here, "default");
                if (p.kind == AnimParamKind::Bool || p.kind == AnimParamKind::Trigger) {
                    if (!d.is_boolean())
                        fail(dh, "expected true or false");
                    p.initial = d.get<bool>() ? 1 : 0;
                } else if (p.kind == AnimParamKind::Int) {
                    // Tests the JSON type and not the value, so 3 passes and 3.0 is refused.
                    if (!d.is_number_integer())
                        fail(dh, "expected an integer");
                    p.initial = d.get<int>();
                } else {
                    p.initial = number(d, dh);
                }
            }
        } else {
            fail(here, "expected a type name or {\"type\", \"default\"}");
        }
        g.parameters.push_back(std::move(p));
    }
}

// Slots past `arity` stay 0. With arity 1 both 0.5 and [0.5] are accepted; with arity 3 the value
// must be an array of exactly three numbers. The result has four slots, so `arity` must not exceed
// 4.
std::array<float, 4> floats(const Json& j, int arity, const std::string& where) {
    std::array<float, 4> out{};
    if (arity == 1 && j.is_number()) {
        out[0] = j.get<float>();
        return out;
    }
    if (!j.is_array() || static_cast<int>(j.size()) != arity)
        fail(where, arity == 1 ? std::string("expected a number")
                               : fmt::format("expected an array of {} numbers", arity));
    for (int i = 0; i < arity; ++i) {
        if (!j[static_cast<size_t>(i)].is_number())
            fail(where, fmt::format("expected an array of {} numbers", arity));
        out[static_cast<size_t>(i)] = j[static_cast<size_t>(i)].get<float>();
    }
    return out;
}

// Fills the target and arity of a track from its property key; the value is read after.
void readTarget(AnimGraph::Track& t, const std::string& key, const std::string& where) {
    std::string property = key;
    // Splits at the last colon, so a child path may contain colons but a property name cannot.
    // "Panel/Icon:scale" gives the path "Panel/Icon" and the property "scale"; a key without a
    // colon leaves the path empty, meaning the animator's own object.
    if (size_t colon = key.rfind(':'); colon != std::string::npos) {
        t.childPath = key.substr(0, colon);
        property = key.substr(colon + 1);
        if (t.childPath.empty())
            fail(where, "empty child path before ':'");
    }
    // Position, rotation and scale keep the track's default arity of 3; the other targets set
    // their own.
    if (property == "position") {
        t.target = AnimGraph::Target::Position;
    } else if (property == "rotation") {
        t.target = AnimGraph::Target::Rotation;
    } else if (property == "scale") {
        t.target = AnimGraph::Target::Scale;
    } else if (property == "active") {
        t.target = AnimGraph::Target::Active;
        t.arity = 1;
    } else {
        // The track keeps this pointer and copies nothing, so the registered property must outlive
        // the graph.
        t.property = animatableProperties().find(property);
        if (!t.property)
            fail(where, fmt::format("no animatable property '{}'", property));
        t.target = AnimGraph::Target::Field;
        t.arity = t.property->arity;
    }
}

// Must run after readTarget on the same track, because the target and arity decide which JSON is
// accepted. Setting `from` is also what marks the track as having a start value.
void readValue(AnimGraph::Track& t, const Json& j, bool isFrom, const std::string& where) {
    std::array<float, 4> v{};
    if (t.target == AnimGraph::Target::Active) {
        if (!j.is_boolean())
            fail(where, "expected true or false");
        // Active shares the float array with the other targets: slot 0 holds 1 for on and 0 for
        // off.
        v[0] = j.get<bool>() ? 1.0f : 0.0f;
    } else {
        v = floats(j, t.arity, where);
    }
    // A rotation is stored twice, as the degrees in the document and as a quaternion. glm's Euler
    // constructor takes radians, so [0, 90, 0] is converted first and gives about w 0.707, y
    // 0.707, with x and z 0.
    if (t.target == AnimGraph::Target::Rotation) {
        // The same conversion content uses for rotation fields, so equal data gives equal
        // rotations.
        glm::quat q(glm::radians(glm::vec3(v[0], v[1], v[2])));
        if (isFrom)
            t.fromRotation = q;
        else
            t.toRotation = q;
    }
    if (isFrom)
        t.from = v;
    else
        t.to = v;
}

// Tracks are created by "to" alone; "from" then adds start values to tracks that exist. For this
// reason "to" is read first, whatever order the document has them in.
AnimGraph::State readState(const Json& j, const std::string& where) {
    if (!j.is_object())
        fail(where, "expected an object");
    onlyKeys(j, where, {"name", "duration", "ease", "from", "to"});
    AnimGraph::State s;
    if (!j.contains("name"))
        fail(where, "a state needs a \"name\"");
    s.name = text(j["name"], at(where, "name"));
    if (j.contains("duration")) {
        s.duration = number(j["duration"], at(where, "duration"));
        // Written as a negated comparison so that a NaN, which a Json value built in code can
        // hold, fails too. Zero is allowed.
        if (!(s.duration >= 0))
            fail(at(where, "duration"), "must not be negative");
    }
    // Without "ease" the state stays Smooth. A value that is not a string equals neither name and
    // ends in the same error.
    if (j.contains("ease")) {
        const Json& e = j["ease"];
        if (e == "smooth")
            s.ease = AnimGraph::Ease::Smooth;
        else if (e == "linear")
            s.ease = AnimGraph::Ease::Linear;
        else
            fail(at(where, "ease"), "expected \"smooth\" or \"linear\"");
    }
    if (j.contains("to")) {
        std::string here = at(where, "to");
        if (!j["to"].is_object())
            fail(here, "expected an object of property: value");
        for (auto it = j["to"].begin(); it != j["to"].end(); ++it) {
            std::string ph = at(here, it.key());
            AnimGraph::Track t;
            readTarget(t, it.key(), ph);
            readValue(t, it.value(), false, ph);
            s.tracks.push_back(std::move(t));
        }
    }
    if (j.contains("from")) {
        std::string here = at(where, "from");
        if (!j["from"].is_object())
            fail(here, "expected an object of property: value");
        for (auto it = j["from"].begin(); it != j["from"].end(); ++it) {
            std::string ph = at(here, it.key());
            // The start key goes through readTarget as well, so it is matched by child path,
            // target and property pointer, the things that identify a track. A "from" for
            // "Icon:scale" does not match a "to" for plain "scale".
            AnimGraph::Track probe;
            readTarget(probe, it.key(), ph);
            auto track = std::find_if(s.tracks.begin(), s.tracks.end(), [&](const auto& t) {
                return probe.childPath == t.childPath && probe.target == t.target &&
                       probe.property == t.property;
            });
            if (track == s.tracks.end())
                fail(ph, "a start value needs a target value in \"to\"");
            readValue(*track, it.value(), true, ph);
        }
    }
    return s;
}

// The parameters of `g` must already be read, since the condition stores an index into them. The
// key that names the parameter also states its expected kind. If two such keys are present, the
// first one tested here wins and onlyKeys reports the other: {"bool": "A", "int": "B"} fails on
// 'int'.
AnimGraph::Condition readCondition(const AnimGraph& g, const Json& j, const std::string& where) {
    if (!j.is_object())
        fail(where, "expected an object");
    AnimGraph::Condition c;
    // Set in each branch that continues; the last branch throws.
    AnimParamKind kind;
    std::string paramKey;
    if (j.contains("trigger")) {
        kind = AnimParamKind::Trigger;
        paramKey = "trigger";
        onlyKeys(j, where, {"trigger"});
    } else if (j.contains("bool")) {
        kind = AnimParamKind::Bool;
        paramKey = "bool";
        onlyKeys(j, where, {"bool", "equals"});
    } else if (j.contains("int")) {
        kind = AnimParamKind::Int;
        paramKey = "int";
        onlyKeys(j, where, {"int", "equals", "notEquals", "greater", "less"});
    } else if (j.contains("float")) {
        kind = AnimParamKind::Float;
        paramKey = "float";
        onlyKeys(j, where, {"float", "greater", "less"});
    } else {
        fail(where, "a condition names a \"trigger\", \"bool\", \"int\" or \"float\"");
    }
    const std::string& name = text(j[paramKey], at(where, paramKey));
    c.param = g.findParam(name);
    if (c.param < 0)
        fail(at(where, paramKey), fmt::format("no parameter '{}'", name));
    AnimParamKind declared = g.parameters[static_cast<size_t>(c.param)].kind;
    // A condition must use the declared kind, with no conversion: {"int": "speed"} fails if speed
    // was declared as a float.
    if (declared != kind)
        fail(at(where, paramKey), fmt::format("'{}' is a {}", name, animParamKindName(declared)));

    // The default op is already Trigger, and a trigger condition has no value to compare.
    if (kind == AnimParamKind::Trigger)
        return c;
    if (kind == AnimParamKind::Bool) {
        c.op = AnimGraph::Condition::Op::Equals;
        // Naming a bool without "equals" asks for true.
        c.value = 1;
        if (j.contains("equals")) {
            if (!j["equals"].is_boolean())
                fail(at(where, "equals"), "expected true or false");
            c.value = j["equals"].get<bool>() ? 1 : 0;
        }
        return c;
    }
    // Counts the comparisons, since each one found overwrites the last. {"int": "Wave", "greater":
    // 1, "less": 5} counts two and is refused; a range is written as two conditions in "when".
    int tests = 0;
    const std::pair<const char*, AnimGraph::Condition::Op> ops[] = {
        {"equals", AnimGraph::Condition::Op::Equals},
        {"notEquals", AnimGraph::Condition::Op::NotEquals},
        {"greater", AnimGraph::Condition::Op::Greater},
        {"less", AnimGraph::Condition::Op::Less}};
    // One table serves both kinds, because onlyKeys has already refused "equals" and "notEquals"
    // for a float.
    for (const auto& [key, op] : ops) {
        if (!j.contains(key))
            continue;
        ++tests;
        c.op = op;
        std::string here = at(where, key);
        if (kind == AnimParamKind::Int && !j[key].is_number_integer())
            fail(here, "expected an integer");
        c.value = number(j[key], here);
    }
    if (tests != 1)
        fail(where, kind == AnimParamKind::Int
                        ? "an int condition needs one of equals, notEquals, greater, less"
                        : "a float condition needs one of greater, less");
    return c;
}

// All states and parameters must be in `g` before this runs, as names are resolved to indices at
// once. A transition may therefore name a state written later in the list than its other end.
AnimGraph::Transition readTransition(const AnimGraph& g, const Json& j, const std::string& where) {
    if (!j.is_object())
        fail(where, "expected an object");
    onlyKeys(j, where, {"from", "to", "when", "exitTime", "self"});
    AnimGraph::Transition t;
    if (!j.contains("from") || !j.contains("to"))
        fail(where, "a transition needs \"from\" and \"to\"");
    const std::string& from = text(j["from"], at(where, "from"));
    // "*" leaves `from` at -1, the mark for any state. findState also returns -1 for an unknown
    // name, so that case has to throw here or a typo would become an any-state transition.
    if (from != "*") {
        t.from = g.findState(from);
        if (t.from < 0)
            fail(at(where, "from"), fmt::format("no state '{}'", from));
    }
    const std::string& to = text(j["to"], at(where, "to"));
    t.to = g.findState(to);
    if (t.to < 0)
        fail(at(where, "to"), fmt::format("no state '{}'", to));
    if (j.contains("when")) {
        std::string here = at(where, "when");
        if (!j["when"].is_array())
            fail(here, "expected an array of conditions");
        for (size_t i = 0; i < j["when"].size(); ++i)
            t.conditions.push_back(readCondition(g, j["when"][i], at(here, i)));
    }
    if (j.contains("exitTime")) {
        // Kept optional because a missing exit time differs from one of 0. Values above 1 are
        // accepted, as normalized time keeps counting past the state's duration.
        t.exitTime = number(j["exitTime"], at(where, "exitTime"));
        if (!(*t.exitTime >= 0))
            fail(at(where, "exitTime"), "must not be negative");
    }
    if (j.contains("self")) {
        if (!j["self"].is_boolean())
            fail(at(where, "self"), "expected true or false");
        t.self = j["self"].get<bool>();
        // "self": false passes with a named source, since it changes nothing there.
        if (t.self && t.from >= 0)
            fail(at(where, "self"), "only a transition from \"*\" can re-enter its target");
    }
    // With neither a condition nor an exit time, such a transition would hold in whatever state is
    // current. An exit time alone is enough to pass.
    if (t.from == -1 && t.conditions.empty() && !t.exitTime)
        fail(where, "a transition from \"*\" needs a condition");
    return t;
}

}  // namespace

// Exact, case-sensitive match. parse refuses duplicate names, so in a parsed graph the first match
// is the sole one.
int AnimGraph::findState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int AnimGraph::findParam(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Returns a complete graph or throws, so a caller never receives a partly read one. An empty
// object is valid and gives a graph without states, whose defaultState stays -1.
std::shared_ptr<const AnimGraph> AnimGraph::parse(const Json& document) {
    if (!document.is_object())
        fail("", "a controller is an object");
    onlyKeys(document, "", {"parameters", "default", "states", "transitions"});
    auto g = std::make_shared<AnimGraph>();
    if (document.contains("parameters"))
        readParameters(*g, document["parameters"], "parameters");
    if (document.contains("states")) {
        const Json& states = document["states"];
        if (!states.is_array())
            fail("states", "expected an array");
        for (size_t i = 0; i < states.size(); ++i) {
            AnimGraph::State s = readState(states[i], at("states", i));
            // Compared with the states already added. A second state of the same name could never
            // be reached by a lookup.
            if (g->findState(s.name) >= 0)
                fail(at(at("states", i), "name"), fmt::format("a second state '{}'", s.name));
            g->states.push_back(std::move(s));
        }
    }
    // Resolved after the states, since it needs their indices. Naming a default in a document
    // without states is an error.
    if (document.contains("default")) {
        const std::string& name = text(document["default"], "default");
        g->defaultState = g->findState(name);
        if (g->defaultState < 0)
            fail("default", fmt::format("no state '{}'", name));
    } else if (!g->states.empty()) {
        g->defaultState = 0;
    }
    if (document.contains("transitions")) {
        const Json& transitions = document["transitions"];
        if (!transitions.is_array())
            fail("transitions", "expected an array");
        // Keeps the document's order, which decides between transitions that hold at the same
        // time.
        for (size_t i = 0; i < transitions.size(); ++i)
            g->transitions.push_back(readTransition(*g, transitions[i], at("transitions", i)));
    }
    return g;
}

// ---- files -------------------------------------------------------------------------------

namespace {

// The name may contain folders: "ui/menu" becomes <content>/animation/ui/menu.json.
std::filesystem::path controllerPath(const std::filesystem::path& contentDir,
                                     std::string_view name) {
    return contentDir / "animation" / (std::string(name) + ".json");
}

// `origin` is the label used in messages, not a path to open. A format error comes out as, for
// example, "animation/door.json: states[0].name: expected a name".
std::shared_ptr<const AnimGraph> readControllerFile(const std::filesystem::path& file,
                                                    const std::string& origin) {
    Json document = ContentLoader::readJsonFile(file, origin);
    try {
        return AnimGraph::parse(document);
    } catch (const AnimGraphError& e) {
        throw ContentError(fmt::format("{}: {}", origin, e.what()));
    }
}

}  // namespace

std::shared_ptr<const AnimGraph> loadControllerFile(const std::filesystem::path& contentDir,
                                                    std::string_view name) {
    std::string origin = fmt::format("animation/{}.json", name);
    // The empty test must come first, as front() on an empty view is undefined. A leading '/' is
    // refused because joining an absolute path would discard the content directory.
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/')
        throw ContentError(fmt::format("{}: not a controller name", origin));
    std::filesystem::path file = controllerPath(contentDir, name);

    // Graphs never change once read, so one copy serves every animator of the program.
    static std::mutex mutex;
    // Entries are never removed, so a file edited while the program runs is not read again. A
    // failed read throws before anything is stored, so a later call tries the file anew.
    static std::map<std::string, std::shared_ptr<const AnimGraph>> cache;
    // Normalizing lets spellings such as "ui/./menu" and "ui/menu" share one entry.
    std::string key = file.lexically_normal().string();
    {
        // Held for the lookup only, so reading a file does not block other threads.
        std::lock_guard lock(mutex);
        if (auto it = cache.find(key); it != cache.end())
            return it->second;
    }
    if (!std::filesystem::is_regular_file(file))
        throw ContentError(fmt::format("{}: no such controller file", origin));
    std::shared_ptr<const AnimGraph> graph = readControllerFile(file, origin);
    std::lock_guard lock(mutex);
    // Two threads can both miss and read the same file. emplace keeps the entry that came first,
    // so both callers return the same graph and the extra one is dropped.
    return cache.emplace(key, std::move(graph)).first->second;
}

// A missing animation folder counts as having no controllers. The graphs read here are discarded
// and do not enter the cache.
void checkControllerFiles(const std::filesystem::path& contentDir) {
    std::filesystem::path dir = contentDir / "animation";
    if (!std::filesystem::is_directory(dir))
        return;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the first bad file reported the same
    // one on each run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // The generic form uses forward slashes on all platforms, matching the labels
        // loadControllerFile builds.
        std::string origin = "animation/" + file.lexically_relative(dir).generic_string();
        readControllerFile(file, origin);
    }
}

}  // namespace kw
