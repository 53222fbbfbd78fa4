// The flight of bounce balls from enemy to enemy, and the hit at each.
#include "units/bounce_attack.h"

#include <algorithm>

#include "common/unit_roles.h"
#include "platform/core/engine.h"
#include "units/base_behaviour.h"
#include "units/lifesteal.h"
#include "units/projectile_behaviour.h"
#include "units/splash.h"

namespace kw {

namespace {
constexpr float kBallHeight = 3.0f;       // balls fly this far above the units' feet
constexpr float kFlightStep = 1.0f / 30;  // balls move in fixed steps, like projectiles
constexpr double kPauseBetweenJumps = 0.1;
}  // namespace

void BounceAttack::describe(TypeBuilder<BounceAttack>& t) {
    using B = BounceAttack;
    describeAbility(t);
    t.field("legionnaire", &B::legionnaire)
        .field("projectile", &B::projectile)
        .field("projectileSpeed", &B::projectileSpeed)
        .field("randomStuff", &B::randomStuff)
        .field("listOfBalls", &B::listOfBalls)
        .field("nrOfBounces", &B::nrOfBounces)
        .field("reductionPerBounce", &B::reductionPerBounce)
        .field("fadeTime", &B::fadeTime)
        .field("jumpRange", &B::jumpRange);
}

void BounceAttack::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

void BounceAttack::start() {
    if (BaseBehaviour* unit = legionnaire.get()) {
        projectile = unit->projectile;
        projectileSpeed = unit->projectileSpeed;
    }
    randomStuff = engine().find("RandomStuff");
    if (const GameObject* original = projectile.get())
        if (const auto* shot = original->getComponent<ProjectileBehaviour>())
            fadeTime = shot->FadeTime();
}

void BounceAttack::onDestroy() {
    for (const Ref<GameObject>& ball : listOfBalls)
        if (GameObject* o = ball.get())
            engine().destroy(*o);
    listOfBalls.clear();
}

void BounceAttack::startStrike(GameObject& target, float damage) {
    startRoutine(BounceStrike(Ref<GameObject>(target), damage));
}

int BounceAttack::nextTarget(const std::vector<Ref<GameObject>>& enemies, glm::vec3 from) const {
    int best = -1;
    float bestDistance = jumpRange;
    for (size_t i = 0; i < enemies.size(); ++i) {
        const GameObject* o = enemies[i].get();
        if (!o)
            continue;
        // Units that died since the scan still exist for a while; a jump to one is wasted.
        const BaseBehaviour* unit = o->getComponent<BaseBehaviour>();
        if (!unit || unit->alreadyDiedOnce)
            continue;
        const float d = glm::distance(from, o->transform().position());
        if (d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

Routine BounceAttack::BounceStrike(Ref<GameObject> target, float damage) {
    const Ref<BaseBehaviour> unit = legionnaire;
    if (!unit)
        co_return;
    // A copy: the unit's scans replace their lists while the strike is under way, and the
    // entries hit are taken out of this one so that no unit is hit twice by one strike.
    std::vector<Ref<GameObject>> enemies = unit->gameObject().compareTag(kLegionnaireTag)
                                               ? unit->minionsWithinRange
                                               : unit->legionnairesWithinRange;
    glm::vec3 hit = unit->transform().position();
    const glm::vec3 launchOffset{unit->projectileXOffset, unit->projectileYOffset - kBallHeight,
                                 unit->projectileZOffset};
    std::erase(enemies, target);
    Ref<GameObject> next = target;
    const GameObject* original = projectile.get();
    GameObject* parent = randomStuff.get();
    // One hit plus up to nrOfBounces jumps. A target gone before its ball leaves ends the
    // strike: nothing would ever come after it.
    for (int n = 0; n <= nrOfBounces && next; ++n) {
        Ref<GameObject> ball;
        if (original) {
            GameObject& copy = engine().instantiate(*original, hit + glm::vec3(0, kBallHeight, 0),
                                                    glm::quat(1, 0, 0, 0), parent);
            // The first ball starts at the unit's launch offset.
            if (n == 0)
                copy.transform().setPosition(copy.transform().position() + launchOffset);
            ball = copy;
            listOfBalls.push_back(ball);
        }
        const glm::vec3 aim = next->transform().position() + glm::vec3(0, kBallHeight, 0);
        const float flight =
            projectileSpeed > 0 ? glm::distance(hit, next->transform().position()) / projectileSpeed
                                : 0.0f;
        glm::vec3 from = aim;
        if (ball) {
            ball->transform().lookAt(aim);
            from = ball->transform().position();
        }
        float t = 0;
        while (flight > t) {
            t += kFlightStep;
            if (ball)
                ball->transform().setPosition(from + (aim - from) * std::min(1.0f, t / flight));
            co_await waitSeconds(kFlightStep);
        }
        if (BaseBehaviour* struck = next ? next->getComponent<BaseBehaviour>() : nullptr) {
            ++hits_;
            struck->OnDamage(unit ? unit->damagetype : DamageType::Chaos, damage,
                             unit ? &unit->gameObject() : nullptr);
            // A dead unit's passives are no longer called (thorns may have just killed it).
            if (unit && !unit->alreadyDiedOnce && unit->myBuffs.lifestealActive)
                if (Lifesteal* steal = unit->lifesteal.get())
                    steal->lifesteal();
        }
        if (unit && !unit->alreadyDiedOnce && unit->myBuffs.splashActive && next)
            if (Splash* splash = unit->splash.get())
                splash->SplashAction(*next);
        if (ball) {
            std::erase(listOfBalls, ball);
            engine().destroy(*ball, fadeTime);
        }
        if (next)
            hit = next->transform().position();
        damage *= 1 - reductionPerBounce;
        if (n == nrOfBounces)
            break;
        const int found = nextTarget(enemies, hit);
        if (found < 0)
            break;
        next = enemies[static_cast<size_t>(found)];
        enemies.erase(enemies.begin() + found);
        co_await waitSeconds(kPauseBetweenJumps);
    }
}

}  // namespace kw
