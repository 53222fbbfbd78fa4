// The common base of every unit power: the effect templates a cast may show, and the small
// pieces every active ability's cast loop shares (its unit, its clock, its effects, its trigger).
#pragma once

#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/anim/animator.h"
#include "platform/core/component_type.h"
#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "units/base_behaviour.h"

namespace kw {

// Which clock a wait of an ability counts on: game time stands still while the game is
// paused, real time runs on. Each active ability names the clock of each of its waits.
enum class AbilityClock { Game, Real };

// One wait on either clock, so a loop shared by abilities of both clocks stays one loop:
//     co_await Ability::wait(AbilityClock::Real, cooldown);
struct AbilityWait {
    AbilityClock clock;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        if (clock == AbilityClock::Game)
            WaitGameSeconds{seconds}.await_suspend(h);
        else
            WaitRealSeconds{seconds}.await_suspend(h);
    }
    void await_resume() const noexcept {}
};

// Sits on a unit's object beside its BaseBehaviour. Passive modifiers only use it as a common
// base; the active abilities each run one endless routine on their own component that tests a
// trigger condition, casts (target, caster animation, effect, change through the unit record)
// and waits out a cooldown. Removing the component stops that routine wherever it stands, so a
// routine re-reads every unit it touches after each wait: any of them may be gone.
class Ability : public Component {
public:
    Ref<GameObject> targetEffect;  // template shown at the target of a cast
    Ref<GameObject> castEffect;    // template shown on the caster (the auras use it)

    GameObject* TargetEffect() const { return targetEffect.get(); }
    void TargetEffect(GameObject* effect) { targetEffect = effect; }
    GameObject* CastEffect() const { return castEffect.get(); }
    void CastEffect(GameObject* effect) { castEffect = effect; }

    static AbilityWait wait(AbilityClock clock, double seconds) { return {clock, seconds}; }

    // The unit record of a scene object, or none when the object is gone or is not a unit.
    static BaseBehaviour* unitOf(GameObject* object) {
        return object ? object->getComponent<BaseBehaviour>() : nullptr;
    }
    static BaseBehaviour* unitOf(const Ref<GameObject>& object) { return unitOf(object.get()); }

protected:
    // Derived classes call this first from their own describe(), so the two effect fields
    // come before the class's own, as content lists them.
    template <class C>
    static void describeAbility(TypeBuilder<C>& t) {
        t.field("targetEffect", &Ability::targetEffect).field("castEffect", &Ability::castEffect);
    }

    // The caster's own unit record, on the ability's object.
    BaseBehaviour* ownUnit() const { return gameObject().getComponent<BaseBehaviour>(); }

    // Makes an effect object from `original` (a template or a live object) at `at`, under
    // `parent` if given, and removes it after `lifetime` game seconds (0 or less: it stays
    // until its owner removes it). Without a template nothing is shown and none is returned;
    // the cast goes on as usual.
    GameObject* showEffect(const Ref<GameObject>& original, glm::vec3 at,
                           glm::quat rotation = glm::quat(1, 0, 0, 0), double lifetime = 0,
                           GameObject* parent = nullptr) const {
        GameObject* source = original.get();
        if (!source)
            return nullptr;
        Engine& e = engine();
        GameObject& copy = e.instantiate(*source, at, rotation, parent);
        if (lifetime > 0)
            e.destroy(copy, lifetime);
        return &copy;
    }

    // Sets a trigger on the caster's animation controller, if it has one.
    void castAnimation(std::string_view trigger) const {
        if (Animator* a = gameObject().getComponent<Animator>())
            a->setTrigger(trigger);
    }
    // "spell1" or "spell2" with equal chance, as the casters that vary their cast pick them.
    void randomCastAnimation() const {
        castAnimation(engine().random().range(1, 3) == 1 ? "spell1" : "spell2");
    }
};

}  // namespace kw
