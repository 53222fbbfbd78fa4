// Making illusions of a unit.
#include "units/illusions.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_obstacle.h"
#include "units/base_behaviour.h"
#include "units/chance_on_hit_attackspeed.h"
#include "units/stun.h"

namespace kw {

namespace {
// Illusions appear this far toward the portal end of the lane (−z).
constexpr glm::vec3 kIllusionOffset{0.0f, 0.0f, -5.0f};
}  // namespace

void Illusions::describe(TypeBuilder<Illusions>& t) {
    describeAbility(t);
    t.field("legionnaire", &Illusions::legionnaire)
        .field("chanceOnHit", &Illusions::chanceOnHit)
        .field("healtpointPercentage", &Illusions::healtpointPercentage)
        .field("damagePercentage", &Illusions::damagePercentage)
        .field("portalPosition", &Illusions::portalPosition)
        .operation("summonIllusion", &Illusions::summonIllusion);
}

void Illusions::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
    if (GameObject* portal = engine().find("portal 1"))
        portalPosition = portal->transform().position();
}

Ref<GameObject> Illusions::summonIllusion() {
    BaseBehaviour* unit = legionnaire.get();
    if (!unit || unit->alreadyDiedOnce || !engine().random().chance(chanceOnHit))
        return nullptr;
    if (Animator* a = unit->ownAnimator.get())
        a->setTrigger("spell1");
    GameObject& self = gameObject();
    GameObject& copy = engine().instantiate(self, self.transform().position() + kIllusionOffset,
                                            glm::quat(1, 0, 0, 0), self.parent());
    if (auto* agent = copy.getComponent<NavAgent>())
        agent->setEnabled(false);
    if (auto* obstacle = copy.getComponent<NavObstacle>())
        obstacle->setEnabled(false);
    if (auto* illusion = copy.getComponent<BaseBehaviour>()) {
        illusion->maxHitPoint *= healtpointPercentage;
        illusion->baseDamage *= damagePercentage;
        illusion->illusionScript = nullptr;
        // The copy takes the unit's state as it stands, but effects that routines of the
        // original would end (a stun, a bleed or poison, a running buff) have no routine on
        // the copy: left set, they would freeze it or make it immune for good.
        illusion->froozen = false;
        illusion->myBuffs.bleed = false;
        illusion->myBuffs.poison = false;
        illusion->myBuffs.aSBuffActive = false;
        illusion->myBuffs.mSBuffActive = false;
        illusion->myBuffs.healthregbuff = false;
    }
    if (auto* stun = copy.getComponent<Stun>())
        stun->alreadyStunned = false;
    if (auto* frenzy = copy.getComponent<ChanceOnHitAttackspeed>())
        frenzy->hasProcced = false;
    copy.transform().lookAt(portalPosition);
    copy.setName(self.name());
    copy.transform().setLocalScale(self.transform().localScale());
    // Illusions make no illusions.
    if (auto* own = copy.getComponent<Illusions>())
        engine().destroy(*own);
    copy.setActive(true);
    return Ref<GameObject>(copy);
}

}  // namespace kw
