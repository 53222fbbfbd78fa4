// Reading controller documents and files, and declaring animatable fields.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "anim_fixtures.h"
#include "platform/anim/controller_graph.h"
#include "platform/core/content_loader.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

// Turns controller JSON into an AnimGraph and checks either the resulting states, tracks and
// transitions or the text of the error. The tests on this fixture parse documents held in memory
// and declare fields in the table behind animatableProperties(), which parsing looks up, so the
// types are registered before any document is read. A second fixture below writes real files and
// reads them through loadControllerFile, where the file name is put in front of the same kind of
// message.
class ControllerGraphTest : public ::testing::Test {
protected:
    // Runs for every test while the property table is reached without this registry, so declaring
    // the same property again has to be harmless.
    void SetUp() override { registerAnimTestTypes(types); }
    TypeRegistry types;
};

TEST_F(ControllerGraphTest, ADocumentReadsIntoStatesParametersAndTransitions) {
    // Covers both ways to write a parameter, a bare type name and an object with a default, and
    // names the second state as default so that a reader which always took the first would fail.
    auto g = AnimGraph::parse(Json::parse(R"({
        "parameters": {"Buildmode": "bool", "Wave": {"type": "int", "default": 2},
                       "Pop": "trigger"},
        "default": "Shown",
        "states": [
            {"name": "Hidden", "duration": 0.3, "ease": "linear",
             "to": {"TestPanel.alpha": 0, "Body/Inner:active": false, "rotation": [0, 90, 0]}},
            {"name": "Shown", "from": {"TestPanel.offsetMin": [0, -50]},
             "to": {"TestPanel.offsetMin": [0, 0]}}],
        "transitions": [
            {"from": "Shown", "to": "Hidden", "when": [{"bool": "Buildmode", "equals": false},
                                                       {"int": "Wave", "greater": 3}]},
            {"from": "*", "to": "Shown", "when": [{"trigger": "Pop"}], "self": true},
            {"from": "Hidden", "to": "Shown", "exitTime": 1.5}]})"));
    ASSERT_EQ(g->states.size(), 2u);
    EXPECT_EQ(g->defaultState, 1);
    // findParam gives an index into `parameters`, the value by which the parameter's entry is
    // reached.
    EXPECT_EQ(g->parameters[static_cast<size_t>(g->findParam("Wave"))].initial, 2);

    const AnimGraph::State& hidden = g->states[0];
    EXPECT_EQ(hidden.ease, AnimGraph::Ease::Linear);
    ASSERT_EQ(hidden.tracks.size(), 3u);
    // Looks tracks up by target, so the test does not depend on the order in which the keys of
    // "to" are read. Each state here has at most one track per target; with more, this returns the
    // first.
    auto track = [&](const AnimGraph::State& s, AnimGraph::Target t) {
        for (const auto& tr : s.tracks)
            if (tr.target == t)
                return &tr;
        // The cast gives both returns the same pointer type, which a lambda without a declared
        // return type needs.
        return static_cast<const AnimGraph::Track*>(nullptr);
    };
    ASSERT_NE(track(hidden, AnimGraph::Target::Active), nullptr);
    // The key "Body/Inner:active" is split at the colon: the path to the child goes here and the
    // rest selects the target.
    EXPECT_EQ(track(hidden, AnimGraph::Target::Active)->childPath, "Body/Inner");
    EXPECT_EQ(track(hidden, AnimGraph::Target::Field)->property->key, "TestPanel.alpha");
    // The document gives Euler angles in degrees, and the track holds the finished quaternion, so
    // the conversion happens while reading and not in every frame.
    EXPECT_EQ(track(hidden, AnimGraph::Target::Rotation)->toRotation,
              glm::quat(glm::radians(glm::vec3(0, 90, 0))));

    const AnimGraph::Track* offset = track(g->states[1], AnimGraph::Target::Field);
    // The number of floats in the field, two for a glm::vec2.
    EXPECT_EQ(offset->arity, 2);
    // The start value is optional, so its presence is asserted before it is read.
    ASSERT_TRUE(offset->from);
    EXPECT_EQ((*offset->from)[1], -50);
    EXPECT_EQ(g->states[1].ease, AnimGraph::Ease::Smooth) << "smooth unless said otherwise";

    ASSERT_EQ(g->transitions.size(), 3u);
    EXPECT_EQ(g->transitions[0].conditions.size(), 2u);
    EXPECT_EQ(g->transitions[0].conditions[1].op, AnimGraph::Condition::Op::Greater);
    // A transition from "*" belongs to no state, and -1 marks that in place of a state index.
    EXPECT_EQ(g->transitions[1].from, -1);
    EXPECT_TRUE(g->transitions[1].self);
    // Kept as written, in units of the state's duration: 1.5 with the 0.3 s of Hidden is 0.45 s.
    // Values above 1 are allowed and let a state rest at its end before it is left.
    EXPECT_EQ(g->transitions[2].exitTime, 1.5);
}

TEST_F(ControllerGraphTest, ABadDocumentIsRejectedWithThePlaceOfTheFault) {
    struct Case {
        const char* document;
        const char* expected;
    };
    // Each document has one fault, and the expected text leads with the path to it where there is
    // one. Some rules are easy to miss: an int condition takes exactly one comparison, a float
    // condition has no "equals", a transition from "*" needs a condition, "self" is allowed only
    // with "*", and a "from" value needs a "to" value for the same property.
    const Case cases[] = {
        {R"({"states": [], "colour": 1})", "unknown key 'colour'"},
        {R"({"parameters": {"x": "double"}})", "parameters.x: unknown parameter type 'double'"},
        {R"({"parameters": {"x": {"type": "int", "default": 1.5}}})",
         "parameters.x.default: expected an integer"},
        {R"({"states": [{"name": "A", "length": 1}]})", "states[0]: unknown key 'length'"},
        {R"({"states": [{"duration": 1}]})", "states[0]: a state needs a \"name\""},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1].name: a second state 'A'"},
        {R"({"states": [{"name": "A", "duration": -1}]})", "states[0].duration: must not be"},
        {R"({"states": [{"name": "A", "ease": "bounce"}]})", "states[0].ease: expected"},
        {R"({"states": [{"name": "A", "to": {"position": [1, 2]}}]})",
         "states[0].to.position: expected an array of 3 numbers"},
        {R"({"states": [{"name": "A", "to": {"TestPanel.offsetMin": 3}}]})",
         "states[0].to.TestPanel.offsetMin: expected an array of 2 numbers"},
        {R"({"states": [{"name": "A", "to": {"TestPanel.label": 1}}]})",
         "states[0].to.TestPanel.label: no animatable property 'TestPanel.label'"},
        {R"({"states": [{"name": "A", "to": {"active": 1}}]})",
         "states[0].to.active: expected true or false"},
        {R"({"states": [{"name": "A", "from": {"scale": [1, 1, 1]}}]})",
         "states[0].from.scale: a start value needs a target value"},
        {R"({"states": [{"name": "A"}], "default": "B"})", "default: no state 'B'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})",
         "transitions[0].to: no state 'B'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
             "when": [{"trigger": "Go"}]}]})",
         "transitions[0].when[0].trigger: no parameter 'Go'"},
        {R"({"parameters": {"Go": "trigger"}, "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "when": [{"bool": "Go"}]}]})",
         "transitions[0].when[0].bool: 'Go' is a trigger"},
        {R"({"parameters": {"n": "int"}, "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "when": [{"int": "n", "less": 1,
             "greater": 0}]}]})",
         "transitions[0].when[0]: an int condition needs one of"},
        {R"({"parameters": {"n": "int"}, "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "when": [{"int": "n", "equals": 0.5}]}]})",
         "transitions[0].when[0].equals: expected an integer"},
        {R"({"parameters": {"f": "float"}, "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "when": [{"float": "f", "equals": 1}]}]})",
         "transitions[0].when[0]: unknown key 'equals'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "*", "to": "A"}]})",
         "transitions[0]: a transition from \"*\" needs a condition"},
        {R"({"parameters": {"Go": "trigger"}, "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "when": [{"trigger": "Go"}],
             "self": true}]})",
         "transitions[0].self: only a transition from \"*\""},
        {R"([1, 2])", "a controller is an object"},
    };
    // A failing case is recorded and the loop goes on, so one run shows every document that is
    // read wrongly.
    for (const Case& c : cases) {
        try {
            AnimGraph::parse(Json::parse(c.document));
            // Reached only when parse did not throw, that is, when a faulty document was taken as
            // good.
            ADD_FAILURE() << "accepted: " << c.document;
        } catch (const AnimGraphError& e) {
            // Looks for the expected text anywhere in the message, so wording after the quoted
            // part may change without breaking the test. An exception of another type is not
            // caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << "got: " << e.what() << "\nwanted: " << c.expected;
        }
    }
}

TEST_F(ControllerGraphTest, OnlyFloatAndFloatVectorFieldsCanBeDeclaredAnimatable) {
    // The fixture has already declared this field through a member pointer. Declaring it by name
    // alone finds the same property, again with two floats.
    EXPECT_EQ(animatableProperties().add(types, "TestPanel", "offsetMin").arity, 2);
    // Compares addresses, not contents, so a second entry with equal values would fail.
    EXPECT_EQ(&animatableProperties().add(types, "TestPanel", "alpha"),
              animatableProperties().find("TestPanel.alpha"))
        << "declaring again gives the same entry";
    // The refusals in turn: a string field, a field the type does not have, a type that is not
    // registered, and a bool.
    EXPECT_THROW(animatableProperties().add(types, "TestPanel", "label"), std::invalid_argument);
    EXPECT_THROW(animatableProperties().add(types, "TestPanel", "nothing"), std::invalid_argument);
    EXPECT_THROW(animatableProperties().add(types, "NoSuchType", "alpha"), std::invalid_argument);
    EXPECT_THROW(animatableProperties().add(types, "Animator", "useRealTime"),
                 std::invalid_argument);
    // A refused declaration must leave nothing behind, or a controller could still name the field.
    EXPECT_EQ(animatableProperties().find("TestPanel.label"), nullptr);
}

// A content folder with an animation/ folder, removed afterwards.
class ControllerFiles : public ::testing::Test {
protected:
    ControllerFiles() {
        // The prefix differs from that of the other content fixture, whose counter also starts at
        // 0, so the two do not share a folder when they run in one process.
        root = fs::temp_directory_path() / fmt::format("kw-anim-files-{}-{}", ::getpid(), n_++);
        fs::create_directories(root / "animation");
    }
    ~ControllerFiles() override { fs::remove_all(root); }
    void write(const std::string& relative, const std::string& text) {
        // Names may contain folders, such as "animation/ui/Panel.json", and opening a file does
        // not create them.
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    // Gives the message as text, or "no error", which contains none of the fragments looked for,
    // so a call that wrongly succeeds fails its check. Exceptions other than ContentError pass
    // through and fail the test.
    std::string errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const ContentError& e) {
            return e.what();
        }
        return "no error";
    }
    static inline int n_ = 0;
    fs::path root;
};

TEST_F(ControllerFiles, AFileIsReadOnceAndSharedByEveryUser) {
    write("animation/ui/Panel.json", R"({"states": [{"name": "Idle"}]})");
    // The name is relative to the animation folder and has no extension: "ui/Panel" stands for
    // animation/ui/Panel.json.
    auto a = loadControllerFile(root, "ui/Panel");
    auto b = loadControllerFile(root, "ui/Panel");
    // Asserted first, because two null results would also compare equal below.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->states[0].name, "Idle");
}

TEST_F(ControllerFiles, BadOrMissingFilesFailWithTheirName) {
    // Valid JSON with a fault in the controller, so the message has to carry both the file and the
    // place inside it.
    write("animation/Broken.json", R"({"states": [{"name": "A", "to": {"position": 1}}]})");
    // Ends in the middle of an array, so it fails in the JSON reader before there is a controller
    // to check.
    write("animation/Cut.json", R"({"states": [)");
    EXPECT_NE(errorOf([&] {
                  loadControllerFile(root, "Broken");
              }).find("animation/Broken.json: states[0].to.position: expected an array"),
              std::string::npos);
    EXPECT_NE(errorOf([&] {
                  loadControllerFile(root, "Cut");
              }).find("animation/Cut.json: not valid JSON"),
              std::string::npos);
    EXPECT_NE(errorOf([&] {
                  loadControllerFile(root, "Gone");
              }).find("animation/Gone.json: no such controller file"),
              std::string::npos);
    EXPECT_NE(
        errorOf([&] { loadControllerFile(root, "../scenes/x"); }).find("not a controller name"),
        std::string::npos);
    // Two bad files are present, and the error that comes out is for Broken.json because it sorts
    // before Cut.json.
    EXPECT_NE(errorOf([&] { checkControllerFiles(root); }).find("animation/Broken.json"),
              std::string::npos)
        << "the check reads every file, in path order";
}

}  // namespace
}  // namespace kw::test
