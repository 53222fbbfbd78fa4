// Casters of the area, strike, summoning and control spells on an open stretch of the lane,
// with the minions they act on, from the templates of test_spells.json.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "tests/units/unit_fixture.h"

namespace kw::test {

class SpellTest : public UnitTest {
protected:
    // A minion that stands where it is put and does no harm: the spells' damage is all it
    // takes.
    BaseBehaviour& target(glm::vec3 at, float hitpoints = 200) {
        BaseBehaviour& unit = make("Spell Target", at);
        unit.maxHitPoint = hitpoints;
        unit.baseDamage = 0;
        engine().step();
        unit.ownAgent->setEnabled(false);
        return unit;
    }
    // The component of type T on a unit.
    template <class T>
    static T& ability(BaseBehaviour& unit) {
        T* found = unit.gameObject().getComponent<T>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Live (not pending destruction) scene objects with this name, in hierarchy order.
    std::vector<GameObject*> named(const std::string& name) {
        std::vector<GameObject*> out;
        for (GameObject* root : engine().liveRoots())
            collect(*root, name, out);
        return out;
    }
    static bool triggered(BaseBehaviour& unit, const char* trigger) {
        Animator* a = unit.gameObject().getComponent<Animator>();
        return a && a->isTriggerSet(trigger);
    }
    // Game seconds since the engine started.
    double now() const { return runtime->engine().clock().time; }

private:
    static void collect(GameObject& o, const std::string& name, std::vector<GameObject*>& out) {
        if (o.name() == name && !o.isPendingDestroy())
            out.push_back(&o);
        for (int i = 0; i < o.childCount(); ++i)
            collect(*o.child(i), name, out);
    }
};

}  // namespace kw::test
