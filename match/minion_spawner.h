// The wave table: how many minions of which template each wave brings.
#pragma once

#include <vector>

#include "platform/core/component_type.h"

namespace kw {

// One wave of the table.
struct Minions {
    int amount = 0;
    Ref<GameObject> minion;  // object template

    static void describeRecord(RecordFields<Minions>& f) {
        f.field("amount", &Minions::amount).field("minion", &Minions::minion);
    }
};

// On the first child of "GameFlow". The scene fills the per-wave arrays; at start they become
// the table that the match flow reads without a reference to this component. The table is
// one value for the whole program, rebuilt by every match scene that starts.
class MinionSpawner : public Component {
public:
    std::vector<int> amount = std::vector<int>(4, 0);
    std::vector<Ref<GameObject>> minions = std::vector<Ref<GameObject>>(4);
    Ref<GameObject> infiniteMinion;
    Ref<GameObject> infiniteImpMinion;

    static inline std::vector<Minions> wave;
    static inline Minions hardInfiniteWave;
    static inline Minions impossibleInfiniteWave;

    static void describe(TypeBuilder<MinionSpawner>& t) {
        t.field("amount", &MinionSpawner::amount)
            .field("minions", &MinionSpawner::minions)
            .field("infiniteMinion", &MinionSpawner::infiniteMinion)
            .field("infiniteImpMinion", &MinionSpawner::infiniteImpMinion);
    }

    void start() override;
};

}  // namespace kw
