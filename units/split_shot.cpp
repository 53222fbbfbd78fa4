// Split shot's choice of extra targets.
#include "units/split_shot.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "units/base_behaviour.h"

namespace kw {

namespace {
// Split shots reach this much further than the unit's attack range.
constexpr float kExtraReach = 5.0f;
}  // namespace

void SplitShot::describe(TypeBuilder<SplitShot>& t) {
    describeAbility(t);
    t.field("legionnaire", &SplitShot::legionnaire).field("splitTargets", &SplitShot::splitTargets);
}

void SplitShot::awake() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
}

// Linear scan over the list as it stands. Empty references, the unit itself, objects without a
// BaseBehaviour and units already dead are passed over, so a returned index refers to a live
// object at that moment. It goes stale as soon as the list is changed.
int SplitShot::closest(const std::vector<Ref<GameObject>>& list) const {
    const BaseBehaviour* unit = legionnaire.get();
    if (!unit)
        return -1;
    const GameObject* self = &unit->gameObject();
    const glm::vec3 from = unit->transform().position();
    int best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const GameObject* o = list[i].get();
        if (!o || o == self)
            continue;
        // A minion that died since the scan still exists for a second: it is no target.
        const BaseBehaviour* other = o->getComponent<BaseBehaviour>();
        if (!other || other->alreadyDiedOnce)
            continue;
        const float d = glm::distance(from, o->transform().position());
        if (bestDistance == 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    // Testing the nearest entry is enough, because the others are no closer. The bound is strict:
    // with attackRange 10, a target at 14.9 qualifies and one at exactly 15 does not.
    if (best >= 0 && !(bestDistance < static_cast<float>(unit->attackRange) + kExtraReach))
        return -1;
    return best;
}

void SplitShot::SplitShotAction(std::vector<Ref<GameObject>>& list) {
    SplitShotAction(list, nullptr);
}

void SplitShot::SplitShotAction(std::vector<Ref<GameObject>>& list, const GameObject* mainTarget) {
    BaseBehaviour* unit = legionnaire.get();
    if (!unit || list.empty())
        return;
    auto main = mainTarget ? std::find_if(list.begin(), list.end(),
                                          [&](const Ref<GameObject>& r) { return r == mainTarget; })
                           : list.end();
    // When the main target is unknown or no longer listed, the nearest entry in reach is removed
    // in its place, without being shot at here.
    if (main != list.end()) {
        list.erase(main);
    } else if (const int first = closest(list); first >= 0) {
        list.erase(list.begin() + first);
    }
    // With attackRange 10 and remaining distances 4, 6 and 20, splitTargets of 3 fires at 4 and 6,
    // then stops because 20 is out of reach.
    for (int shot = 0; shot < splitTargets && !list.empty(); ++shot) {
        const int next = closest(list);
        if (next < 0)
            return;  // nothing left in reach; later passes would find nothing either
        GameObject* o = list[static_cast<size_t>(next)].get();
        // Erasing shifts the later entries, so the object is fetched first and closest runs afresh
        // on the next pass.
        list.erase(list.begin() + next);
        if (BaseBehaviour* target = o->getComponent<BaseBehaviour>())
            unit->initiateProjectile(*target);
    }
}

}  // namespace kw
