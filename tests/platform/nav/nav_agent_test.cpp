// Agents: walking and arriving, the has-path answer, enabling and disabling, pauses, crowds
// spawned at once, objects moved by game code, and repeatable runs.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/platform/nav/nav_fixture.h"

namespace kw::test {
namespace {

// Steps until the agent has arrived (no distance left) or `frames` have run; the frames used.
// `maxStep`, if given, receives the longest move of one frame.
int walk(NavScene& s, NavAgent& a, int frames, float* maxStep = nullptr) {
    glm::vec3 last = a.transform().position();
    // Counting from 1 makes the result the number of steps run. A result equal to frames normally
    // means that time ran out, so callers check for less.
    for (int f = 1; f <= frames; ++f) {
        s.engine.step();
        glm::vec3 p = a.transform().position();
        if (maxStep)
            *maxStep = std::max(*maxStep, glm::length(p - last));
        last = p;
        // The distance is also 0 for an agent whose path was cleared, so this works as an arrival
        // test only after a destination has been set.
        if (a.remainingDistance() == 0)
            return f;
    }
    return frames;
}

TEST(NavAgent, WalksTheLaneAndArrives) {
    struct Case {
        float stoppingDistance;
        float within;
        int crowdStepFrames;
    };
    // The first case must land on the target, the second may stop 3 units short, and the third
    // updates the crowd on every second frame only.
    for (const Case c : {Case{0, 1e-5f, 1}, Case{3, 3.05f, 1}, Case{0, 1e-5f, 2}}) {
        SCOPED_TRACE(::testing::Message() << "stopping distance " << c.stoppingDistance
                                          << ", crowd step every " << c.crowdStepFrames);
        NavSettings settings;
        settings.crowdStepFrames = c.crowdStepFrames;
        NavScene s(settings);
        layLane(s);
        s.build();
        NavAgent& a = s.agent({-2, 0, -50}, 8.0f);
        a.stoppingDistance = c.stoppingDistance;
        // Puts the agent into the crowd before it gets a destination.
        s.engine.step();
        ASSERT_TRUE(a.setDestination({3, 0, 50}));
        EXPECT_TRUE(a.hasPath());
        EXPECT_NEAR(a.remainingDistance(), std::hypot(5.0f, 100.0f), 0.5f);

        // 100 units at 8 per second, with time to speed up and slow down.
        float maxStep = 0;
        // 1200 frames are 20 seconds at 60 steps a second; the walk itself takes about 12.5 at
        // full speed.
        int used = walk(s, a, 60 * 20, &maxStep);
        EXPECT_LT(used, 60 * 20);
        // At 8 units a second a frame covers 0.133, and a tenth more is allowed. With a crowd step
        // every second frame, moving only on those frames would give jumps of about 0.267 and fail
        // here.
        EXPECT_LE(maxStep, 8.0f / 60.0f * 1.1f);
        glm::vec3 at = a.transform().position();
        EXPECT_LE(distanceXZ(at, {3, 0, 50}), c.within);
        EXPECT_EQ(at.y, 0.0f);
        // The path remains after arrival, so hasPath() does not tell whether an agent is still
        // walking.
        EXPECT_TRUE(a.hasPath());
        EXPECT_EQ(a.velocity(), glm::vec3(0.0f));
        // Heading: it walked toward +z.
        EXPECT_GT(a.transform().forward().z, 0.9f);
        // Arrived agents stay put.
        s.engine.step(30);
        EXPECT_EQ(a.transform().position(), at);
    }
}

TEST(NavAgent, ArrivingWithoutStoppingDistanceLandsExactlyOnTheDestination) {
    NavScene s;
    layLane(s);
    s.build();
    NavAgent& a = s.agent({0, 0, -10}, 4.0f);
    s.engine.step();
    ASSERT_TRUE(a.setDestination({1.5f, 0, 5}));
    walk(s, a, 60 * 10);
    glm::vec3 d = a.transform().position() - a.destination();
    // The squared distance is compared, so 1e-10 means within 1e-5 units of the destination.
    EXPECT_LT(glm::dot(d, d), 1e-10f);
}

TEST(NavAgent, WalksALongRouteAroundStandingUnits) {
    // 400 units of lane cut by staggered obstacles: a route of far more polygons than the
    // crowd is handed at once.
    NavScene s;
    s.ground({0, 0, 0}, {12, 0, 400});
    s.build();
    // The obstacles alternate between x = -3 and x = 3 and stand 12 apart, from z = -180 to z =
    // 168. They are added after build(), on top of the finished mesh.
    for (int i = 0; i < 30; ++i)
        s.obstacle({i % 2 ? 3.0f : -3.0f, 0, -180.0f + i * 12.0f}, 1.5f, true);
    NavAgent& a = s.agent({0, 0, -195}, 10.0f);
    s.engine.step();
    ASSERT_TRUE(a.setDestination({0, 0, 195}));
    EXPECT_TRUE(a.hasPath());
    // The straight line is 390 units, so the distance must cover the whole route and not just the
    // part the crowd has been given.
    EXPECT_GT(a.remainingDistance(), 380.0f);
    int used = walk(s, a, 60 * 60);
    EXPECT_LT(used, 60 * 60);
    EXPECT_LT(distanceXZ(a.transform().position(), {0, 0, 195}), 0.01f);
}

// Ground: a lane 12 × 120, a wall cutting off its far end (z > 40), and an island apart.
class HasPath : public ::testing::Test {
protected:
    void SetUp() override {
        layLane(s);
        // The wall is 14 wide on a lane of 12, so there is no way past its ends. It is 1 thick
        // around z = 40, which puts its near face at 39.5.
        s.ground({0, 1, 40}, {14, 2, 1}, false);
        // Spans x from 35 to 45, while the lane ends at 6, so no route leads across.
        s.ground({40, 0, 0}, {10, 0, 10});
        s.build();
        a = &s.agent({0, 0, -40});
        s.engine.step();
    }
    NavScene s;
    NavAgent* a = nullptr;
};

TEST_F(HasPath, AnswersAtOnceWhenTheDestinationIsSet) {
    // The mesh is shrunk from the lane's edge at x = 6 by the build radius and a voxel.
    auto edgePoint = s.world->nearestPoint({8, 0, 0});
    ASSERT_TRUE(edgePoint.has_value());
    // The edge is measured from the built mesh, and the targets below are set relative to it, so
    // they keep their meaning if the mesh shifts slightly.
    const float edge = edgePoint->x;
    EXPECT_GT(edge, 5.0f);
    EXPECT_LT(edge, 5.6f);
    struct Case {
        const char* what;
        glm::vec3 target;
        bool set;
        bool path;
    };
    // The two answers differ: set says that the target was near enough to the mesh to be accepted,
    // path says that the agent can really get there. With a radius of 0.5, a target 0.45 past the
    // edge counts as reached and one 0.75 past it does not. The target at x = 100 is refused
    // outright.
    const Case cases[] = {
        {"open lane", {2, 0, 30}, true, true},
        {"on the mesh's edge", {edge, 0, 0}, true, true},
        {"within the agent's radius beyond the edge", {edge + 0.45f, 0, -10}, true, true},
        {"a radius and a half beyond the edge", {edge + 0.75f, 0, -10}, true, false},
        {"two units off the edge", {edge + 2, 0, 0}, true, false},
        {"far off the mesh", {100, 0, 0}, false, false},
        {"behind the wall", {0, 0, 50}, true, false},
        {"on the island", {40, 0, 0}, true, false},
    };
    // One agent takes all the targets without a step in between, so each answer must come from the
    // call itself and replace the one before.
    for (const Case& c : cases) {
        EXPECT_EQ(a->setDestination(c.target), c.set) << c.what;
        EXPECT_EQ(a->hasPath(), c.path) << c.what;
    }
}

TEST_F(HasPath, LargerAgentsReachFurther) {
    auto edgePoint = s.world->nearestPoint({8, 0, 0});
    ASSERT_TRUE(edgePoint.has_value());
    // 1.2 past the edge lies beyond the default radius but inside the 1.5 set below.
    glm::vec3 beyond{edgePoint->x + 1.2f, 0, 0};
    ASSERT_TRUE(a->setDestination(beyond));
    EXPECT_FALSE(a->hasPath());
    a->setRadius(1.5f);
    // The destination is set again, so the test does not depend on setRadius() renewing the
    // answer.
    ASSERT_TRUE(a->setDestination(beyond));
    EXPECT_TRUE(a->hasPath());
}

TEST_F(HasPath, AgentWalksAsFarAsThePathLeads) {
    ASSERT_TRUE(a->setDestination({0, 0, 50}));
    EXPECT_FALSE(a->hasPath());
    // The remaining distance is measured along the partial path, so it reaches 0 at the wall
    // although the destination lies behind it.
    walk(s, *a, 60 * 20);
    glm::vec3 at = a->transform().position();
    EXPECT_GT(at.z, 37.0f);
    EXPECT_LT(at.z, 39.6f);  // the wall's face at 39.5, less the shrink
}

TEST_F(HasPath, ClearedPathAndDisabledAgentHaveNone) {
    ASSERT_TRUE(a->setDestination({0, 0, 30}));
    // Lets the agent get under way, so that clearing the path has a motion to stop.
    s.engine.step(20);
    a->resetPath();
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    // Gives the agent a second to come to rest; after that its position must not change at all.
    s.engine.step(60);
    glm::vec3 stopped = a->transform().position();
    s.engine.step(30);
    EXPECT_EQ(a->transform().position(), stopped);

    ASSERT_TRUE(a->setDestination({0, 0, 30}));
    a->setEnabled(false);
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->setDestination({0, 0, 30}));
    // Disabling takes the agent out of the crowd at once, without waiting for a step.
    EXPECT_EQ(s.world->agentsInCrowd(), 0);
    glm::vec3 kept = a->transform().position();
    s.engine.step(30);
    EXPECT_EQ(a->transform().position(), kept);

    a->setEnabled(true);
    // Enabling again does not bring back the old destination; the caller has to set it anew.
    EXPECT_FALSE(a->hasPath());
    s.engine.step();
    EXPECT_LT(distanceXZ(a->transform().position(), kept), 1e-4f);
    EXPECT_TRUE(a->setDestination({0, 0, 30}));
}

TEST(NavAgent, PausedGameMovesNothing) {
    NavScene s;
    layLane(s);
    s.build();
    NavAgent& a = s.agent({0, 0, -40});
    NavAgent& b = s.agent({1, 0, -38});
    s.engine.step();
    ASSERT_TRUE(a.setDestination({0, 0, 40}));
    ASSERT_TRUE(b.setDestination({0, 0, 40}));
    s.engine.step(10);
    glm::vec3 pa = a.transform().position(), pb = b.transform().position();
    // The engine is still stepped below, but no game time passes, so even agents already in motion
    // must keep their exact positions.
    s.engine.clock().timeScale = 0;
    s.engine.step(60);
    EXPECT_EQ(a.transform().position(), pa);
    EXPECT_EQ(b.transform().position(), pb);
    s.engine.clock().timeScale = 1;
    // No new destination is given: the walk continues from where the pause caught it.
    s.engine.step();
    EXPECT_GT(a.transform().position().z, pa.z);
}

TEST(NavAgent, ManySpawnedAtOnceAllGetPathsAndMove) {
    NavScene s;
    s.ground({0, 0, 0}, {40, 0, 200});
    s.build();
    std::vector<NavAgent*> agents;
    agents.reserve(300);
    // 20 rows of 15 make 300 agents, 2 units apart, with z from -90 to -52. Targets 120 units
    // ahead end at z = 68 at most, still on the ground, which reaches 100.
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 15; ++column)
            agents.push_back(&s.agent({-15.0f + column * 2.0f, 0, -90.0f + row * 2.0f}));
    // Destinations set before the agents join the crowd still answer at once.
    for (NavAgent* a : agents) {
        EXPECT_TRUE(a->setDestination(a->transform().position() + glm::vec3(0, 0, 120)));
        EXPECT_TRUE(a->hasPath());
    }
    std::vector<glm::vec3> start;
    start.reserve(agents.size());
    for (NavAgent* a : agents)
        start.push_back(a->transform().position());
    s.engine.step();
    EXPECT_EQ(s.world->agentsInCrowd(), 300);
    // Within a second every one is under way; the rows behind wait for those in front.
    s.engine.step(59);
    for (size_t i = 0; i < agents.size(); ++i) {
        EXPECT_TRUE(agents[i]->hasPath()) << "agent " << i;
        EXPECT_GT(agents[i]->transform().position().z, start[i].z + 1.0f) << "agent " << i;
    }
}

TEST(NavAgent, ObjectPlacedByGameCodeWalksOnFromThere) {
    NavScene s;
    layLane(s);
    s.build();
    NavAgent& a = s.agent({0, 0, -40});
    s.engine.step();
    ASSERT_TRUE(a.setDestination({0, 0, 40}));
    s.engine.step(20);
    // Moves the object far ahead of where the agent was walking. The agent must take over this
    // place instead of writing its own earlier position back.
    a.transform().setPosition({3, 0, 20});
    s.engine.step();
    glm::vec3 at = a.transform().position();
    // Leaves room for the little it walks on during this one step.
    EXPECT_LT(distanceXZ(at, {3, 0, 20}), 0.2f);
    EXPECT_TRUE(a.hasPath());
    walk(s, a, 60 * 10);
    EXPECT_LT(distanceXZ(a.transform().position(), {0, 0, 40}), 0.01f);
}

TEST(NavAgent, FieldChangesTakeEffectAtTheNextPhase) {
    NavScene s;
    layLane(s);
    s.build();
    NavAgent& a = s.agent({0, 0, -50}, 6.0f);
    s.engine.step();
    ASSERT_TRUE(a.setDestination({0, 0, 50}));
    s.engine.step(60);
    EXPECT_NEAR(glm::length(a.velocity()), 6.0f, 0.1f);
    a.speed = 2.0f;  // a slowing spell writes the field directly
    s.engine.step(60);
    EXPECT_NEAR(glm::length(a.velocity()), 2.0f, 0.1f);
    float z = a.transform().position().z;
    // Measures the distance really covered: 60 steps at 2 units a second make 2 units, so the
    // reported velocity matches the movement.
    s.engine.step(60);
    EXPECT_NEAR(a.transform().position().z - z, 2.0f, 0.1f);
}

TEST(NavAgent, DestroyedAgentsLeaveTheCrowd) {
    NavScene s;
    layLane(s);
    s.build();
    NavAgent& a = s.agent({0, 0, -50});
    NavAgent& b = s.agent({2, 0, -50});
    s.engine.step();
    ASSERT_TRUE(a.setDestination({0, 0, 50}));
    ASSERT_TRUE(b.setDestination({2, 0, 50}));
    s.engine.step(10);
    s.engine.destroy(a.gameObject());
    // The crowd is counted after a step, once the destroyed object has been dealt with; its agent
    // is not touched again.
    s.engine.step();
    EXPECT_EQ(s.world->agentsInCrowd(), 1);
    float z = b.transform().position().z;
    s.engine.step(10);
    EXPECT_GT(b.transform().position().z, z);
}

TEST(NavAgent, AgentsBeyondTheCrowdsSizeWaitForAPlace) {
    NavSettings settings;
    // Three places for five agents: the first three created get them, and the others wait.
    settings.maxAgents = 3;
    NavScene s(settings);
    layLane(s);
    s.build();
    std::vector<NavAgent*> agents;
    agents.reserve(5);
    for (int i = 0; i < 5; ++i)
        agents.push_back(&s.agent({-4.0f + 2 * i, 0, -40}));
    s.engine.step();
    EXPECT_EQ(s.world->agentsInCrowd(), 3);
    EXPECT_TRUE(agents[2]->isOnNavMesh());
    glm::vec3 waiting = agents[3]->transform().position();
    // A waiting agent accepts a destination but does not move until it has a place.
    EXPECT_TRUE(agents[3]->setDestination({0, 0, 40}));
    s.engine.step(30);
    EXPECT_EQ(agents[3]->transform().position(), waiting);

    // Frees one place. The fourth agent takes it and follows the destination it was given while
    // waiting, and the count returns to 3.
    agents[0]->setEnabled(false);
    s.engine.step(30);
    EXPECT_EQ(s.world->agentsInCrowd(), 3);
    EXPECT_GT(agents[3]->transform().position().z, waiting.z + 1.0f);
}

TEST(NavAgent, ComponentsOutliveAWorldThatGoesFirst) {
    // Held by pointer so that the test can destroy the scene itself, after the world has gone.
    auto s = std::make_unique<NavScene>();
    layLane(*s);
    s->build();
    NavAgent& a = s->agent({0, 0, -50});
    NavObstacle& o = s->obstacle({0, 0, 0}, 1.0f, true);
    s->engine.step();
    ASSERT_TRUE(a.setDestination({0, 0, 50}));
    // The engine must let go of the world before it is destroyed, or the later step would call a
    // dead object.
    s->engine.removeSystem(*s->world);
    s->world.reset();
    // The components now answer as if there were no navigation.
    EXPECT_FALSE(a.hasPath());
    EXPECT_FALSE(a.setDestination({0, 0, 50}));
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_FALSE(o.isApplied());
    // Disabling normally involves the world, so both components have to cope with its absence here
    // and again when the scene is destroyed.
    o.setEnabled(false);
    a.setEnabled(false);
    s->engine.step();
    s.reset();
}

// Agents walking head-on through each other in both directions, for two runs.
std::vector<glm::vec3> crossingRun() {
    // Each call builds a new scene, so nothing carries over from one run to the next.
    NavScene s;
    layLane(s);
    s.build();
    std::vector<NavAgent*> agents;
    agents.reserve(40);
    for (int i = 0; i < 40; ++i) {
        float x = -5.0f + (i % 10);
        bool north = i < 20;
        // Rows 0 and 1 start at z = -30 and -32, rows 2 and 3 at 34 and 36, each with x from -5 to
        // 4.
        const int row = i / 10;
        NavAgent& a = s.agent({x, 0, north ? -30.0f - row * 2.0f : 30.0f + row * 2.0f});
        // Cycles through five avoidance settings, so the comparison covers a mixed crowd.
        a.avoidance = static_cast<AvoidanceQuality>(i % 5);
        agents.push_back(&a);
    }
    s.engine.step();
    for (size_t i = 0; i < agents.size(); ++i)
        agents[i]->setDestination(
            {-agents[i]->transform().position().x, 0, i < 20 ? 40.0f : -40.0f});
    NavObstacle& o = s.obstacle({0, 0, 0}, 1.0f);
    std::vector<glm::vec3> trace;
    for (int f = 0; f < 600; ++f) {
        // Switching the obstacle on at frame 100 and off at 300 brings changes to the navigation
        // during the walk into the comparison.
        if (f == 100)
            o.setEnabled(true);
        if (f == 300)
            o.setEnabled(false);
        s.engine.step();
        // Samples every 50th frame, 12 times in 600, which gives 480 positions for the 40 agents.
        if (f % 50 == 0)
            for (NavAgent* a : agents)
                trace.push_back(a->transform().position());
    }
    return trace;
}

TEST(NavAgent, SameInputsGiveTheSamePositions) {
    std::vector<glm::vec3> first = crossingRun();
    std::vector<glm::vec3> second = crossingRun();
    ASSERT_EQ(first.size(), second.size());
    // Compared without a tolerance: in a crowd a tiny difference spreads from one agent to the
    // next and grows over the run.
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "sample " << i;
    // And the agents did move: the run is not trivially the same.
    EXPECT_NE(first.front(), first.back());
}

}  // namespace
}  // namespace kw::test
