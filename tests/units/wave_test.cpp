// The scene's own wave table: every minion template is a whole unit, and real waves walk the lane,
// fight the legionnaires on the grid and end.
#include <gtest/gtest.h>

#include <set>

#include "match/minion_spawner.h"
#include "platform/anim/animator.h"
#include "platform/anim/controller_graph.h"
#include "platform/render/mesh_shape.h"
#include "platform/render/world_billboard.h"
#include "platform/ui/widget_rect.h"
#include "tests/units/unit_fixture.h"
#include "units/bounty_text_script.h"
#include "units/projectile_behaviour.h"

namespace kw::test {
namespace {

// Checks the scene's wave table twice: first as data, reading each template without spawning it,
// then in play, running three waves to their end in a live match. The live test fills grid slots
// and lets the units start before it launches a wave, then samples the fighters, minions and shots
// after each engine step. Sampling has to happen during the run because minions and projectiles
// are destroyed before the wave is over. The closing checks read the counters and gold that unit
// deaths feed.
class WaveTest : public UnitTest {
protected:
    // Every template the scene's table can spawn: the 30 table waves and the two infinite ones.
    std::vector<GameObject*> tableTemplates() {
        std::vector<GameObject*> out;
        std::set<GameObject*> seen;
        // Skips null entries and repeats: insert reports false for a template already seen. The
        // vector keeps the order of first appearance, so failures come in table order.
        auto keep = [&](GameObject* t) {
            if (t && seen.insert(t).second)
                out.push_back(t);
        };
        for (const Minions& entry : MinionSpawner::wave)
            keep(entry.minion.get());
        keep(MinionSpawner::hardInfiniteWave.minion.get());
        keep(MinionSpawner::impossibleInfiniteWave.minion.get());
        return out;
    }
    // The slot is the parent as well as the place, so the live test finds these units by searching
    // under the grid. Their start has not run until the next engine step.
    void onSlot(const std::string& templateName, int slot) {
        GameObject& s = object(fmt::format("/BuildGrid/Slot{}", slot));
        engine().instantiate(*engine().findTemplate(templateName), s.transform().position(),
                             {1, 0, 0, 0}, &s);
    }
    // Collected afresh at each call because the raw pointers are good for the current step at
    // most. A dead minion stays in the list for the second its body remains, so callers test
    // alreadyDiedOnce.
    std::vector<BaseBehaviour*> minionsAlive() {
        std::vector<BaseBehaviour*> out;
        object("/MinionsAlive").getComponentsInChildren<BaseBehaviour>(out);
        return out;
    }
};

TEST_F(WaveTest, EveryMinionOfTheTableIsAWholeUnit) {
    const std::vector<GameObject*> templates = tableTemplates();
    // Counts distinct templates: two waves sharing one template, or an entry without one, would
    // give 31 and fail.
    ASSERT_EQ(templates.size(), 32u);
    for (GameObject* t : templates) {
        SCOPED_TRACE(t->name());
        EXPECT_TRUE(t->compareTag("Minion"));
        const BaseBehaviour* unit = t->getComponent<BaseBehaviour>();
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(unit->bountyText.get(), nullptr);
        EXPECT_NE(unit->bountyText->getComponent<BountyTextScript>(), nullptr);
        // This is the lookup showFloatingText makes on a copy of the template to write the bounty,
        // heal or crit number.
        EXPECT_NE(unit->bountyText->getComponentInChildren<WorldText>(true), nullptr);
        // The body the scans find: one that is not a trigger.
        std::vector<Collider*> bodies = t->getComponents<Collider>();
        ASSERT_FALSE(bodies.empty());
        EXPECT_FALSE(bodies[0]->isTrigger);
        const NavAgent* agent = t->getComponent<NavAgent>();
        ASSERT_NE(agent, nullptr);
        EXPECT_GT(agent->speed, 0);
        const NavObstacle* obstacle = t->getComponent<NavObstacle>();
        ASSERT_NE(obstacle, nullptr);
        // A unit is either a walking agent or a standing obstacle; freeze and unfreeze switch
        // between the two, and a fresh minion has to begin as the agent.
        EXPECT_FALSE(obstacle->enabled()) << "it stands as an obstacle only while it attacks";
        Animator* animator = t->getComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        // The animation parameters the unit loop sets, each of the kind it sets.
        const AnimGraph* graph = animator->graph();
        ASSERT_NE(graph, nullptr);
        const std::pair<const char*, AnimParamKind> params[] = {{"walk", AnimParamKind::Bool},
                                                                {"attack1", AnimParamKind::Trigger},
                                                                {"attack2", AnimParamKind::Trigger},
                                                                {"death1", AnimParamKind::Trigger},
                                                                {"death2", AnimParamKind::Trigger}};
        for (const auto& [name, kind] : params) {
            // A negative index means the parameter is missing. The assertion stops the test there,
            // before the index is cast to an unsigned type.
            const int i = graph->findParam(name);
            ASSERT_GE(i, 0) << name;
            EXPECT_EQ(graph->parameters[static_cast<size_t>(i)].kind, kind) << name;
        }
        const MeshShape* shape = t->getComponent<MeshShape>();
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->teamSlot, 1) << "minions wear the enemy's colour";
        // The health bar: a billboard whose fill is the unit's healthBar, 100 wide when full.
        GameObject* bar = t->findChild("Healthbar");
        ASSERT_NE(bar, nullptr);
        EXPECT_NE(bar->getComponent<WorldBillboard>(), nullptr);
        ASSERT_NE(unit->healthBar.get(), nullptr);
        // OnDeath hides the child named "Healthbar", so the fill has to hang under it to disappear
        // with it.
        EXPECT_EQ(unit->healthBar->gameObject().parent(), bar);
        EXPECT_FLOAT_EQ(unit->healthBar->sizeDelta().x, 100);
        // 10 is the range from which deliverBlow shoots instead of striking: a unit with range 9
        // is melee and may lack a projectile.
        if (unit->attackRange >= 10) {
            ASSERT_NE(unit->projectile.get(), nullptr) << "a ranged unit needs a projectile";
            EXPECT_NE(unit->projectile->getComponent<ProjectileBehaviour>(), nullptr);
            EXPECT_GT(unit->projectileSpeed, 0);
        }
        // The first waypoint trigger sends a fresh minion on toward waypoint 1.
        EXPECT_EQ(unit->wayPointNumber, 0);
    }
}

// One wave to play; grid slots 1 up to `legionnaires` are filled before it.
struct WaveCase {
    int wave;  // 1-based, as the player counts
    int legionnaires;
};

TEST_F(WaveTest, RealWavesWalkTheLaneFightTheGridAndEnd) {
    // A ranged wave, a melee wave and a boss; four legionnaires hold each of them.
    const WaveCase cases[] = {{1, 4}, {2, 4}, {10, 4}};
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(fmt::format("wave {}", c.wave));
        open();
        startMatch();
        // Odd slots get a footman and even ones an archer, so four slots hold two of each and both
        // melee and ranged attacks occur.
        for (int slot = 1; slot <= c.legionnaires; ++slot)
            onSlot(slot % 2 ? "Test Footman" : "Test Archer", slot);
        // Runs the placed units' start, so they have full health and running routines before the
        // wave begins.
        engine().step();
        // The flow's number and the table index both count from 0: wave 10 is set as 9 and read
        // from entry 9.
        flow().WaveNumber(c.wave - 1);
        const Minions entry = MinionSpawner::wave.at(static_cast<size_t>(c.wave - 1));
        const int gold = bank().gold;
        startWaveNow();

        std::vector<BaseBehaviour*> fighters;
        object("/BuildGrid").getComponentsInChildren<BaseBehaviour>(fighters);
        ASSERT_EQ(fighters.size(), static_cast<size_t>(c.legionnaires));
        // References rather than pointers: a legionnaire destroyed during the wave then reads as
        // null.
        std::vector<Ref<BaseBehaviour>> grid(fighters.begin(), fighters.end());
        bool gridHurt = false, minionHurt = false, shot = false, barFollowed = false;
        int mostPassed = 0;
        const double start = engine().clock().time;
        // The 180 s limit is on the game clock; a wave that stalls leaves the loop and fails the
        // waveActive check below.
        while (flow().waveActive && engine().clock().time - start < 180) {
            engine().step();
            for (const Ref<BaseBehaviour>& f : grid)
                gridHurt = gridHurt || (f && f->hitpoint < f->maxHitPoint);
            for (BaseBehaviour* m : minionsAlive()) {
                mostPassed = std::max(mostPassed, m->wayPointNumber);
                // A dead minion still lies here with its health at or below 0, so only the living
                // count as hurt.
                if (!m->alreadyDiedOnce && m->hitpoint < m->maxHitPoint) {
                    minionHurt = true;
                    // The bar is refreshed every 0.2 s: once a hit is that old it shows.
                    barFollowed = barFollowed || m->healthBar->sizeDelta().x < 100;
                }
            }
            shot = shot || object("/RandomStuff").getComponentInChildren<ProjectileBehaviour>();
        }
        EXPECT_FALSE(flow().waveActive) << "the wave never ended";
        // OnDeath counts a minion slain by the King both as killed and as leaked, so this total
        // holds however many leak.
        EXPECT_EQ(flow().enemiesKilled, entry.amount);
        EXPECT_EQ(bank().minionsLeft, 0);
        EXPECT_LT(flow().enemiesLeaked, entry.amount) << "the legionnaires never fought";
        EXPECT_GE(mostPassed, 1) << "no minion followed the waypoints";
        EXPECT_TRUE(gridHurt) << "the minions never struck back";
        EXPECT_TRUE(minionHurt);
        EXPECT_TRUE(barFollowed) << "the health bar did not follow the hit points";
        EXPECT_TRUE(shot) << "nobody shot a projectile";
        // Each kill paid its bounty: the full price, or half plus one at the King.
        const int price = entry.minion->getComponent<BaseBehaviour>()->price;
        const int leaked = flow().enemiesLeaked;
        // With 10 minions of price 5 and 2 leaked, the least is 8 * 5 + 2 * (5 / 2 + 1) = 46. A
        // lower bound leaves room for gold from other sources.
        EXPECT_GE(bank().gold - gold, (entry.amount - leaked) * price + leaked * (price / 2 + 1));

        engine().advance(1);
        std::vector<BaseBehaviour*> returned;
        ASSERT_NE(engine().findWithTag("buildGrid"), nullptr);
        // The units are searched for again instead of read from `grid`, so the check covers those
        // that stand there now, whether or not they are the objects that fought.
        engine().findWithTag("buildGrid")->getComponentsInChildren<BaseBehaviour>(returned);
        ASSERT_EQ(returned.size(), static_cast<size_t>(c.legionnaires));
        for (BaseBehaviour* unit : returned) {
            EXPECT_FLOAT_EQ(unit->hitpoint, unit->maxHitPoint);
            EXPECT_FALSE(unit->alreadyDiedOnce);
        }
    }
}

}  // namespace
}  // namespace kw::test
