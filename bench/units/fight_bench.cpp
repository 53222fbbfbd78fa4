// Cost of one simulated frame of a fight on the match lane: half legionnaires, half minions,
// every unit running its scans, movement, attacks and projectiles on the real navigation.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/runtime/game_runtime.h"
#include "match/resource_handler.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "units/base_behaviour.h"

namespace {

using namespace kw;

// The templates each side cycles through.
struct Roster {
    std::vector<const char*> legionnaires;
    std::vector<const char*> minions;
};

const Roster kPlainRoster{{"Test Footman", "Test Archer"}, {"Test Grunt", "Test Slinger"}};

// Units carrying attack modifiers, passives, auras, heals and strike spells. Abilities that add
// units (summons, necromancy, illusions, splits, mind control) are left out so that every frame
// measured has the same number of units.
const Roster kAbilityRoster{
    {"Test Crit Footman", "Test Split Archer", "Test Cleaver", "Test Bounce Archer", "Test Bleeder",
     "Test Poison Archer", "Test Stunner", "Test Blocker", "Test Thorny Footman",
     "Test Shield Footman", "Test Healing Aura Holder", "Test Command Aura Holder",
     "Test Leadership Aura Holder", "Test Attackspeed Aura Holder", "Test Healer", "Spell Stomper",
     "Spell Smiter", "Spell Rain Mage", "Spell Cone Mage"},
    {"Test Grunt", "Test Slinger", "Test Thorny Grunt", "Test Healing Aura Minion",
     "Test Command Aura Minion", "Test Minion Healer", "Spell Stomping Ogre"}};

struct Fight {
    Fight(int units, const Roster& roster) {
        RuntimeOptions options;
        options.contentDir = KW_BENCH_CONTENT_DIR;
        options.settingsFile = std::filesystem::temp_directory_path() / "kw-units-bench.json";
        runtime = std::make_unique<GameRuntime>(options);
        Engine& e = runtime->engine();
        e.loadScene("GameScene");
        e.step();
        GameObject* minions = e.find("MinionsAlive");
        const int half = units / 2;
        // Two blocks facing each other across the middle of the lane, 2.2 units apart.
        for (int i = 0; i < half; ++i) {
            const float x = 83.0f + static_cast<float>(i % 25) * 2.2f;
            const float row = static_cast<float>(i / 25) * 2.2f;
            const auto& ours = roster.legionnaires;
            const auto& theirs = roster.minions;
            add(ours[static_cast<size_t>(i) % ours.size()], {x, 0, 220.0f + row}, nullptr);
            add(theirs[static_cast<size_t>(i) % theirs.size()], {x, 0, 200.0f - row}, minions);
        }
        e.step();
        if (GameObject* panel = e.find("ResourcePanel"))
            panel->getComponent<ResourceHandler>()->MinionsLeft(half);
        // Let the blocks meet: scans spread out, the front rows stand and strike.
        e.advance(4);
    }
    void add(const char* name, glm::vec3 at, GameObject* parent) {
        Engine& e = runtime->engine();
        GameObject& copy = e.instantiate(*e.findTemplate(name), at, glm::quat(1, 0, 0, 0), parent);
        // Nobody dies, so the frame measured is that of a fight in full swing.
        BaseBehaviour* unit = copy.getComponent<BaseBehaviour>();
        unit->maxHitPoint = 1e9f;
    }
    std::unique_ptr<GameRuntime> runtime;
};

void runFight(benchmark::State& state, const Roster& roster) {
    Fight fight(static_cast<int>(state.range(0)), roster);
    Engine& e = fight.runtime->engine();
    PhysicsWorld* physics = e.system<PhysicsWorld>();
    const uint64_t passes = physics->refreshPasses();
    const uint64_t queries = physics->overlapQueries();
    const uint64_t found = physics->overlapResults();
    for (auto _ : state)
        e.step();
    state.counters["units"] = static_cast<double>(state.range(0));
    // Per frame: the scan passes (every overlap query of a fight is one), the bodies they found,
    // and the passes that re-checked every collider's bounds. Scans grow with the units; the
    // bodies per scan with how crowded the lane is around them.
    auto perFrame = [](uint64_t n) {
        return benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
    };
    state.counters["scans"] = perFrame(physics->overlapQueries() - queries);
    state.counters["found"] = perFrame(physics->overlapResults() - found);
    state.counters["refreshes"] = perFrame(physics->refreshPasses() - passes);
    state.SetComplexityN(state.range(0));
}
void BM_FightFrame(benchmark::State& state) {
    runFight(state, kPlainRoster);
}
void BM_FightFrameWithAbilities(benchmark::State& state) {
    runFight(state, kAbilityRoster);
}

BENCHMARK(BM_FightFrameWithAbilities)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_FightFrame)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
