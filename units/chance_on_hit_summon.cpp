// Summons made on hit.
#include "units/chance_on_hit_summon.h"

#include "common/unit_roles.h"
#include "match/resource_handler.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

void ChanceOnHitSummon::describe(TypeBuilder<ChanceOnHitSummon>& t) {
    using C = ChanceOnHitSummon;
    describeAbility(t);
    t.field("legionnaire", &C::legionnaire)
        .field("unitToSummon", &C::unitToSummon)
        .field("chanceOnHit", &C::chanceOnHit)
        .field("healtpointPercentage", &C::healtpointPercentage)
        .field("damagePercentage", &C::damagePercentage)
        .field("portalPosition", &C::portalPosition)
        .operation("summonUnit", &C::summonUnit);
}

void ChanceOnHitSummon::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
    if (GameObject* portal = engine().find("portal 1"))
        portalPosition = portal->transform().position();
}

Ref<GameObject> ChanceOnHitSummon::summonUnit() {
    if (!engine().random().chance(chanceOnHit))
        return nullptr;
    BaseBehaviour* unit = legionnaire.get();
    if (unit)
        if (Animator* a = unit->ownAnimator.get())
            a->setTrigger("spell1");
    const GameObject* original = unitToSummon.get();
    if (!original)
        return nullptr;
    Transform& here = transform();
    GameObject* parent = gameObject().parent();
    GameObject& copy = engine().instantiate(*original, here.position() + here.forward(),
                                            glm::quat(1, 0, 0, 0), parent);
    // Before the copy starts, so that it starts at full reduced health.
    if (auto* summoned = copy.getComponent<BaseBehaviour>()) {
        summoned->maxHitPoint *= healtpointPercentage;
        summoned->baseDamage *= damagePercentage;
    }
    copy.transform().lookAt(portalPosition);
    copy.setName(original->name());
    copy.transform().setLocalScale(here.localScale());
    copy.setActive(true);
    // A summoned minion dies like any other and lowers the count of minions left then, so it
    // is counted now; otherwise the wave would end while minions still stand.
    if (copy.compareTag(kMinionTag) && unit)
        if (ResourceHandler* ledger = unit->bank.get())
            ledger->UpdateMinionsLeft(1);
    return Ref<GameObject>(copy);
}

}  // namespace kw
