// Building the navigation mesh: from a scene as it activates, from surfaces added in code, and
// the settings that cannot work.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/platform/nav/nav_fixture.h"

namespace kw::test {
namespace {

// Checks how a navigation mesh comes to exist and what agents can do before and after it does.
// Each test sets up its own NavScene, gives it surfaces, builds by loading a scene or calling
// rebuild, then questions the world or steps the engine and looks at the agents. An agent counts
// in the crowd only after an engine step with a mesh in place. The scene here has a lane from z =
// -40 to 40, an unwalkable box across it at z = 20 and one agent at z = -30.
Json laneScene() {
    return Json::parse(R"({"objects": [
        {"name": "Lane", "position": [0, 0, 0],
         "components": [{"type": "NavSurface", "size": [12, 0, 80]}]},
        {"name": "Block", "position": [0, 0, 20],
         "components": [{"type": "NavSurface", "size": [20, 3, 2], "walkable": false}]},
        {"name": "Runner", "position": [0, 0, -30],
         "components": [{"type": "NavAgent", "speed": 5, "radius": 0.6,
                         "avoidance": "Low"}]}
    ]})");
}

TEST(NavBuild, SceneActivationBuildsFromItsSurfaces) {
    NavScene s;
    s.engine.loadSceneFromJson(laneScene(), "Lane");
    ASSERT_TRUE(s.world->ready()) << s.world->buildInfo().error;
    const NavBuildInfo& info = s.world->buildInfo();
    EXPECT_EQ(info.surfaces, 2);
    EXPECT_GT(info.polygons, 0);
    EXPECT_GE(info.tilesX * info.tilesZ, 1);

    // On the ground, a mesh point lies right below; beyond the search radius, none.
    auto on = s.world->nearestPoint({3, 0, -10});
    ASSERT_TRUE(on.has_value());
    EXPECT_LT(distanceXZ(*on, {3, 0, -10}), 0.01f);
    // The lane's edge is at x = 6, so this point is 54 units from the nearest mesh.
    EXPECT_FALSE(s.world->nearestPoint({60, 0, 0}).has_value());

    // The blocking box cuts the lane in two.
    EXPECT_TRUE(s.world->pathExists({0, 0, -30}, {0, 0, 10}, 0.5f));
    // The box spans x from -10 to 10 and the lane only -6 to 6, so no gap is left beside it. The
    // target at z = 10 lies in front of the box, the one at z = 30 behind it.
    EXPECT_FALSE(s.world->pathExists({0, 0, -30}, {0, 0, 30}, 0.5f));

    // The agent read its fields from content and joins the crowd at the first navigation phase.
    auto* runner = s.engine.find("Runner")->getComponent<NavAgent>();
    EXPECT_FLOAT_EQ(runner->radius, 0.6f);
    EXPECT_EQ(runner->avoidance, AvoidanceQuality::Low);
    s.engine.step();
    EXPECT_TRUE(runner->isOnNavMesh());
    EXPECT_EQ(s.world->agentsInCrowd(), 1);
}

TEST(NavBuild, OperationsAreReachableByName) {
    NavScene s;
    s.engine.loadSceneFromJson(laneScene(), "Lane");
    s.engine.step();
    auto* runner = s.engine.find("Runner")->getComponent<NavAgent>();
    const ComponentType* type = s.engine.typeOf(*runner);
    ASSERT_NE(type, nullptr);
    // No argument passed below refers to an object, so a resolver that answers null is enough.
    struct NoRefs final : RefResolver {
        GameObject* resolve(std::string_view) const override { return nullptr; }
    } refs;
    // The outer list holds the arguments and the inner one is the single point. z = 10 lies before
    // the box, so a path exists.
    EXPECT_EQ(type->operation("setDestination")->call(*runner, Json::array({{0, 0, 10}}), refs),
              true);
    EXPECT_EQ(type->operation("hasPath")->call(*runner, Json::array(), refs), true);
    Json destination = type->operation("destination")->call(*runner, Json::array(), refs);
    EXPECT_NEAR(destination[2].get<float>(), 10.0f, 0.01f);
}

TEST(NavBuild, SceneWithoutSurfacesBuildsNothing) {
    NavScene s;
    s.engine.loadSceneFromJson(Json::parse(R"({"objects": [{"name": "Menu"}]})"), "Menu");
    EXPECT_FALSE(s.world->ready());
    // The whole text is compared, so rewording the message breaks this test.
    EXPECT_EQ(s.world->buildInfo().error, "no walkable surface");
    EXPECT_FALSE(s.world->nearestPoint({0, 0, 0}).has_value());
}

TEST(NavBuild, RebuildTakesSurfacesAddedInCodeAndKeepsWaitingAgents) {
    NavScene s;
    NavAgent& a = s.agent({0, 0, -20});
    s.engine.step();
    // Without a mesh the step has nothing to put the agent on, and a destination is refused
    // instead of being kept for later.
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_FALSE(a.setDestination({0, 0, 20}));

    layLane(s);
    s.build();
    s.engine.step();
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_TRUE(a.setDestination({0, 0, 20}));
    EXPECT_TRUE(a.hasPath());

    // A second build drops the old mesh; the agent rejoins where it stands and plans toward
    // its destination again.
    s.engine.step(30);
    glm::vec3 before = a.transform().position();
    // This strip covers x from 34 to 46, well apart from the lane, so it changes the surface count
    // but not the agent's route.
    s.ground({40, 0, 0}, {12, 0, 120});
    s.build();
    EXPECT_EQ(s.world->buildInfo().surfaces, 2);
    s.engine.step();
    EXPECT_TRUE(a.isOnNavMesh());
    // At speed 6 and 60 frames a second one step walks at most 0.1, so 0.2 allows walking but no
    // jump.
    EXPECT_LT(distanceXZ(a.transform().position(), before), 0.2f);
    EXPECT_TRUE(a.hasPath());
    s.engine.step(30);
    // Half a second at speed 6 covers up to 3 units. Passing 2 shows that the agent walks on
    // without a new setDestination.
    EXPECT_GT(a.transform().position().z, before.z + 2.0f);
}

TEST(NavBuild, RaisedPlatformIsWalkableOnTop) {
    NavScene s;
    s.ground({0, 1, 0}, {10, 2, 10});  // top at y = 2
    s.build();
    auto p = s.world->nearestPoint({0, 2, 0});
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->y, 2.0f, 0.25f);
}

TEST(NavBuild, CopiesOfATemplateJoinWhereTheyAreMade) {
    NavScene s;
    layLane(s);
    s.build();
    GameObject& minion = s.engine.addTemplate(Json::parse(R"({"name": "Minion",
        "components": [{"type": "NavAgent", "speed": 4, "radius": 0.7}]})"));
    GameObject& copy = s.engine.instantiate(minion, {2, 0, -30}, glm::quat(1, 0, 0, 0));
    auto* agent = copy.getComponent<NavAgent>();
    ASSERT_NE(agent, nullptr);
    // The copy can plan at once, before any step has run.
    EXPECT_TRUE(agent->setDestination({2, 0, 30}));
    EXPECT_TRUE(agent->hasPath());
    s.engine.step();
    // The count is 1, not 2: the template has a NavAgent too but must stay out of the crowd.
    EXPECT_EQ(s.world->agentsInCrowd(), 1);
    EXPECT_LT(distanceXZ(copy.transform().position(), {2, 0, -30}), 0.1f);
    s.engine.step(60);
    // One second at speed 4 reaches z = -26 at best. Asking for -28 leaves time to speed up.
    EXPECT_GT(copy.transform().position().z, -28.0f);
}

TEST(NavBuild, CostlyAreasAreWalkedAround) {
    // A field with a patch of area 1 in its middle, between start and destination.
    NavScene s;
    s.ground({0, 0, 0}, {40, 0, 40});
    // The patch lies within the field at the same height, covering -5 to 5 in x and z. The test
    // depends on area 1 winning where the two overlap.
    GameObject& patch = s.ground({0, 0, 0}, {10, 0, 10});
    patch.getComponent<NavSurface>()->area = 1;
    s.build();
    auto crossing = [&](float cost) {
        // Set before the destination, so that the path is planned with this cost.
        s.world->setAreaCost(1, cost);
        NavAgent& a = s.agent({0, 0, -15});
        s.engine.step();
        EXPECT_TRUE(a.setDestination({0, 0, 15}));
        float closest = 1e9f;
        for (int f = 0; f < 60 * 12; ++f) {
            s.engine.step();
            glm::vec3 p = a.transform().position();
            // The larger of |x| and |z| is the half side of the centred square through the point:
            // (5.2, 0) gives 5.2, the middle gives 0.
            closest = std::min(closest, std::max(std::abs(p.x), std::abs(p.z)));
        }
        EXPECT_LT(distanceXZ(a.transform().position(), {0, 0, 15}), 0.01f);
        // The agent now stands on the destination, where it would be in the way of the next
        // crossing.
        a.setEnabled(false);
        return closest;  // how far inside the patch's square it came (below 5: inside)
    };
    EXPECT_LT(crossing(1.0f), 1.0f);
    // Straight through, 10 of the 30 units would cost fifty times as much, while going round the
    // corners is only about 32.4 units long. 4.5 instead of 5 allows for a slightly clipped edge.
    EXPECT_GT(crossing(50.0f), 4.5f);
}

TEST(NavBuild, RejectsUnworkableSettings) {
    struct Case {
        const char* what;
        NavSettings settings;
        const char* error;
    };
    NavSettings bigTile;
    // 250 is below 255 by itself; the border added to the tile takes it over.
    bigTile.tileSize = 250;
    NavSettings noHeight;
    noHeight.agentHeight = 0.1f;
    const Case cases[] = {
        {"tile with its border over 255 cells", bigTile, "too large"},
        {"agent lower than three cells", noHeight, "out of range"},
    };
    for (const Case& c : cases) {
        NavScene s(c.settings);
        layLane(s);
        // Calls rebuild directly, because the fixture's build() asserts success. The lane is sound
        // ground, so only the settings can make it fail.
        EXPECT_FALSE(s.world->rebuild()) << c.what;
        EXPECT_NE(s.world->buildInfo().error.find(c.error), std::string::npos)
            << c.what << ": " << s.world->buildInfo().error;
        EXPECT_FALSE(s.world->ready()) << c.what;
    }
}

}  // namespace
}  // namespace kw::test
