// The summoner's cast loop and its pause after each summon.
#include "abilities/summon.h"

#include "abilities/spell_casting.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav_agent.h"
#include "units/base_behaviour.h"

namespace kw {

// Runs the cast loop as a routine begun in start(). It looks for a target ten times a second; once
// there is one it starts the standstill as a second routine, creates the unit and sleeps for the
// cooldown. The two routines run side by side, so the cooldown counts from the cast: 10 and 1
// seconds give a summon every 10 seconds, not every 11. They share standing_, which tells
// onDestroy whether a pause is still open.
void Summon::describe(TypeBuilder<Summon>& t) {
    using S = Summon;
    describeAbility(t);
    t.field("legionnaire", &S::legionnaire)
        .field("summonObject", &S::summonObject)
        .field("cooldown", &S::cooldown)
        .field("castTime", &S::castTime)
        .field("portalPosition", &S::portalPosition)
        .field("summon", &S::summon)
        .routine("SummonSomething", &S::SummonSomething)
        .routine("StandStillAfterCasting", &S::StandStillAfterCasting);
}

void Summon::start() {
    stopAllRoutines();
    legionnaire = gameObject().getComponent<BaseBehaviour>();
    agent_ = gameObject().getComponent<NavAgent>();
    portalPosition = spell::portalPosition(engine());
    startRoutine("SummonSomething", SummonSomething());
}

void Summon::onDestroy() {
    // standing_ limits this to a halt made by this spell; a caster stopped for another reason is
    // left as it is.
    if (BaseBehaviour* caster = legionnaire.get(); caster && standing_)
        caster->shouldWalk = true;
}

Routine Summon::SummonSomething() {
    for (;;) {
        BaseBehaviour* caster = legionnaire.get();
        if (!caster || !caster->closestMinion) {
            co_await waitSeconds(0.1);
            continue;
        }
        // Without a template there is nothing to call: no pause, no animation, no summon.
        const GameObject* original = summonObject.get();
        if (!original) {
            if (!warned_)
                log::warning("{}: Summon has no summonObject and summons nothing",
                             gameObject().path());
            warned_ = true;
            co_await waitSeconds(0.1);
            continue;
        }
        startRoutine("StandStillAfterCasting", StandStillAfterCasting());
        caster->time = caster->attackSpeed;
        castAnimation("spell1");
        const glm::vec3 at = transform().position() + glm::vec3(0.0f, 0.0f, -5.0f);
        summon = spell::summonUnit(engine(), *original, at, portalPosition, gameObject());
        co_await waitSeconds(cooldown);
    }
}

Routine Summon::StandStillAfterCasting() {
    if (BaseBehaviour* caster = legionnaire.get()) {
        caster->shouldWalk = false;
        standing_ = true;
    }
    co_await waitSeconds(castTime);
    // Looked up again, since the caster may have gone during the wait and the earlier pointer
    // would then dangle.
    if (BaseBehaviour* caster = legionnaire.get())
        caster->shouldWalk = true;
    standing_ = false;
}

}  // namespace kw
