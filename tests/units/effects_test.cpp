// The small scene pieces of this folder and the lane: timed removal, the placeholder that becomes
// a random unit of its tier, and the turning portal.
#include <gtest/gtest.h>

#include <set>

#include "app/runtime/game_runtime.h"
#include "match/portal_rotation.h"
#include "match/random_chooser_script.h"
#include "platform/core/engine.h"
#include "units/self_destruct.h"

namespace kw {
namespace {

// A bare engine for each test, without the game's scene. The component types are registered in the
// constructor, before a test body creates any object.
class EffectsTest : public ::testing::Test {
protected:
    EffectsTest() { registerAllComponents(engine.types()); }
    Engine engine;
};

TEST_F(EffectsTest, SelfDestructRemovesAfterItsTimeAndZeroKeepsTheObject) {
    struct Case {
        float after;
        bool gone;
    } cases[] = {{0.5f, true}, {2, true}, {0, false}};
    for (const Case& c : cases) {
        GameObject& effect = engine.createObject("Effect");
        effect.addComponent<SelfDestruct>().selfdestruct_in = c.after;
        Ref<GameObject> ref(effect);
        // The object is checked shortly before and shortly after its time: for 2 s that is at 1.85
        // s and at 2.35 s. With 0 it must still be there after both waits.
        engine.advance(c.after * 0.9 + 0.05);
        EXPECT_TRUE(ref) << c.after;
        engine.advance(c.after * 0.2 + 0.1);
        EXPECT_EQ(!ref, c.gone) << c.after;
        if (ref)
            engine.destroy(*ref);
        engine.step();
    }
}

TEST_F(EffectsTest, APlaceholderBecomesOneOfItsTierUnitsInItsPlace) {
    std::vector<Ref<GameObject>> tier;
    for (const char* name : {"Footman", "Archer", "Knight"})
        tier.emplace_back(engine.addTemplate(Json{{"name", name}, {"tag", "Legionnaire"}}));
    GameObject& slot = engine.createObject("Slot1");
    slot.transform().setPosition({5, 0, 90});
    std::set<std::string> seen;
    // With an even draw, sixty rounds miss a given one of the three units with a chance of
    // (2/3)^60, about 3 in 100 billion, so the set of names seen below is complete in practice.
    for (int i = 0; i < 60; ++i) {
        GameObject& placeholder = engine.createObject("Random Tier 1", &slot);
        placeholder.transform().setLocalPosition({1, 0, 2});
        placeholder.addComponent<RandomChooserScript>().tierUnits = tier;
        engine.step();
        // One child means that the placeholder has gone and its unit has arrived within the same
        // step.
        ASSERT_EQ(slot.childCount(), 1);
        GameObject& unit = *slot.child(0);
        EXPECT_NE(unit.name(), "Random Tier 1");
        // The slot at (5, 0, 90) plus the local offset (1, 0, 2) gives (6, 0, 92).
        EXPECT_EQ(unit.transform().position(), glm::vec3(6, 0, 92));
        seen.insert(unit.name());
        engine.destroy(unit);
        engine.step();
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Footman", "Archer", "Knight"}));
    // With nothing to become, the placeholder stays.
    GameObject& empty = engine.createObject("Random Tier 2", &slot);
    empty.addComponent<RandomChooserScript>();
    engine.step();
    EXPECT_EQ(slot.child(0), &empty);
}

TEST_F(EffectsTest, ThePortalTurnsAboutItsBackwardAxisBySpeedDegreesPerSecond) {
    GameObject& portal = engine.createObject("portal 1");
    portal.addComponent<PortalRotation>().speed = 30;
    engine.advance(1);
    const glm::vec3 right = portal.transform().right();
    // 30 degrees about -z turns +x toward -y.
    EXPECT_NEAR(right.x, std::cos(glm::radians(30.0f)), 0.01f);
    EXPECT_NEAR(right.y, -std::sin(glm::radians(30.0f)), 0.01f);
    // Turning about its own forward axis leaves that axis where it was.
    EXPECT_NEAR(portal.transform().forward().z, 1, 1e-4f);
}

}  // namespace
}  // namespace kw
