// Cost of the navigation: building a lane's mesh, one simulated frame of a crowd walking the
// lane, and units switching between agent and obstacle as they stop to fight.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_components.h"
#include "platform/nav/nav_obstacle.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/nav_world.h"

namespace {

using namespace kw;

struct Lane {
    explicit Lane(float length, NavSettings settings = {}) {
        registerNavComponents(engine.types());
        world = std::make_unique<NavWorld>(engine, settings);
        engine.addSystem(*world);
        GameObject& ground = engine.createObject("Lane");
        NavSurface& s = ground.addComponent<NavSurface>();
        s.size = {60, 0, length};
        half = length * 0.5f;
    }
    ~Lane() { engine.removeSystem(*world); }

    // Obstacles in staggered rows down the lane, like legionnaires standing on a grid.
    void scatterObstacles(int count) {
        for (int i = 0; i < count; ++i) {
            GameObject& o = engine.createObject("Standing");
            const int row = i / 5;
            o.transform().setPosition(
                {-20.0f + (i % 5) * 10.0f + (row % 2) * 5.0f, 0, -half + 40.0f + row * 25.0f});
            NavObstacle& ob = o.addComponent<NavObstacle>();
            ob.radius = 0.6f;
        }
    }

    // Agents spread over the lane, half walking to each end.
    void spawn(int count, AvoidanceQuality quality) {
        for (int i = 0; i < count; ++i) {
            GameObject& o = engine.createObject("Walker");
            float x = -27.0f + static_cast<float>(i % 28) * 2.0f;
            const int row = i / 28;
            const int rows = count / 28 + 1;
            float z = -half + 10.0f + row * (2 * half - 20.0f) / rows;
            o.transform().setPosition({x, 0, z});
            NavAgent& a = o.addComponent<NavAgent>();
            a.avoidance = quality;
            a.radius = 0.5f;
            agents.push_back(&a);
        }
        engine.step();
        for (size_t i = 0; i < agents.size(); ++i)
            sendOn(*agents[i], i);
    }

    void sendOn(NavAgent& a, size_t i) {
        glm::vec3 p = a.transform().position();
        float end = (i % 2 == 0) == (p.z < 0) ? half - 5.0f : -half + 5.0f;
        a.setDestination({p.x, 0, end});
    }

    // Agents at an end turn back, so the crowd keeps walking however long the benchmark runs.
    void keepWalking() {
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i]->remainingDistance() < 1.0f)
                sendOn(*agents[i], i + 1);
    }

    Engine engine;
    std::unique_ptr<NavWorld> world;
    std::vector<NavAgent*> agents;
    float half = 0;
};

void BM_BuildLane(benchmark::State& state) {
    Lane lane(static_cast<float>(state.range(0)));
    for (auto _ : state) {
        bool built = lane.world->rebuild();
        benchmark::DoNotOptimize(built);
    }
    state.counters["tiles"] = lane.world->buildInfo().tilesX * lane.world->buildInfo().tilesZ;
    state.counters["polygons"] = lane.world->buildInfo().polygons;
}
BENCHMARK(BM_BuildLane)->Arg(400)->Arg(500)->Unit(benchmark::kMillisecond);

// One simulated frame (the engine's whole step, navigation being all it does), with the crowd
// stepped every frame or every `crowdStepFrames`.
void BM_CrowdFrame(benchmark::State& state) {
    NavSettings settings;
    settings.crowdStepFrames = static_cast<int>(state.range(2));
    Lane lane(400, settings);
    lane.scatterObstacles(20);
    lane.world->rebuild();
    lane.spawn(static_cast<int>(state.range(0)), static_cast<AvoidanceQuality>(state.range(1)));
    lane.engine.step(120);  // past the start, into steady walking
    for (auto _ : state) {
        lane.engine.step();
        state.PauseTiming();
        lane.keepWalking();
        state.ResumeTiming();
    }
    state.counters["inCrowd"] = lane.world->agentsInCrowd();
}
BENCHMARK(BM_CrowdFrame)
    ->ArgsProduct({{100, 300, 1000},
                   {static_cast<int>(AvoidanceQuality::Low),
                    static_cast<int>(AvoidanceQuality::Medium),
                    static_cast<int>(AvoidanceQuality::High)},
                   {1}})
    ->ArgsProduct({{300, 1000}, {static_cast<int>(AvoidanceQuality::Medium)}, {2}})
    ->ArgNames({"agents", "quality", "stepFrames"})
    ->Unit(benchmark::kMillisecond);

// Setting destinations as the units' movement loops do: every agent once per 0.15 s, to a
// point that moves (a target that walks), so every call plans a new path.
void BM_SetDestination(benchmark::State& state) {
    Lane lane(400);
    lane.scatterObstacles(20);
    lane.world->rebuild();
    lane.spawn(300, AvoidanceQuality::Medium);
    size_t next = 0;
    float shift = 0;
    for (auto _ : state) {
        NavAgent& a = *lane.agents[next];
        glm::vec3 p = a.transform().position();
        shift += 0.37f;
        bool ok = a.setDestination({p.x + (shift - static_cast<int>(shift)) * 4 - 2, 0,
                                    p.z + (next % 2 ? 30.0f : -30.0f)});
        benchmark::DoNotOptimize(ok);
        next = (next + 1) % lane.agents.size();
    }
}
BENCHMARK(BM_SetDestination)->Unit(benchmark::kMicrosecond);

// A fight's churn: each frame a share of the agents stops (agent off, obstacle on) and as many
// walk on (obstacle off, agent on), with the tiles they touch rebuilt in the same frame.
void BM_FreezeChurn(benchmark::State& state) {
    Lane lane(400);
    lane.world->rebuild();
    lane.spawn(static_cast<int>(state.range(0)), AvoidanceQuality::Medium);
    std::vector<NavObstacle*> stands;
    for (NavAgent* a : lane.agents) {
        NavObstacle& o = a->gameObject().addComponent<NavObstacle>();
        o.radius = 0.5f;
        o.setEnabled(false);
        stands.push_back(&o);
    }
    lane.engine.step(60);
    const size_t perFrame = static_cast<size_t>(state.range(1));
    size_t at = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < perFrame; ++k) {
            size_t i = (at + k) % lane.agents.size();
            bool frozen = stands[i]->enabled();
            stands[i]->setEnabled(!frozen);
            lane.agents[i]->setEnabled(frozen);
            if (frozen)
                lane.sendOn(*lane.agents[i], i);
        }
        at = (at + perFrame) % lane.agents.size();
        lane.engine.step();
    }
    state.counters["obstacles"] = lane.world->obstaclesInMesh();
}
BENCHMARK(BM_FreezeChurn)
    ->ArgsProduct({{300, 1000}, {2, 10}})
    ->ArgNames({"agents", "togglesPerFrame"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
