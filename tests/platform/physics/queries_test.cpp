// Overlap and ray queries through the world: exact shapes from transforms, creation order of
// results, hidden and destroyed colliders, colliders moved within a frame, rays from the screen,
// and no allocation once warm.
#include <gtest/gtest.h>

#include <cmath>

#include "alloc_counter.h"
#include "physics_fixture.h"

namespace kw::test {
namespace {

using QueriesTest = PhysicsTest;

glm::quat yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

struct ScaleCase {
    std::string name;
    glm::vec3 scale;
    glm::quat rotation;
    int shape;                  // 0 sphere, 1 box, 2 capsule along x
    glm::vec3 inside, outside;  // points just within and just beyond the world shape
};

TEST_F(QueriesTest, WorldShapesFollowPositionRotationAndScale) {
    const ScaleCase cases[] = {
        // Radius 1 takes the largest scale, 3.
        {"scaled sphere", {2, 1, 3}, yaw(0), 0, {2.95f, 0, 0}, {3.05f, 0, 0}},
        // Size 2 × scale: half extents 2, 1, 3; then turned a quarter about y (x becomes -z).
        {"scaled box", {2, 1, 3}, yaw(0), 1, {0, 0, 2.95f}, {0, 0, 3.05f}},
        {"scaled turned box", {2, 1, 3}, yaw(90), 1, {2.95f, 0, 0}, {0, 0, 2.05f}},
        // Height 4 along x × 2 = 8 end to end; radius 0.5 × max(1, 3) = 1.5.
        {"scaled capsule end", {2, 1, 3}, yaw(0), 2, {3.95f, 0, 0}, {4.05f, 0, 0}},
        {"scaled capsule side", {2, 1, 3}, yaw(0), 2, {0, 1.45f, 0}, {0, 1.55f, 0}},
    };
    const glm::vec3 origin{100, 0, 50};
    for (const ScaleCase& c : cases) {
        GameObject& o = engine.createObject(c.name);
        o.transform().setPositionAndRotation(origin, c.rotation);
        o.transform().setLocalScale(c.scale);
        if (c.shape == 0) {
            o.addComponent<SphereCollider>().radius = 1;
        } else if (c.shape == 1) {
            o.addComponent<BoxCollider>().size = {2, 2, 2};
        } else {
            auto& cap = o.addComponent<CapsuleCollider>();
            cap.direction = Axis::X;
            cap.height = 4;
            cap.radius = 0.5f;
        }
        EXPECT_EQ(inSphere(origin + c.inside, 0.001f), Names{c.name}) << c.name;
        EXPECT_EQ(inSphere(origin + c.outside, 0.001f), Names{}) << c.name;
        engine.destroy(o);
        engine.step();
    }
}

TEST_F(QueriesTest, ABoxQueryIsExactAndTurnedByItsRotation) {
    ball("near corner", {4.5f, 0, 4.5f});  // in the straight box, 6.4 out along the diagonal
    ball("on axis", {0, 0, 7.3f});
    ball("far", {0, 0, 20});
    // Half extents 5 turned 45°: its corners reach 5√2 ≈ 7.07 along the world axes.
    world.overlapBox({0, 0, 0}, {5, 5, 5}, yaw(45), found);
    EXPECT_EQ(names(found), Names{"on axis"});
    world.overlapBox({0, 0, 0}, {5, 5, 5}, yaw(0), found);
    EXPECT_EQ(names(found), Names{"near corner"});
}

TEST_F(QueriesTest, ResultsComeInCreationOrderWhateverTheCellsAndSlots) {
    // Created far apart, so the grid meets them in a different order than they were made; the
    // first is then moved in, which puts it last in its new cell.
    SphereCollider& first = ball("first", {300, 0, 300});
    ball("second", {25, 0, 25});
    SphereCollider& doomed = ball("doomed", {-25, 0, -25});
    ball("third", {-25, 0, 25});
    engine.destroy(doomed.gameObject());
    engine.step();
    ball("fourth", {25, 0, -25});  // takes the destroyed one's slot in the world
    first.transform().setPosition({-30, 0, -30});
    EXPECT_EQ(inSphere({0, 0, 0}, 50), (Names{"first", "second", "third", "fourth"}));
    world.overlapBox({0, 0, 0}, {50, 5, 50}, yaw(0), found);
    EXPECT_EQ(names(found), (Names{"first", "second", "third", "fourth"}));
    // Leaving the world and joining it again keeps a collider's place.
    first.setEnabled(false);
    engine.find("third")->setActive(false);
    EXPECT_EQ(inSphere({0, 0, 0}, 50), (Names{"second", "fourth"}));
    engine.findAny("third")->setActive(true);
    first.setEnabled(true);
    EXPECT_EQ(inSphere({0, 0, 0}, 50), (Names{"first", "second", "third", "fourth"}));
}

TEST_F(QueriesTest, ABodyOverManyCellsAndTheGroundAreFoundOnce) {
    crate("ground", {0, -0.5f, 200}, {60, 1, 400});  // over far more cells than one body may use
    crate("wall", {0, 1, 0}, {45, 2, 1});
    ball("unit", {3, 0.5f, 3});
    EXPECT_EQ(inSphere({0, 0, 0}, 30), (Names{"ground", "wall", "unit"}));
    EXPECT_EQ(inSphere({0, 0, 390}, 5), Names{"ground"});
    EXPECT_EQ(inSphere({0, 0, 500}, 5), Names{});
}

TEST_F(QueriesTest, LayerMasksChooseWhatIsFound) {
    ball("default", {0, 0, 0});
    ball("third", {1, 0, 0}).layer = 3;
    EXPECT_EQ(inSphere({0, 0, 0}, 5), (Names{"default", "third"}));
    EXPECT_EQ(inSphere({0, 0, 0}, 5, 1u << 3), Names{"third"});
    EXPECT_EQ(inSphere({0, 0, 0}, 5, ~(1u << 3)), Names{"default"});
}

TEST_F(QueriesTest, TriggersCanBeLeftOutOfQueries) {
    Engine other;
    registerPhysicsComponents(other.types());
    PhysicsSettings settings;
    settings.queriesHitTriggers = false;
    PhysicsWorld solidOnly(other, settings);
    other.addSystem(solidOnly);
    GameObject& volume = other.createObject("volume");
    volume.addComponent<SphereCollider>().isTrigger = true;
    GameObject& body = other.createObject("body");
    body.transform().setPosition({0, 0, 3});
    body.addComponent<SphereCollider>();
    std::vector<Collider*> out;
    solidOnly.overlapSphere({0, 0, 0}, 5, out);
    EXPECT_EQ(names(out), Names{"body"});
    RaycastHit hit;
    ASSERT_TRUE(solidOnly.raycast({{0, 0, -10}, {0, 0, 1}}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "body") << "the ray passes through the volume";
}

TEST_F(QueriesTest, NonsenseInputFindsNothingAndBreaksNothing) {
    ball("unit", {0, 0, 0});
    const float nan = std::nanf("");
    EXPECT_EQ(inSphere({nan, 0, 0}, 5), Names{});
    EXPECT_EQ(inSphere({0, 0, 0}, nan), Names{});
    EXPECT_EQ(inSphere({1e30f, 0, -1e30f}, 5), Names{});
    EXPECT_EQ(inSphere({0, 0, 0}, -1), Names{"unit"}) << "a radius is a size";
    EXPECT_EQ(inSphere({0, 0, 0}, 1e30f), Names{"unit"});
    RaycastHit hit;
    EXPECT_FALSE(world.raycast({{0, 0, -10}, {0, 0, 0}}, 100, hit)) << "no direction";
    EXPECT_FALSE(world.raycast({{0, 0, -10}, {0, 0, 1}}, -1, hit)) << "negative range";
    EXPECT_FALSE(world.raycast({{0, 0, -10}, {nan, 0, 1}}, 100, hit));
    EXPECT_EQ(hit.collider, nullptr);
    ASSERT_TRUE(world.raycast({{0, 0, -1e6f}, {0, 0, 1}}, INFINITY, hit)) << "from far away";
    EXPECT_NEAR(hit.distance, 1e6f - 0.5f, 1.0f);
}

TEST_F(QueriesTest, CollidersComeFromContentAndCopies) {
    engine.loadSceneFromJson(Json::parse(R"({"objects": [
        {"name": "Post", "position": [0, 0, 0], "scale": [1, 1, 1], "components": [
            {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.5, "height": 4,
             "direction": "X", "layer": 2}]},
        {"name": "Gate", "position": [20, 0, 0], "components": [
            {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}]},
        {"name": "Ball", "position": [40, 0, 0], "components": [
            {"type": "SphereCollider", "radius": 3}]}]})"),
                             "test");
    // The capsule lies along x from -2 to 2, one unit up; only layer 2.
    EXPECT_EQ(inSphere({1.9f, 1, 0}, 0.05f), Names{"Post"});
    EXPECT_EQ(inSphere({0, 1, 0.6f}, 0.05f), Names{});
    EXPECT_EQ(inSphere({1.9f, 1, 0}, 0.05f, 1u << 0), Names{});
    EXPECT_EQ(inSphere({20.9f, 0, 0}, 0.05f), Names{"Gate"});
    EXPECT_TRUE(found[0]->isTrigger);
    GameObject& copy =
        engine.instantiate(*engine.find("Ball"), glm::vec3(60, 0, 0), glm::quat(1, 0, 0, 0));
    copy.setName("Copy");
    EXPECT_EQ(inSphere({50, 0, 0}, 8), (Names{"Ball", "Copy"}));
}

struct HideCase {
    const char* name;
    void (*hide)(Engine&, Collider&);
    void (*show)(Engine&, Collider&);  // null when hiding cannot be undone
};

TEST_F(QueriesTest, HiddenAndDestroyedCollidersAreNeverFound) {
    const HideCase cases[] = {
        {"disabled", [](Engine&, Collider& c) { c.setEnabled(false); },
         [](Engine&, Collider& c) { c.setEnabled(true); }},
        {"object inactive", [](Engine&, Collider& c) { c.gameObject().setActive(false); },
         [](Engine&, Collider& c) { c.gameObject().setActive(true); }},
        {"parent inactive", [](Engine&, Collider& c) { c.gameObject().parent()->setActive(false); },
         [](Engine&, Collider& c) { c.gameObject().parent()->setActive(true); }},
        {"collider destroyed", [](Engine& e, Collider& c) { e.destroy(c); }, nullptr},
        {"object destroyed", [](Engine& e, Collider& c) { e.destroy(c.gameObject()); }, nullptr},
        {"parent destroyed", [](Engine& e, Collider& c) { e.destroy(*c.gameObject().parent()); },
         nullptr},
    };
    for (const HideCase& c : cases) {
        GameObject& parent = engine.createObject("parent");
        SphereCollider& target = ball(c.name, {0, 0, 0}, 1, &parent);
        ball("witness", {1, 0, 0});
        Ray down{{0, 10, 0}, {0, -1, 0}};
        RaycastHit hit;
        c.hide(engine, target);
        // Seen at once, in the same frame, by every kind of query.
        EXPECT_EQ(inSphere({0, 0, 0}, 5), Names{"witness"}) << c.name;
        world.overlapBox({0, 0, 0}, {5, 5, 5}, yaw(0), found);
        EXPECT_EQ(names(found), Names{"witness"}) << c.name;
        EXPECT_FALSE(world.raycast(down, 100, hit)) << c.name;
        engine.step();
        EXPECT_EQ(inSphere({0, 0, 0}, 5), Names{"witness"}) << c.name << " after a frame";
        if (c.show) {
            c.show(engine, target);
            EXPECT_EQ(inSphere({0, 0, 0}, 5), (Names{c.name, "witness"})) << c.name;
        }
        for (GameObject* root : engine.liveRoots())
            engine.destroy(*root);
        engine.step();
        EXPECT_EQ(world.colliderCount(), 0u) << c.name;
    }
}

// Moves its object by `step` in every update.
class Walker : public Component {
public:
    glm::vec3 step{0.0f};
    void update() override { transform().setPosition(transform().position() + step); }
};

// Scans around a point in every update, as a unit's routine does.
class Scanner : public Component {
public:
    glm::vec3 at{0.0f};
    float radius = 1;
    std::vector<std::vector<std::string>> seen;
    std::vector<Collider*> buffer;
    void update() override {
        engine().system<PhysicsWorld>()->overlapSphere(at, radius, buffer);
        seen.push_back(names(buffer));
    }
};

TEST_F(QueriesTest, ACollidersNewPlaceIsSeenByTheNextQueryOfTheSameFrame) {
    // Updates run in creation order: "early" scans, the walker steps 12 units (over a cell edge),
    // then "late" scans the same spot within the same frame.
    Scanner& early = engine.createObject("early").addComponent<Scanner>();
    SphereCollider& body = ball("walker", {0, 0, 0}, 0.5f);
    body.gameObject().addComponent<Walker>().step = {12, 0, 0};
    Scanner& late = engine.createObject("late").addComponent<Scanner>();
    early.at = late.at = {24, 0, 0};
    engine.step(3);
    EXPECT_EQ(early.seen,
              (std::vector<Names>{{}, {}, {"walker"}}));  // before stepping to 12, 24, 36
    EXPECT_EQ(late.seen, (std::vector<Names>{{}, {"walker"}, {}}));  // after
    EXPECT_EQ(inSphere({12, 0, 0}, 1), Names{}) << "nothing left at an old place";
}

TEST_F(QueriesTest, BoundsAreReCheckedOnlyAfterAMoveAndQueriesCountWhatTheyFind) {
    SphereCollider& mover = ball("mover", {0, 0, 0});
    ball("a", {3, 0, 0});
    ball("b", {40, 0, 0});
    engine.step();
    inSphere({0, 0, 0}, 5);
    const uint64_t passes = world.refreshPasses();
    const uint64_t queries = world.overlapQueries();
    const uint64_t results = world.overlapResults();
    // Nothing moved: a crowd of scans in one frame costs no re-check of every collider.
    EXPECT_EQ(inSphere({0, 0, 0}, 5), (Names{"mover", "a"}));
    EXPECT_EQ(inSphere({40, 0, 0}, 1), Names{"b"});
    EXPECT_EQ(world.refreshPasses(), passes);
    mover.transform().setPosition({40, 0, 0});
    EXPECT_EQ(inSphere({40, 0, 0}, 1), (Names{"mover", "b"}));
    EXPECT_EQ(inSphere({0, 0, 0}, 5), Names{"a"});
    EXPECT_EQ(world.refreshPasses(), passes + 1) << "one pass for the move, not one a query";
    EXPECT_EQ(world.overlapQueries(), queries + 4);
    EXPECT_EQ(world.overlapResults(), results + 6);
}

TEST_F(QueriesTest, MovingAParentMovesItsChildrensColliders) {
    GameObject& squad = engine.createObject("squad");
    ball("member", {2, 0, 0}, 0.5f, &squad);
    squad.transform().setPosition({100, 0, 0});
    EXPECT_EQ(inSphere({102, 0, 0}, 0.1f), Names{"member"});
    EXPECT_EQ(inSphere({2, 0, 0}, 0.1f), Names{});
    squad.transform().setLocalScale({3, 3, 3});  // the child now sits at 106, radius 1.5
    EXPECT_EQ(inSphere({107.4f, 0, 0}, 0.05f), Names{"member"});
}

TEST_F(QueriesTest, FieldsSetAfterAddingAColliderAreSeen) {
    SphereCollider& c = ball("grown", {0, 0, 0}, 4);  // the helper sets the radius after adding
    EXPECT_EQ(inSphere({3.5f, 0, 0}, 0.1f), Names{"grown"});
    c.center = {10, 0, 0};
    c.shapeChanged();
    EXPECT_EQ(inSphere({13.5f, 0, 0}, 0.1f), Names{"grown"});
    c.isTrigger = true;
    c.layer = 2;
    engine.step();  // edits without shapeChanged() are seen from the next frame
    EXPECT_EQ(inSphere({13.5f, 0, 0}, 0.1f, 1u << 2), Names{"grown"});
}

TEST_F(QueriesTest, CollidersMadeBeforeTheWorldJoinedAreFound) {
    Engine other;
    registerPhysicsComponents(other.types());
    GameObject& early = other.createObject("early");
    early.addComponent<SphereCollider>();
    PhysicsWorld late(other);
    other.addSystem(late);
    std::vector<Collider*> out;
    late.overlapSphere({0, 0, 0}, 1, out);
    EXPECT_EQ(names(out), Names{"early"});
}

TEST_F(QueriesTest, ARayHitsTheNearestAndTiesGoToTheFirstCreated) {
    // "late twin" is made first but placed far away, then moved in beside "twin": both boxes'
    // faces are at x = 20, and the grid meets "twin" first.
    BoxCollider& lateTwin = crate("late twin", {500, 0, 500}, {2, 2, 2});
    crate("twin", {21, 0, 0.5f}, {2, 2, 2});
    lateTwin.transform().setPosition({21, 0, -0.5f});
    ball("behind", {30, 0, 0}, 1);
    ball("beside", {10, 0, 3}, 1);
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({{0, 0, 0}, {1, 0, 0}}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "late twin");
    EXPECT_NEAR(hit.distance, 20, 1e-4);
    EXPECT_NEAR(hit.point.x, 20, 1e-4);
    EXPECT_FALSE(world.raycast({{0, 0, 0}, {1, 0, 0}}, 19.9f, hit)) << "beyond the range";
    EXPECT_FALSE(world.raycast({{0, 0, 0}, {-1, 0, 0}}, 100, hit)) << "nothing behind";
    ASSERT_TRUE(world.raycast({{40, 0, 0}, {-2, 0, 0}}, 100, hit)) << "direction is normalised";
    EXPECT_EQ(hit.collider->gameObject().name(), "behind");
    EXPECT_NEAR(hit.distance, 9, 1e-4);

    std::vector<RaycastHit> all;
    world.raycastAll({{0, 0, 0}, {1, 0, 0}}, 100, all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject().name(), "late twin");
    EXPECT_EQ(all[1].collider->gameObject().name(), "twin");
    EXPECT_EQ(all[2].collider->gameObject().name(), "behind");
    EXPECT_NEAR(all[2].distance, 29, 1e-4);
}

TEST_F(QueriesTest, ARayCrossingManyCellsFindsABodyFarAlongIt) {
    ball("far", {-180, 5, 260}, 1);
    ball("off the line", {-90, 5, 125}, 1);
    glm::vec3 from{0, 5, 0}, to{-180, 5, 260};
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({from, glm::normalize(to - from)}, 1000, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "far");
    EXPECT_NEAR(hit.distance, glm::length(to - from) - 1, 1e-3);  // 315 units away
    ASSERT_TRUE(world.raycast({{-180, 50, 260}, {0, -1, 0}}, 1000, hit)) << "straight down";
    EXPECT_EQ(hit.collider->gameObject().name(), "far");
}

TEST_F(QueriesTest, AScreenPointSelectsTheObjectTheCameraShowsThere) {
    GameObject& eye = engine.createObject("Main Camera");
    eye.setTag("MainCamera");
    eye.transform().setPosition({113, 90, 155});
    eye.transform().lookAt({113, 0, 215});
    Camera& camera = eye.addComponent<Camera>();
    crate("ground", {113, -0.5f, 215}, {60, 1, 400});
    ball("left unit", {100, 1, 200}, 1);
    ball("right unit", {130, 1, 240}, 1);
    // Straight behind "right unit" as the camera sees it.
    glm::vec3 away = glm::normalize(glm::vec3(130, 1, 240) - glm::vec3(113, 90, 155));
    ball("hidden unit", glm::vec3(130, 1, 240) + away * 4.0f, 1);
    for (const char* name : {"left unit", "right unit"}) {
        glm::vec3 screen = camera.worldToScreenPoint(engine.find(name)->transform().position());
        RaycastHit hit;
        ASSERT_TRUE(world.raycastFromScreen(camera, {screen.x, screen.y}, hit)) << name;
        EXPECT_EQ(hit.collider->gameObject().name(), name);
    }
    glm::vec3 groundPoint = camera.worldToScreenPoint({120, 0, 220});
    RaycastHit hit;
    ASSERT_TRUE(world.raycastFromScreen(camera, {groundPoint.x, groundPoint.y}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "ground");
    EXPECT_NEAR(hit.point.x, 120, 0.05);
    EXPECT_NEAR(hit.point.z, 220, 0.05);
    EXPECT_FALSE(world.raycastFromScreen(camera, {0, 540}, hit)) << "beside the lane";
}

TEST_F(QueriesTest, WarmQueriesAllocateNothing) {
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 20; ++column)
            ball("unit", {float(column) * 3, 0, float(row) * 40});
    std::vector<RaycastHit> hits;
    RaycastHit hit;
    size_t results = 0;
    auto queries = [&] {
        for (int i = 0; i < 50; ++i) {
            glm::vec3 at{float(i), 0, float(i * 8)};
            results += world.overlapSphere(at, 30, found);
            results += world.overlapBox(at, {10, 2, 20}, yaw(float(i)), found);
            results += world.raycast({at, {0, 0, 1}}, 100, hit);
            results += world.raycastAll({at, {0, 0, 1}}, 100, hits);
        }
    };
    queries();  // warms the output vectors
    // Move every collider (within the cells they already cover) so that the refresh runs too.
    for (GameObject* o : engine.liveRoots())
        o->transform().setPosition(o->transform().position() + glm::vec3(0.1f, 0, 0));
    results = 0;
    long before = allocationCount();
    queries();
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_GT(results, 1000u) << "the queries must find things to show much";
}

}  // namespace
}  // namespace kw::test
