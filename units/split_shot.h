// Split shot: extra projectiles at the nearest enemies beside the main target.
#pragma once

#include <vector>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;

// Called for each projectile a legionnaire fires at its target, with the unit's minion list.
// Every minion it shoots at is taken out of that list (until the next scan replaces it), so a
// volley never hits one minion twice.
class SplitShot : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    int splitTargets = 0;

    static void describe(TypeBuilder<SplitShot>& t);

    void awake() override;
    // Takes the main target (the nearest entry) out of `list`, then shoots at up to
    // splitTargets of the nearest that remain.
    void SplitShotAction(std::vector<Ref<GameObject>>& list);
    // Same, where the main target is known: that entry is the one taken out first, so the
    // volley cannot hit it again when stale distances make another minion look nearer.
    void SplitShotAction(std::vector<Ref<GameObject>>& list, const GameObject* mainTarget);

    int SplitTarget() const { return splitTargets; }

private:
    // The nearest living entry other than the unit itself, if nearer than attackRange + 5.
    // Returns the index into `list`, or -1.
    int closest(const std::vector<Ref<GameObject>>& list) const;
};

}  // namespace kw
