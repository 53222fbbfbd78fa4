// Content loading: scenes, templates, references, errors, and background loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/core/content_loader.h"
#include "test_components.h"

namespace kw::test {
namespace {

namespace fs = std::filesystem;

// A content folder of its own per test, removed afterwards.
class ContentDir {
public:
    // The process id keeps test processes that run side by side apart. The counter keeps folders
    // within one process apart, which matters where a test opens a second ContentDir beside the
    // fixture's.
    ContentDir() {
        root_ = fs::temp_directory_path() / fmt::format("kw-content-{}-{}", ::getpid(), counter_++);
        fs::create_directories(root_ / "scenes");
        fs::create_directories(root_ / "templates");
    }
    ~ContentDir() { fs::remove_all(root_); }
    // Parent folders are made first, so a path such as "templates/units/knight.json" works without
    // preparation. The stream is a temporary: it is flushed and closed at the end of the
    // statement, before an engine reads the file. Writing the same path again replaces the old
    // text.
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    const fs::path& path() const { return root_; }

private:
    static inline int counter_ = 0;
    fs::path root_;
};

// Each test writes its files into dir, makes an engine over that folder and then asks it to load.
// Engines are locals of the test body, so they are gone before dir removes the folder.
class ContentTest : public ::testing::Test {
protected:
    // Content is not loaded here: a test calls loadContent itself once its files are written.
    // Probe must be registered by then, because the templates name it by text.
    std::unique_ptr<Engine> makeEngine() {
        auto e = std::make_unique<Engine>(EngineConfig{dir.path(), 7});
        registerTestComponents(e->types());
        return e;
    }
    // The load is only requested by loadScene; the step carries it out. A failed load also counts
    // as done and keeps its message in error(). EXPECT is used because ASSERT cannot return from a
    // function with a result.
    std::string loadError(Engine& e, const std::string& scene) {
        auto load = e.loadScene(scene);
        e.step();
        EXPECT_TRUE(load->isDone());
        return load->error();
    }
    ContentDir dir;
};

TEST_F(ContentTest, ScenesLoadByNameAndIndexWithTemplatesAndReferences) {
    dir.write("scenes/scenes.json", R"({"scenes": ["Splash", "GameScene"]})");
    dir.write("scenes/Splash.json", R"({"objects": [{"name": "Logo"}]})");
    // The tag and the target are given only here, not on the instance in GameScene, so finding
    // them on "King" later shows that they came through the template.
    dir.write("templates/units/knight.json", R"({"name": "Knight", "tag": "Legionnaire",
        "components": [{"type": "Probe", "value": 3, "target": "template:Arrow"}]})");
    dir.write("templates/arrow.json", R"({"templates": [{"name": "Arrow"}]})");
    // "GameFlow" refers to objects that stand further down the list, one of them inactive, so
    // references can be resolved only after the whole scene is built. "peer" names an object, but
    // the field receives that object's Probe.
    dir.write("scenes/GameScene.json", R"({"objects": [
        {"name": "GameFlow", "position": [1, 2, 3],
         "components": [{"type": "Probe", "target": "/Main UI/ResourcePanel", "peer": "King"}]},
        {"name": "Main UI", "children": [{"name": "ResourcePanel", "active": false}]},
        {"template": "Knight", "name": "King", "components": [{"type": "Probe", "value": 9}]}]})");
    auto e = makeEngine();
    e->loadContent();
    ASSERT_EQ(e->sceneList(), (std::vector<std::string>{"Splash", "GameScene"}));

    // Index 0 is the first entry of scenes.json, "Splash".
    e->loadScene(0);
    e->step();
    EXPECT_NE(e->find("Logo"), nullptr);

    e->loadScene("GameScene");
    e->step();
    // The second load replaced the first scene, so its objects are gone after the same step that
    // brought in the new ones.
    EXPECT_EQ(e->find("Logo"), nullptr);
    GameObject* flow = e->find("GameFlow");
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->transform().position(), glm::vec3(1, 2, 3));
    Probe* p = flow->getComponent<Probe>();
    // The panel is inactive, so the expected object is fetched with findAny; find passes over
    // inactive objects.
    EXPECT_EQ(p->target.get(), e->findAny("/Main UI/ResourcePanel")) << "inactive targets too";
    GameObject* king = e->find("King");
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(p->peer.get(), king->getComponent<Probe>());
    EXPECT_EQ(king->tag(), "Legionnaire");
    // An instance's entry for a component type that the template already has overrides single
    // fields instead of adding a component: value goes from 3 to 9, while target keeps what the
    // template gave it.
    EXPECT_EQ(king->components().size(), 1u) << "the instance fills the template's component";
    EXPECT_EQ(king->getComponent<Probe>()->value, 9);
    EXPECT_EQ(king->getComponent<Probe>()->target.get(), e->findTemplate("Arrow"));
}

TEST_F(ContentTest, ATemplateInsideATemplateOfTheSameBatchKeepsItsReferences) {
    // "Button" is built earlier in the batch than "Panel", which copies it while the button's
    // references still wait to be resolved.
    dir.write("templates/a_button.json", R"({"name": "Button", "children": [{"name": "Label"}],
        "components": [{"type": "Probe", "target": "./Label", "peer": "template:Arrow"}]})");
    // The first child takes over everything from "Button". The second overrides only target, with
    // "." for the object itself, and so must still inherit peer from a reference that is
    // unresolved at the time of the copy.
    dir.write("templates/b_panel.json", R"({"name": "Panel", "children": [
        {"template": "Button"},
        {"template": "Button", "name": "Second", "components": [{"type": "Probe", "target": "."}]}]})");
    dir.write("templates/c_arrow.json",
              R"({"name": "Arrow", "components": [{"type": "Probe", "value": 4}]})");
    dir.write("scenes/scenes.json", R"({"scenes": ["Menu"]})");
    dir.write("scenes/Menu.json", R"({"objects": [{"template": "Panel"}]})");
    auto e = makeEngine();
    e->loadContent();
    e->loadScene(0);
    e->step();
    GameObject* button = e->findAny("/Panel/Button");
    GameObject* second = e->findAny("/Panel/Second");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(second, nullptr);
    // "./Label" is relative to the object that carries the component, so each copy of the button
    // has to end up at its own label, not at the one in the "Button" template.
    EXPECT_EQ(button->getComponent<Probe>()->target.get(), button->findChild("Label"));
    EXPECT_EQ(button->getComponent<Probe>()->peer.get(),
              e->findTemplate("Arrow")->getComponent<Probe>())
        << "a reference to a template built later in the batch";
    EXPECT_EQ(second->getComponent<Probe>()->target.get(), second) << "the instance's own wins";
    EXPECT_EQ(second->getComponent<Probe>()->peer.get(),
              e->findTemplate("Arrow")->getComponent<Probe>());
    // The panel template holds its own copy of the button, and that copy is checked as well: later
    // instances are made from it, so a target left pointing into the "Button" template would
    // spread to them.
    const GameObject* inTemplate = e->findTemplate("Panel")->findChild("Button");
    EXPECT_EQ(inTemplate->getComponent<Probe>()->target.get(), inTemplate->findChild("Label"));
}

TEST_F(ContentTest, ATemplateMayUseOneFromALaterFileAndALoopIsAnError) {
    // "a_team.json" sorts before "z_archer.json", so "Team" asks for "Archer" before that file has
    // had its turn. The archer must then be built on demand.
    dir.write("templates/a_team.json", R"({"name": "Team", "children": [
        {"template": "Archer", "name": "First"}, {"template": "Archer"}]})");
    dir.write("templates/z_archer.json", R"({"name": "Archer", "children": [{"name": "Bow"}],
        "components": [{"type": "Probe", "value": 5, "target": "./Bow"}]})");
    auto e = makeEngine();
    e->loadContent();
    const GameObject* team = e->findTemplate("Team");
    ASSERT_NE(team, nullptr);
    // A fatal check, because the loop below reads child 0 and child 1 without testing them.
    ASSERT_EQ(team->childCount(), 2);
    for (int k = 0; k < 2; ++k) {
        const GameObject* archer = team->child(k);
        EXPECT_EQ(archer->getComponent<Probe>()->value, 5);
        EXPECT_EQ(archer->getComponent<Probe>()->target.get(), archer->findChild("Bow"));
    }
    // The second entry gives no name and so keeps the template's own; the first was renamed to
    // "First".
    EXPECT_EQ(team->child(1)->name(), "Archer");
    // Only top-level templates are roots. The archer copy under "Team" is not among them, so the
    // count of 1 stands for the "Archer" template alone.
    const auto& roots = e->templates().roots();
    EXPECT_EQ(std::count_if(roots.begin(), roots.end(),
                            [](const GameObject* r) { return r->name() == "Archer"; }),
              1)
        << "built once, not again in its own turn";

    // Loops through other templates, and a template found by its own name inside itself.
    const std::vector<std::vector<std::pair<const char*, const char*>>> loops = {
        {{"templates/a.json", R"({"template": "B", "name": "A"})"},
         {"templates/b.json", R"({"template": "A", "name": "B"})"}},
        {{"templates/a.json", R"({"name": "A", "children": [{"template": "A"}]})"}},
        {{"templates/a.json",
          R"({"name": "A", "children": [{"name": "Inner", "children": [{"template": "A"}]}]})"}},
    };
    // Each case gets a folder and an engine of its own; otherwise b.json of the first case would
    // still be there for the later ones.
    for (const auto& files : loops) {
        ContentDir looped;
        for (const auto& [file, text] : files)
            looped.write(file, text);
        Engine other(EngineConfig{looped.path(), 7});
        registerTestComponents(other.types());
        // A try block rather than EXPECT_THROW, because the message is checked too. If no
        // exception comes, ADD_FAILURE records it and the remaining cases still run.
        try {
            other.loadContent();
            ADD_FAILURE() << "a loop of templates loaded: " << files.back().second;
        } catch (const ContentError& error) {
            EXPECT_NE(std::string(error.what()).find("would contain itself"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(other.findTemplate("A"), nullptr) << "nothing half-loaded";
    }
}

TEST_F(ContentTest, BadEntriesFailTheLoadNamingFileObjectAndField) {
    // The scene is the full text of Bad.json, and expected is a part of the error text, not the
    // whole of it. Both are borrowed pointers, so a string built at run time must outlive the
    // table.
    struct Case {
        const char* scene;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"objects": [{"name": "Root", "children": [{"name": "Child",
            "components": [{"type": "Probe", "nope": 1}]}]}]})",
         "scenes/Bad.json: /Root/Child: Probe.nope: unknown field"},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Probe", "value": "x"}]}]})",
         "scenes/Bad.json: /Root: Probe.value: expected an integer, got \"x\""},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Nothing"}]}]})",
         "scenes/Bad.json: /Root: unknown component type 'Nothing'"},
        {R"({"objects": [{"name": "Root", "colour": 1}]})",
         "scenes/Bad.json: unknown key 'colour' on an object"},
        {R"({"objects": [{"template": "Ghost"}]})", "scenes/Bad.json: no template named 'Ghost'"},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Probe", "target": "/Nowhere"}]}]})",
         "scenes/Bad.json: /Root: Probe.target: no object '/Nowhere' in the scene"},
        {R"({"objects": [{"name": "Root", "components": [{"type": "Probe", "numbers": [1, "two"]}]}]})",
         "scenes/Bad.json: /Root: Probe.numbers: [1]: expected an integer, got \"two\""},
        {R"({"objects": [{"name": "Root",)", "scenes/Bad.json: not valid JSON"},
        // Beyond a double: an out-of-range error of the parser, not a parse error.
        {R"({"objects": [{"name": "Root", "components": [{"type": "Probe", "value": 1e400}]}]})",
         "scenes/Bad.json: not valid JSON"},
    };
    // A value nested 50,000 deep, which printing in the error message would follow down.
    const std::string deep = R"({"objects": [{"name": "Root", "components": [{"type": "Probe",
        "value": )" + std::string(50000, '[') +
                             std::string(50000, ']') + "}]}]}";
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The nesting limit has to stop this input before anything recurses into it: 50,000 levels
    // against a limit of 256. The pointer stays valid because deep lives to the end of the test.
    all.push_back({deep.c_str(), "scenes/Bad.json: nested deeper than 256 levels"});
    dir.write("scenes/scenes.json", R"({"scenes": ["Bad"]})");
    // A fresh engine per case keeps one failure from affecting the next, while Bad.json is simply
    // overwritten.
    for (const Case& c : all) {
        dir.write("scenes/Bad.json", c.scene);
        auto e = makeEngine();
        e->loadContent();
        // This object belongs to the scene that is active before the load. It would vanish if the
        // failing load had already replaced that scene, so finding it at the same address shows
        // that no swap took place.
        GameObject& before = e->createObject("Before");
        std::string error = loadError(*e, "Bad");
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // findAny also sees inactive objects, so a half-built root that was never activated would
        // be noticed as well.
        EXPECT_EQ(e->findAny("Root"), nullptr) << "nothing half-loaded: " << c.expected;
        EXPECT_EQ(e->find("Before"), &before) << "the old scene stays";
    }
}

TEST_F(ContentTest, ABadTemplateFailsContentLoadingWithItsPath) {
    // The key "vaule" matches no field of Probe. Such a key has to fail the load, since skipping
    // it would leave the field at its default without a word.
    dir.write("templates/units/bad.json",
              R"({"name": "Bad", "components": [{"type": "Probe", "vaule": 1}]})");
    auto e = makeEngine();
    try {
        e->loadContent();
        FAIL() << "expected a content error";
    } catch (const ContentError& error) {
        // For a template the message has "template:Bad" where a scene error has the object's path,
        // after the file's path relative to the content folder.
        EXPECT_NE(std::string(error.what())
                      .find("templates/units/bad.json: template:Bad: "
                            "Probe.vaule: unknown field"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(e->findTemplate("Bad"), nullptr);
}

TEST_F(ContentTest, BackgroundLoadHoldsActivationAtNinetyPercent) {
    std::string objects;
    // Forty objects are more than one frame builds, which the progress check after the first step
    // depends on. The first object gets no comma before it, so the list stays valid JSON.
    for (int i = 0; i < 40; ++i)
        objects += fmt::format("{}{{\"name\": \"O{}\"}}", i ? "," : "", i);
    dir.write("scenes/scenes.json", R"({"scenes": ["StartScene", "GameScene"]})");
    dir.write("scenes/StartScene.json", R"({"objects": [{"name": "Menu"}]})");
    dir.write("scenes/GameScene.json", "{\"objects\": [" + objects + "]}");
    auto e = makeEngine();
    e->loadContent();
    e->loadScene("StartScene");
    e->step();

    auto load = e->loadSceneAsync("GameScene");
    // Set before the first step, so the load has no chance to activate on its own.
    load->allowSceneActivation = false;
    e->step();
    EXPECT_GT(load->progress(), 0.0f);
    EXPECT_LT(load->progress(), 0.9f) << "building spreads over frames";
    // Twenty more frames are enough to finish the building. Progress then stays at 0.9, since the
    // last tenth stands for the activation that is being held back.
    e->step(20);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_NE(e->find("Menu"), nullptr) << "the old scene runs on meanwhile";
    EXPECT_EQ(e->find("O0"), nullptr) << "staged objects are not found";

    // One step after the release is enough: the objects are already built, and only the change of
    // scenes is left.
    load->allowSceneActivation = true;
    e->step();
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(e->find("Menu"), nullptr);
    // "O39" is the last of the forty, so finding it shows that the list was built to its end.
    EXPECT_NE(e->find("O39"), nullptr);
    EXPECT_EQ(e->activeScene().name(), "GameScene");
    // The build index is the position in scenes.json, counted from 0: "StartScene" is 0 and
    // "GameScene" is 1.
    EXPECT_EQ(e->activeScene().buildIndex(), 1);
}

TEST_F(ContentTest, FieldsAndOperationsAreReachableByName) {
    auto e = makeEngine();
    GameObject& o = e->createObject("O");
    Probe& p = o.addComponent<Probe>();
    const ComponentType* type = e->typeOf(p);
    ASSERT_NE(type, nullptr);
    // Setting a field and calling an operation both take a resolver for references. Only numbers
    // and a text are passed here, so one that finds nothing will do.
    struct NoRefs : RefResolver {
        GameObject* resolve(std::string_view) const override { return nullptr; }
    } none;
    type->set(p, *type->field("value"), 41, none);
    EXPECT_EQ(type->get(p, *type->field("value")), 41);
    // An operation without a result returns JSON null, which compares equal to nullptr. The call
    // raises the value from 41 to 42.
    EXPECT_EQ(type->operation("Bump")->call(p, Json::array(), none), nullptr);
    EXPECT_EQ(p.value, 42);
    // "Add" returns the sum and also stores it: value goes from 42 to 2 + 3 = 5. The two refused
    // calls that follow, one with too few arguments and one with a text for an integer, must leave
    // it at 5.
    EXPECT_EQ(type->operation("Add")->call(p, Json::array({2, 3}), none), 5);
    EXPECT_THROW(type->operation("Add")->call(p, Json::array({2}), none), FieldError);
    EXPECT_THROW(type->set(p, *type->field("value"), "text", none), FieldError);
    EXPECT_EQ(p.value, 5) << "a refused value changes nothing";
    Json dump = type->dump(p);
    EXPECT_EQ(dump["type"], "Probe");
    EXPECT_EQ(dump["value"], 5);
}

}  // namespace
}  // namespace kw::test

namespace kw::test {
namespace {

// A second component class, needed only to claim a name that is already taken.
struct OtherProbe : Component {};

TEST(TypeRegistryTest, RegisteringAClassAgainKeepsItsEntryAndANameClashIsRefused) {
    TypeRegistry registry;
    ComponentType& first = registry.add<Probe>("Probe");
    // The addresses are compared, not the contents: a repeated registration must hand back the
    // same entry, so references taken earlier stay valid.
    EXPECT_EQ(&registry.add<Probe>("Probe"), &first) << "registration functions may run twice";
    EXPECT_EQ(registry.all().size(), 1u);
    // The same name for a different class is refused, and the lookup below shows that the first
    // entry is still the one in place.
    EXPECT_THROW(registry.add<OtherProbe>("Probe"), std::logic_error);
    EXPECT_EQ(registry.find("Probe"), &first);
}

}  // namespace
}  // namespace kw::test
