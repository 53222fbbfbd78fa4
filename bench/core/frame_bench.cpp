// Cost of headless frames with many objects, each running a timed routine, with objects
// destroyed and copied every frame; shows whether the per-frame cost stays flat over a run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/core/component_type.h"
#include "platform/core/engine.h"

namespace kw {
namespace {

// Like a unit's scan: wakes at random intervals and does a little work.
class Ticker : public Component {
public:
    int wakes = 0;
    void start() override { startRoutine("tick", tick()); }
    Routine tick() {
        for (;;) {
            ++wakes;
            co_await waitSeconds(engine().random().range(0.1f, 0.5f));
        }
    }
};

// Destroys a few tickers and copies the template as many times every frame.
class Churn : public Component {
public:
    Ref<GameObject> prototype;
    Ref<GameObject> parent;
    int perFrame = 5;
    void update() override {
        // The oldest go first, so the count stays level.
        GameObject* p = parent.get();
        for (int i = 0; i < perFrame && i < p->childCount(); ++i)
            engine().destroy(*p->child(i));
        for (int i = 0; i < perFrame; ++i)
            engine().instantiate(*prototype, p);
    }
};

void FramesWithTimedRoutines(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const int frames = 10000;
    double firstSeconds = 0, lastSeconds = 0;
    size_t liveRoutines = 0, liveObjects = 0, tableEntries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Engine engine(EngineConfig{{}, 1});
        engine.types().add<Ticker>("Ticker");
        engine.types().add<Churn>("Churn");
        GameObject& prototype = engine.addTemplate(
            Json::parse(R"({"name": "Unit", "components": [{"type": "Ticker"}]})"));
        GameObject& parent = engine.createObject("MinionsAlive");
        for (int i = 0; i < objects; ++i)
            engine.instantiate(prototype, &parent);
        Churn& churn = engine.createObject("Spawner").addComponent<Churn>();
        churn.prototype = &prototype;
        churn.parent = &parent;
        state.ResumeTiming();

        using Clock = std::chrono::steady_clock;
        auto begin = Clock::now();
        engine.step(1000);
        auto afterFirst = Clock::now();
        engine.step(frames - 2000);
        auto beforeLast = Clock::now();
        engine.step(1000);
        auto end = Clock::now();
        firstSeconds = std::chrono::duration<double>(afterFirst - begin).count();
        lastSeconds = std::chrono::duration<double>(end - beforeLast).count();
        liveRoutines = engine.scheduler().liveCount();
        liveObjects = engine.objectCount();
        tableEntries = ObjectTable::liveCount();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["us_per_frame_first_1k"] = firstSeconds * 1e6 / 1000;
    state.counters["us_per_frame_last_1k"] = lastSeconds * 1e6 / 1000;
    state.counters["last_over_first"] = lastSeconds / firstSeconds;
    state.counters["routines_at_end"] = static_cast<double>(liveRoutines);
    state.counters["objects_at_end"] = static_cast<double>(liveObjects);
    state.counters["handles_at_end"] = static_cast<double>(tableEntries);
}
BENCHMARK(FramesWithTimedRoutines)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kw

BENCHMARK_MAIN();
