// Obstacles: agents walk around them and through once they are gone; a unit that stands still
// to fight swaps its agent for an obstacle and back without anyone jumping.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/platform/nav/nav_fixture.h"

namespace kw::test {
namespace {

// A corridor 8 wide and 60 long along z.
void layCorridor(NavScene& s) {
    // Covers x from -4 to 4 and z from -30 to 30. The obstacle sizes in the tests are chosen
    // against this width.
    s.ground({0, 0, 0}, {8, 0, 60});
}

// Largest distance any agent moved in one frame, and the closest any came to `point`.
struct Watch {
    std::vector<NavAgent*> agents;
    // Runs parallel to agents: last[i] is where agents[i] stood at the previous frame.
    std::vector<glm::vec3> last;
    float maxStep = 0;
    float closest = 1e9f;
    // The origin by default, which is where the first test puts its obstacle.
    glm::vec3 point{0.0f};

    // Call it once agents is filled and before the first frame(), which indexes last by agent. It
    // leaves maxStep and closest as they are.
    void start() {
        last.clear();
        for (NavAgent* a : agents)
            last.push_back(a->transform().position());
    }
    void frame() {
        for (size_t i = 0; i < agents.size(); ++i) {
            glm::vec3 p = agents[i]->transform().position();
            // A step is measured in all three axes, so a jump in height counts too, while the
            // distance to point ignores height.
            maxStep = std::max(maxStep, glm::length(p - last[i]));
            closest = std::min(closest, distanceXZ(p, point));
            last[i] = p;
        }
    }
};

TEST(NavObstacle, AgentsWalkAroundAnEnabledObstacleAndThroughOnceItIsGone) {
    NavScene s;
    layCorridor(s);
    s.build();
    NavObstacle& o = s.obstacle({0, 0, 0}, 1.0f, true);
    // Enabling alone does not cut the mesh; the obstacle is applied during this step.
    s.engine.step();
    EXPECT_TRUE(o.isApplied());
    EXPECT_EQ(s.world->obstaclesInMesh(), 1);

    Watch w;
    for (float x : {-1.0f, 0.0f, 1.0f}) {
        NavAgent& a = s.agent({x, 0, -25});
        w.agents.push_back(&a);
    }
    s.engine.step();
    for (NavAgent* a : w.agents) {
        // Each agent keeps its own x, so the middle one's straight line runs through the
        // obstacle's centre and it has to go round.
        ASSERT_TRUE(a->setDestination({a->transform().position().x, 0, 25}));
        EXPECT_TRUE(a->hasPath());
    }
    w.start();
    for (int f = 0; f < 60 * 12; ++f) {
        s.engine.step();
        w.frame();
    }
    // The obstacle's radius, widened by the mesh's agent radius, less a cell of voxel error.
    EXPECT_GE(w.closest, 1.0f + 0.5f - 0.25f);
    for (NavAgent* a : w.agents)
        EXPECT_GT(a->transform().position().z, 24.0f);

    o.setEnabled(false);
    s.engine.step();
    EXPECT_FALSE(o.isApplied());
    EXPECT_EQ(s.world->obstaclesInMesh(), 0);
    // A fresh Watch is needed because closest only ever falls, and w's value comes from the walk
    // around the obstacle.
    Watch back;
    // This agent started at x = 0, so its way back leads over the spot where the obstacle stood.
    back.agents = {w.agents[1]};
    back.start();
    ASSERT_TRUE(w.agents[1]->setDestination({0, 0, -25}));
    for (int f = 0; f < 60 * 12; ++f) {
        s.engine.step();
        back.frame();
    }
    // Within 0.5 of the centre is inside the former radius of 1, which the agent can reach only if
    // the hole has closed.
    EXPECT_LT(back.closest, 0.5f);
}

TEST(NavObstacle, ObstacleAcrossTheCorridorCutsThePathUntilDisabled) {
    struct Case {
        const char* what;
        NavObstacleShape shape;
    };
    for (const Case c :
         {Case{"cylinder", NavObstacleShape::Cylinder}, Case{"box", NavObstacleShape::Box}}) {
        NavScene s;
        layCorridor(s);
        s.build();
        // A radius of 3.6 leaves 0.4 on either side of the corridor, too narrow for an agent of
        // radius 0.5. The box gets the full width of 8 below.
        NavObstacle& o = s.obstacle({0, 0, 0}, 3.6f);
        o.shape = c.shape;
        o.size = {8, 2, 1};
        NavAgent& a = s.agent({0, 0, -20});
        // Puts the agent on the mesh while the obstacle is still off.
        s.engine.step();
        o.setEnabled(true);
        EXPECT_TRUE(a.setDestination({0, 0, 20})) << c.what;
        EXPECT_TRUE(a.hasPath()) << c.what << ": the obstacle is not in the mesh before the phase";
        s.engine.step();
        // A cut-off destination is still accepted; only hasPath tells that it cannot be reached.
        EXPECT_TRUE(a.setDestination({0, 0, 20})) << c.what;
        EXPECT_FALSE(a.hasPath()) << c.what;
        o.setEnabled(false);
        // Removal takes a step as well, just as adding does.
        s.engine.step();
        EXPECT_TRUE(a.setDestination({0, 0, 20})) << c.what;
        EXPECT_TRUE(a.hasPath()) << c.what;
    }
}

TEST(NavObstacle, BoxTurnsWithItsObject) {
    NavScene s;
    layCorridor(s);
    s.build();
    // A long thin box along z blocks nothing; turned a quarter it closes the corridor.
    NavObstacle& o = s.obstacle({0, 0, 0}, 0.5f);
    o.shape = NavObstacleShape::Box;
    // Along z the box leaves 3.5 units free on either side. After a quarter turn its length of 9
    // covers the width of 8.
    o.size = {1, 2, 9};
    o.setEnabled(true);
    s.engine.step();
    EXPECT_TRUE(s.world->pathExists({0, 0, -20}, {0, 0, 20}, 0.5f));
    // Only the transform changes, with no call on the obstacle, so the next step has to notice the
    // turn by itself.
    o.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    s.engine.step();
    EXPECT_FALSE(s.world->pathExists({0, 0, -20}, {0, 0, 20}, 0.5f));
}

TEST(NavObstacle, MovedOrDestroyedObstaclesLeaveTheMesh) {
    NavScene s;
    layCorridor(s);
    s.build();
    NavObstacle& o = s.obstacle({0, 0, -10}, 3.6f, true);
    s.engine.step();
    EXPECT_FALSE(s.world->pathExists({0, 0, -20}, {0, 0, 20}, 0.5f));
    // The obstacle now reaches no nearer than z = 36.4, and the corridor ends at 30.
    o.transform().setPosition({0, 0, 40});  // off the corridor's end
    s.engine.step();
    EXPECT_TRUE(s.world->pathExists({0, 0, -20}, {0, 0, 20}, 0.5f));
    // Moving it back shows that a moved obstacle is cut in again at its new place, not merely
    // removed from the old one.
    o.transform().setPosition({0, 0, 10});
    s.engine.step();
    EXPECT_FALSE(s.world->pathExists({0, 0, -20}, {0, 0, 20}, 0.5f));
    s.engine.destroy(o.gameObject());
    s.engine.step();  // destroyed at the end of this frame
    s.engine.step();
    EXPECT_EQ(s.world->obstaclesInMesh(), 0);
    EXPECT_TRUE(s.world->pathExists({0, 0, -20}, {0, 0, 20}, 0.5f));
}

TEST(NavObstacle, ManySwitchedOnInOneFrameAreAllApplied) {
    NavScene s;
    s.ground({0, 0, 0}, {60, 0, 200});
    s.build();
    std::vector<NavObstacle*> all;
    all.reserve(150);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 15; ++column)
            all.push_back(&s.obstacle({-25.0f + column * 3.5f, 0, -80.0f + row * 9.0f}, 0.5f));
    // A step with everything still off, so that all 150 are switched on within one later frame.
    s.engine.step();
    for (NavObstacle* o : all)
        o->setEnabled(true);
    s.engine.step();
    EXPECT_EQ(s.world->obstaclesInMesh(), 150);
    for (NavObstacle* o : all)
        EXPECT_TRUE(o->isApplied());
    // Each one is in the mesh: no mesh point at its centre.
    for (NavObstacle* o : all) {
        auto p = s.world->nearestPoint(o->transform().position());
        ASSERT_TRUE(p.has_value());
        // The radius of 0.5 widened by the agent radius of 0.5 puts the hole's edge 1 unit out;
        // 0.7 leaves room for voxel error.
        EXPECT_GT(distanceXZ(*p, o->transform().position()), 0.7f);
    }
    for (NavObstacle* o : all)
        o->setEnabled(false);
    s.engine.step();
    EXPECT_EQ(s.world->obstaclesInMesh(), 0);
}

TEST(NavObstacle, WithoutCarvingTheCrowdSteersAroundIt) {
    NavScene s;
    layCorridor(s);
    s.build();
    NavObstacle& o = s.obstacle({0, 0, 0}, 1.0f);
    // Set before enabling, so that no step sees the obstacle enabled with carving on.
    o.carve = false;
    o.setEnabled(true);
    // Read after the obstacle is enabled but before the step, which is where carving would change
    // the mesh.
    uint64_t version = s.world->meshVersion();
    Watch w;
    w.agents = {&s.agent({0, 0, -20}), &s.agent({0.3f, 0, -23})};
    s.engine.step();
    EXPECT_EQ(s.world->meshVersion(), version);
    EXPECT_EQ(s.world->obstaclesInMesh(), 0);
    for (NavAgent* a : w.agents)
        ASSERT_TRUE(a->setDestination({0, 0, 20}));
    w.start();
    for (int f = 0; f < 60 * 10; ++f) {
        s.engine.step();
        w.frame();
    }
    // The mesh has no hole here, so the limit is the bare radius, without the widening by an agent
    // radius.
    EXPECT_GE(w.closest, 1.0f);
    // Both agents share one destination and cannot both stand on it, hence the wide margin from
    // 20.
    for (NavAgent* a : w.agents)
        EXPECT_GT(a->transform().position().z, 15.0f);
    // It stays where its object is.
    EXPECT_EQ(o.transform().position(), glm::vec3(0.0f));
}

// A unit standing to fight: agent off, obstacle on; walking on: radius 0.2, obstacle off,
// agent back two frames later, radius growing back by 0.05 every 0.2 s.
TEST(NavObstacle, StandingStillAndWalkingOnMovesNobodyAbruptly) {
    // Runs the whole sequence twice, with the crowd advancing every frame and every second frame,
    // since each swap must be smooth in both.
    for (int stepFrames : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "crowd step every " << stepFrames);
        NavSettings settings;
        settings.crowdStepFrames = stepFrames;
        NavScene s(settings);
        layCorridor(s);
        s.build();
        NavAgent& fighter = s.agent({0, 0, 0}, 3.5f, 0.5f, "Fighter");
        // Agent and obstacle sit on the same object and are never enabled together: standing uses
        // the obstacle, walking the agent.
        NavObstacle& stand = fighter.gameObject().addComponent<NavObstacle>();
        stand.radius = 0.5f;
        stand.setEnabled(false);
        Watch w;
        w.agents = {&fighter};
        // Six walkers at x from -2.5 to 2.5, alternating between z = -20 and -22 so that they do
        // not start as one solid row.
        for (int i = 0; i < 6; ++i)
            w.agents.push_back(&s.agent({-2.5f + i, 0, -20.0f - (i % 2) * 2}, 3.5f));
        s.engine.step();
        // Starts at 1 because index 0 is the fighter, which gets no destination until it walks on.
        for (size_t i = 1; i < w.agents.size(); ++i)
            ASSERT_TRUE(
                w.agents[i]->setDestination({w.agents[i]->transform().position().x, 0, 25}));
        // Started only once, so maxStep covers both swaps as well as plain walking. The limit at
        // the end works out at about 0.14 a frame.
        w.start();
        const float dt = 1.0f / 60.0f;
        // Three seconds at 3.5 bring the front walkers from z = -20 to about -9.5 at most, so they
        // have yet to pass when the fighter freezes.
        for (int f = 0; f < 60 * 3; ++f) {
            s.engine.step();
            w.frame();
        }
        // Freeze while the others pass.
        glm::vec3 standing = fighter.transform().position();
        fighter.setEnabled(false);
        stand.setEnabled(true);
        w.closest = 1e9f;
        w.point = standing;
        // Leaves out the fighter, whose distance to its own spot is zero.
        std::vector<NavAgent*> walkers(w.agents.begin() + 1, w.agents.end());
        for (int f = 0; f < 60 * 6; ++f) {
            s.engine.step();
            w.frame();
            // The two radii of 0.5 less 0.25 of voxel error give 0.75, checked in every frame from
            // the swap onwards.
            for (NavAgent* a : walkers)
                ASSERT_GE(distanceXZ(a->transform().position(), standing), 0.5f + 0.5f - 0.25f)
                    << "frame " << f;
        }
        // Compared exactly: nothing may move the object while its agent is off.
        EXPECT_EQ(fighter.transform().position(), standing);

        // Walk on.
        float target = fighter.radius;
        fighter.setRadius(0.2f);
        stand.setEnabled(false);
        // In these two frames neither component is on, which gives the mesh time to close before
        // the agent comes back.
        for (int f = 0; f < 2; ++f) {
            s.engine.step();
            w.frame();
        }
        fighter.setEnabled(true);
        ASSERT_TRUE(fighter.setDestination({0, 0, 25}));
        EXPECT_TRUE(fighter.hasPath());
        float grown = 0.2f;
        for (int f = 0; f < 60 * 8; ++f) {
            // Twelve frames are 0.2 s. Six increases take the radius from 0.2 to 0.5 by about
            // frame 60, leaving some seven seconds at full size.
            if (f % 12 == 0 && grown < target) {
                grown += 0.05f;
                fighter.setRadius(grown);
            }
            s.engine.step();
            w.frame();
        }
        EXPECT_FALSE(stand.isApplied());
        EXPECT_GE(fighter.radius, target - 1e-4f);
        EXPECT_GT(fighter.transform().position().z, 20.0f);
        // Nobody moved faster than walking allows, plus a little push from the crowd.
        EXPECT_LE(w.maxStep, 3.5f * dt * 1.5f + 0.05f);
    }
}

}  // namespace
}  // namespace kw::test
