// Units with attack modifiers and passives on the game's lane, held still so that a case decides
// when each one strikes and at whom.
#pragma once

#include <string>
#include <vector>

#include "match/resource_handler.h"
#include "tests/units/unit_fixture.h"

namespace kw::test {

class ModifierTest : public UnitTest {
protected:
    // A started unit that does nothing by itself: no scans, no movement, no attack loop, no
    // walking agent. Its hits are Chaos, so that every armour but Invulnerable takes them in
    // full and the numbers of a case are the modifiers' own.
    BaseBehaviour& still(const std::string& templateName, glm::vec3 at) {
        BaseBehaviour& unit = make(templateName, at);
        return settle(unit);
    }
    // The same for a unit made with make() and changed before its start.
    BaseBehaviour& settle(BaseBehaviour& unit) {
        engine().step();
        for (const char* routine :
             {"UpdateLegionnaireAllies", "UpdateLegionnaireEnemies", "UpdateMinionAllies",
              "UpdateMinionEnemies", "walking", "fighting"})
            unit.stopRoutine(routine);
        if (NavAgent* agent = unit.ownAgent.get())
            agent->setEnabled(false);
        unit.damagetype = DamageType::Chaos;
        return unit;
    }
    // Points the unit at `target`, as its enemy scan would.
    static void aim(BaseBehaviour& unit, BaseBehaviour& target) {
        if (unit.gameObject().compareTag("Minion")) {
            unit.closestLegionnaire = target.gameObject();
            unit.closestLegionnaireCollider = target.ownCollider;
        } else {
            unit.closestMinion = target.gameObject();
            unit.closestMinionCollider = target.ownCollider;
        }
    }
    // One attack: the swing's delivery, and time for its blow to land.
    void strike(BaseBehaviour& unit, double wait = 0.35) {
        unit.startRoutine("applyDamage");
        engine().advance(wait);
    }
    static float lost(const BaseBehaviour& unit) { return unit.maxHitPoint - unit.hitpoint; }
    std::vector<GameObject*> childrenNamed(GameObject& parent, const std::string& name) {
        std::vector<GameObject*> out;
        for (int i = 0; i < parent.childCount(); ++i)
            if (parent.child(i)->name() == name && !parent.child(i)->isPendingDestroy())
                out.push_back(parent.child(i));
        return out;
    }
};

}  // namespace kw::test
