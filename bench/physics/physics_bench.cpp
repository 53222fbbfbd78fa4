// Cost of the units' scans: overlap-sphere queries of radius 10 and 30 among 100 to 1,000 moving
// colliders on a 60 × 400 lane (against a plain loop over every collider, and on lanes whose
// length grows with the count), and the per-frame cost of re-binning every moved collider.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/sphere_collider.h"

namespace kw {
namespace {

constexpr float kLaneHalfWidth = 30.0f;
constexpr float kLaneLength = 400.0f;
constexpr int kQueriesPerFrame = 64;

// A lane of units: half spheres, half capsules, each walking its own way.
struct Lane {
    explicit Lane(int count, float laneLength = kLaneLength) : world(engine), length(laneLength) {
        registerPhysicsComponents(engine.types());
        engine.addSystem(world);
        for (int i = 0; i < count; ++i) {
            GameObject& o = engine.createObject("unit");
            o.transform().setPosition({engine.random().range(-kLaneHalfWidth, kLaneHalfWidth), 0.0f,
                                       engine.random().range(0.0f, length)});
            if (i % 2 == 0)
                o.addComponent<SphereCollider>().radius = 0.5f;
            else
                o.addComponent<CapsuleCollider>().radius = 0.4f;
            units.push_back(&o.transform());
            headings.push_back(
                {engine.random().range(-1.0f, 1.0f), 0.0f, engine.random().range(-1.0f, 1.0f)});
        }
        world.refresh();
    }

    // One frame of walking: about 3 units a second at 60 frames a second, turning at the edges.
    void walk() {
        for (size_t i = 0; i < units.size(); ++i) {
            glm::vec3 p = units[i]->position() + headings[i] * 0.05f;
            if (p.x < -kLaneHalfWidth || p.x > kLaneHalfWidth)
                headings[i].x = -headings[i].x;
            if (p.z < 0 || p.z > length)
                headings[i].z = -headings[i].z;
            units[i]->setPosition(p);
        }
    }

    Engine engine;
    PhysicsWorld world;
    float length;
    std::vector<Transform*> units;
    std::vector<glm::vec3> headings;
};

// Each iteration is one frame's worth of scans, each around a unit, as the units' routines run
// them; between frames every unit walks and the world re-bins (not timed here).
void runScans(benchmark::State& state, Lane& lane, float radius) {
    std::vector<Collider*> found;
    size_t results = 0, next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lane.walk();
        lane.world.refresh();
        state.ResumeTiming();
        for (int q = 0; q < kQueriesPerFrame; ++q) {
            next = (next + 7919) % lane.units.size();
            results += lane.world.overlapSphere(lane.units[next]->position(), radius, found);
        }
        benchmark::DoNotOptimize(found.data());
    }
    const double queries = static_cast<double>(state.iterations()) * kQueriesPerFrame;
    state.counters["per_query"] =
        benchmark::Counter(queries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["found_per_query"] = static_cast<double>(results) / queries;
}

void OverlapSphere(benchmark::State& state) {
    Lane lane(static_cast<int>(state.range(1)));
    runScans(state, lane, static_cast<float>(state.range(0)));
}

// The same scans with the lane's length grown with the number of colliders, so that a scan
// meets as many as on the 1,000-collider lane: the cost should barely move with the count.
void OverlapSphereSameDensity(benchmark::State& state) {
    const int count = static_cast<int>(state.range(1));
    Lane lane(count, kLaneLength * static_cast<float>(count) / 1000.0f);
    runScans(state, lane, static_cast<float>(state.range(0)));
}

// The same scans as a plain loop over every collider's shape (shapes gathered once per frame,
// untimed): what the grid saves, for comparison.
void OverlapSphereScanAll(benchmark::State& state) {
    const float radius = static_cast<float>(state.range(0));
    Lane lane(static_cast<int>(state.range(1)));
    std::vector<Collider*> colliders, found;
    for (Transform* t : lane.units)
        colliders.push_back(t->gameObject().getComponent<Collider>());
    std::vector<WorldShape> shapes(colliders.size());
    size_t results = 0, next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lane.walk();
        for (size_t i = 0; i < colliders.size(); ++i)
            shapes[i] = colliders[i]->worldShape();
        state.ResumeTiming();
        for (int q = 0; q < kQueriesPerFrame; ++q) {
            next = (next + 7919) % lane.units.size();
            glm::vec3 at = lane.units[next]->position();
            found.clear();
            for (size_t i = 0; i < shapes.size(); ++i)
                if (ballOverlaps(at, radius, shapes[i]))
                    found.push_back(colliders[i]);
            results += found.size();
        }
        benchmark::DoNotOptimize(found.data());
    }
    const double queries = static_cast<double>(state.iterations()) * kQueriesPerFrame;
    state.counters["per_query"] =
        benchmark::Counter(queries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["found_per_query"] = static_cast<double>(results) / queries;
}

// Walking every unit one frame and re-binning them all: the world's per-frame cost that the
// queries above leave out.
void WalkAndRefresh(benchmark::State& state) {
    Lane lane(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        lane.walk();
        lane.world.refresh();
    }
    state.counters["per_collider"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(OverlapSphere)
    ->ArgNames({"radius", "colliders"})
    ->ArgsProduct({{10, 30}, {100, 300, 1000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(OverlapSphereSameDensity)
    ->ArgNames({"radius", "colliders"})
    ->ArgsProduct({{10, 30}, {300, 1000, 3000, 10000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(OverlapSphereScanAll)
    ->ArgNames({"radius", "colliders"})
    ->ArgsProduct({{10, 30}, {100, 300, 1000}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(WalkAndRefresh)
    ->ArgName("colliders")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kw

BENCHMARK_MAIN();
