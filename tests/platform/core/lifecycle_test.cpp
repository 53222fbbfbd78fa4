// Lifecycle order, activation, destruction and weak handles.
#include <gtest/gtest.h>

#include "test_components.h"

namespace kw::test {
namespace {

// Runs small scenes frame by frame and checks what happens when. Each Probe writes lines such as
// "A.awake" into a journal reached through a static pointer, which SetUp aims at this fixture's
// own list before a test creates objects. Tests then compare the journal with the expected order,
// or read handles and lookups before and after a step, since some effects come at once and others
// wait for the frame. Probe has to be registered before a scene can name it.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestComponents(engine.types());
        Probe::journal = &journal;
    }
    // The static pointer would outlast the fixture. TearDown runs before the members are
    // destroyed, so probes that go down with the engine no longer have a journal to write to.
    void TearDown() override { Probe::journal = nullptr; }

    std::vector<std::string> journal;
    Engine engine;
};

TEST_F(LifecycleTest, EveryAwakeOfALoadRunsBeforeAnyStartAndStartBeforeTheFirstUpdate) {
    engine.loadSceneFromJson(Json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe"}]},
        {"name": "B", "components": [{"type": "Probe"}]}]})"),
                             "test");
    // Nothing has been stepped yet: awake and enable run inside the load itself, object by object.
    // Start waits for the first frame, where both starts come before either update.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.awake", "A.enable", "B.awake", "B.enable"}));
    engine.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"A.awake", "A.enable", "B.awake", "B.enable",
                                                 "A.start", "B.start", "A.update", "B.update"}));
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenFirstActivated) {
    GameObject& parent = engine.createObject("P");
    // The parent is switched off before the child exists, so the child's component is added under
    // an inactive parent and must not wake, even though the child itself was never deactivated.
    parent.setActive(false);
    GameObject& child = engine.createObject("C", &parent);
    child.addComponent<Probe>();
    engine.step();
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child.activeInHierarchy());

    parent.setActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
    engine.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"C.awake", "C.enable", "C.start", "C.update"}));

    // No step follows: the disable call is made inside setActive, not at the next frame.
    parent.setActive(false);
    EXPECT_EQ(journal.back(), "C.disable");
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameAndHandlesThenReadEmpty) {
    GameObject& o = engine.createObject("Doomed");
    GameObject& child = engine.createObject("Child", &o);
    Probe& p = child.addComponent<Probe>();
    Ref<GameObject> handle(o);
    Ref<Probe> probe(p);
    engine.step();

    // Only marks the object. Handles and find keep returning it until the next step ends, so code
    // that runs in the same frame can still use it.
    engine.destroy(o);
    EXPECT_TRUE(handle) << "still there until the frame's destruction phase";
    EXPECT_EQ(engine.find("Doomed"), &o);
    engine.step();
    EXPECT_FALSE(handle);
    // The probe sits on the child, not on the object that was destroyed, so its empty handle shows
    // that the whole subtree went.
    EXPECT_FALSE(probe);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(engine.find("Doomed"), nullptr);
    EXPECT_EQ(journal.back(), "Child.destroy");
}

TEST_F(LifecycleTest, ACopyLeavesOutWhatIsDestroyedThisFrame) {
    // A slot whose old unit goes at the end of the frame and whose new one came in its place:
    // a copy made in that frame holds only the new one, and no copy of a doomed object is left.
    GameObject& slot = engine.createObject("Slot");
    GameObject& old = engine.createObject("Old", &slot);
    engine.createObject("New", &slot);
    // Of the two probes on the slot only the first is destroyed below, so a correct copy holds
    // exactly one.
    Probe& doomedProbe = slot.addComponent<Probe>();
    slot.addComponent<Probe>();
    engine.step();
    engine.destroy(old);
    engine.destroy(doomedProbe);
    // The copy is made after both destroy calls but before the step that carries them out, while
    // the doomed child and probe still exist in the slot.
    GameObject& copy = engine.instantiate(slot);
    ASSERT_EQ(copy.childCount(), 1);
    EXPECT_EQ(copy.child(0)->name(), "New");
    std::vector<Probe*> probes;
    copy.getComponentsInChildren<Probe>(probes);
    EXPECT_EQ(probes.size(), 1u);
    // Now the destruction runs. The slot drops from two children to one, and the copy keeps its
    // single child, so no mark was carried over to it.
    engine.step();
    EXPECT_EQ(copy.childCount(), 1);
    EXPECT_EQ(slot.childCount(), 1);
}

TEST_F(LifecycleTest, DelayedDestructionWaitsGameTime) {
    GameObject& o = engine.createObject("Later");
    Ref<GameObject> handle(o);
    // The delay runs out on the 30th step, which fits frames of 1/60 s: after 29 steps about 0.483
    // s have passed, after 30 the full 0.5 s.
    engine.destroy(o, 0.5);
    engine.step(29);
    EXPECT_TRUE(handle);
    engine.step(1);
    EXPECT_FALSE(handle);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    GameObject& o = engine.createObject("Keeper");
    Probe& p = o.addComponent<Probe>();
    Ref<Probe> probe(p);
    engine.step();
    engine.destroy(p);
    EXPECT_EQ(o.getComponent<Probe>(), nullptr) << "a component being destroyed is not found";
    engine.step();
    EXPECT_FALSE(probe);
    EXPECT_EQ(engine.find("Keeper"), &o);
    EXPECT_TRUE(o.components().empty());
}

TEST_F(LifecycleTest, FindSeesActiveObjectsInHierarchyOrderAndPaths) {
    GameObject& ui = engine.createObject("Main UI");
    GameObject& panel = engine.createObject("ResourcePanel", &ui);
    GameObject& hidden = engine.createObject("Hidden", &ui);
    hidden.setActive(false);
    GameObject& other = engine.createObject("Other");
    // Two objects share a name and a tag under different roots. "Main UI" was created before
    // "Other", so its panel comes first in hierarchy order and wins a lookup by bare name or by
    // tag.
    GameObject& second = engine.createObject("ResourcePanel", &other);
    panel.setTag("infoPanel");
    second.setTag("infoPanel");

    EXPECT_EQ(engine.find("ResourcePanel"), &panel);
    EXPECT_EQ(engine.find("/Main UI/ResourcePanel"), &panel);
    EXPECT_EQ(engine.find("Other/ResourcePanel"), &second);
    EXPECT_EQ(engine.find("/ResourcePanel"), nullptr) << "anchored paths start at a root";
    EXPECT_EQ(engine.find("Hidden"), nullptr);
    EXPECT_EQ(engine.findAny("Hidden"), &hidden);
    EXPECT_EQ(engine.findWithTag("infoPanel"), &panel);
    EXPECT_EQ(engine.findAllWithTag("infoPanel"), (std::vector<GameObject*>{&panel, &second}));

    // A rename takes effect for lookups at once, without a step. The old name then falls through
    // to the next object that carries it.
    panel.setName("Renamed");
    EXPECT_EQ(engine.find("ResourcePanel"), &second);
    EXPECT_EQ(engine.find("Renamed"), &panel);
}

TEST_F(LifecycleTest, CopiesKeepTheNameChildrenFieldsAndPointInsideReferencesAtTheCopies) {
    // The paths are relative to the object that holds the component: "./Bar/Fill" leads down from
    // the knight, and "../.." leads from "Fill" past "Bar" back up to the knight.
    GameObject& tmpl = engine.addTemplate(Json::parse(R"({
        "name": "Knight", "tag": "Legionnaire",
        "components": [{"type": "Probe", "value": 7, "label": "sir", "target": "./Bar/Fill",
                        "numbers": [1, 2]}],
        "children": [{"name": "Bar", "children": [
            {"name": "Fill", "components": [{"type": "Probe", "peer": "../.."}]}]}]})"));
    GameObject& outside = engine.createObject("Outside");
    engine.step();

    // glm takes w first, so this quaternion is the identity: the copy is moved but not turned.
    GameObject& copy = engine.instantiate(tmpl, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(copy.name(), "Knight");
    EXPECT_EQ(copy.tag(), "Legionnaire");
    EXPECT_EQ(copy.transform().position(), glm::vec3(1, 2, 3));
    ASSERT_EQ(copy.childCount(), 1);
    GameObject* fill = copy.findChild("Bar/Fill");
    ASSERT_NE(fill, nullptr);

    Probe* p = copy.getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value, 7);
    EXPECT_EQ(p->label, "sir");
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(p->target.get(), fill) << "references inside the copy point at the copy";
    EXPECT_EQ(fill->getComponent<Probe>()->peer.get(), p);

    // A reference to something outside the copied tree stays as it is.
    p->target = &outside;
    GameObject& second = engine.instantiate(copy);
    EXPECT_EQ(second.getComponent<Probe>()->target.get(), &outside);
    // The template's own target must still lead to its own "Fill", not to the one in the copy.
    EXPECT_NE(tmpl.getComponent<Probe>()->target.get(), fill) << "the template is untouched";
    EXPECT_FALSE(tmpl.activeInHierarchy()) << "templates never run";
}

TEST_F(LifecycleTest, ATreeIsNotCopiedIntoItself) {
    GameObject& root = engine.createObject("Root");
    GameObject& inner = engine.createObject("Inner", &root);
    // Both the tree's root and an object deeper inside it are tried as the parent. Either would
    // put the copy into the tree that is being copied.
    for (GameObject* into : {&root, &inner}) {
        try {
            engine.instantiate(root, into);
            ADD_FAILURE() << "copied into " << into->path();
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("cannot be copied into itself"), std::string::npos)
                << e.what();
        }
    }
    // The refusal comes before anything is created, so the failed attempts leave no partial copy
    // behind.
    EXPECT_EQ(root.childCount(), 1);
    EXPECT_EQ(inner.childCount(), 0);
    // Beside itself is fine.
    EXPECT_EQ(engine.instantiate(inner, &root).name(), "Inner");
    EXPECT_EQ(root.childCount(), 2);
}

TEST_F(LifecycleTest, PersistentObjectsSurviveSceneLoads) {
    engine.setSceneList({"One", "Two"});
    engine.loadSceneFromJson(Json::parse(R"({"objects": [{"name": "Local"}]})"), "One", 0);
    GameObject& keeper = engine.createObject("NetworkManager");
    engine.dontDestroyOnLoad(keeper);
    Ref<GameObject> local(engine.find("Local"));

    engine.loadSceneFromJson(Json::parse(R"({"objects": [{"name": "Fresh"}]})"), "Two", 1);
    // No step in between: this kind of load replaces the scene before it returns, so the handle to
    // the old object is already empty.
    EXPECT_FALSE(local);
    EXPECT_EQ(engine.find("NetworkManager"), &keeper);
    EXPECT_NE(engine.find("Fresh"), nullptr);
    EXPECT_EQ(engine.activeScene().name(), "Two");
}

}  // namespace
}  // namespace kw::test
