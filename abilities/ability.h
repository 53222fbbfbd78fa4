// The common base of every unit power: the effect templates a cast may show.
#pragma once

#include "platform/core/component_type.h"

namespace kw {

// Sits on a unit's object beside its BaseBehaviour. Passive modifiers only use it as a common
// base; the active abilities each run their own polling routine and show these effects.
class Ability : public Component {
public:
    Ref<GameObject> targetEffect;  // template shown at the target of a cast
    Ref<GameObject> castEffect;    // template shown on the caster (the auras use it)

    GameObject* TargetEffect() const { return targetEffect.get(); }
    void TargetEffect(GameObject* effect) { targetEffect = effect; }
    GameObject* CastEffect() const { return castEffect.get(); }
    void CastEffect(GameObject* effect) { castEffect = effect; }

protected:
    // Derived classes call this first from their own describe(), so the two effect fields
    // come before the class's own, as content lists them.
    template <class C>
    static void describeAbility(TypeBuilder<C>& t) {
        t.field("targetEffect", &Ability::targetEffect).field("castEffect", &Ability::castEffect);
    }
};

}  // namespace kw
