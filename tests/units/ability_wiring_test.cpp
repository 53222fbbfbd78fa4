// How a unit wires the ability components it carries: found by type, flags that only ever
// get set, and the active abilities a death removes.
#include <gtest/gtest.h>

#include "abilities/stomp.h"
#include "app/runtime/game_runtime.h"
#include "platform/core/engine.h"
#include "units/base_behaviour.h"
#include "units/crit.h"
#include "units/splash.h"
#include "units/thorns.h"

namespace kw {
namespace {

class AbilityWiringTest : public ::testing::Test {
protected:
    AbilityWiringTest() { registerAllComponents(engine.types()); }
    Component& add(GameObject& o, const char* type) {
        return o.addComponent(engine.types().find(type)->create());
    }
    Engine engine;
};

TEST_F(AbilityWiringTest, CheckScriptsOnlyAddsAndARerunPicksUpANewComponent) {
    GameObject& unit = engine.createObject("Footman");
    unit.setTag("Legionnaire");
    Component& splash = add(unit, "Splash");
    BaseBehaviour& record = unit.addComponent<BaseBehaviour>();
    engine.step();
    EXPECT_TRUE(record.myBuffs.splashActive);
    EXPECT_EQ(record.splash.get(), &splash);
    EXPECT_EQ(record.splashScript.get(), &splash);
    EXPECT_FALSE(record.myBuffs.thornsActive);
    EXPECT_FALSE(record.thorns);
    // A king spell adds thorns and runs the lookups again.
    Component& thorns = add(unit, "Thorns");
    record.CheckScripts();
    EXPECT_TRUE(record.myBuffs.thornsActive);
    EXPECT_EQ(record.thorns.get(), &thorns);
    EXPECT_TRUE(record.myBuffs.splashActive);
    // Removing a component later does not clear the flag it set.
    engine.destroy(splash);
    engine.step();
    record.CheckScripts();
    EXPECT_TRUE(record.myBuffs.splashActive);
}

TEST_F(AbilityWiringTest, DeathRemovesActiveAbilitiesAndKeepsThePassives) {
    GameObject& unit = engine.createObject("Footman");
    unit.setTag("Legionnaire");
    Ref<Component> stomp(add(unit, "Stomp"));
    Ref<Component> crit(add(unit, "Crit"));
    Ref<Component> thorns(add(unit, "Thorns"));
    BaseBehaviour& record = unit.addComponent<BaseBehaviour>();
    engine.step();
    EXPECT_EQ(record.stompScript.get(), stomp.get());
    EXPECT_EQ(record.critScript.get(), crit.get());
    record.OnDamage(DamageType::Chaos, 100, nullptr);
    EXPECT_TRUE(record.alreadyDiedOnce);
    engine.step();
    EXPECT_FALSE(stomp);
    EXPECT_TRUE(crit);
    EXPECT_TRUE(thorns);
    EXPECT_EQ(record.runningRoutines(), 0);
}

TEST_F(AbilityWiringTest, TheTagDecidesTheScansAndStoppingActsOnTheTagOfTheMoment) {
    GameObject& unit = engine.createObject("Gnoll");
    unit.setTag("Minion");
    BaseBehaviour& record = unit.addComponent<BaseBehaviour>();
    engine.step();
    // Two scans, movement, attacks, regeneration and the health bar.
    EXPECT_EQ(record.runningRoutines(), 6);
    record.StopTagRoutines();  // a minion's scans are not the legionnaire scans
    EXPECT_EQ(record.runningRoutines(), 6);
    // Mind control: retagged, it adds the legionnaire scans beside the minion scans.
    unit.setTag("Legionnaire");
    record.StopTagRoutines();
    record.TagRoutines();
    EXPECT_EQ(record.runningRoutines(), 8);
    record.StopTagRoutines();
    EXPECT_EQ(record.runningRoutines(), 6);

    GameObject& other = engine.createObject("Crate");
    other.setTag("Untagged");
    BaseBehaviour& none = other.addComponent<BaseBehaviour>();
    engine.step();
    EXPECT_EQ(none.runningRoutines(), 4);
}

}  // namespace
}  // namespace kw
