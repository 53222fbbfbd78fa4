// Building the wave table from the scene's arrays.
#include "match/minion_spawner.h"

#include "platform/core/log.h"

namespace kw {

void MinionSpawner::start() {
    if (amount.size() != minions.size())
        log::warning("pls dont have different size of 'amount' and 'minions'");
    // The table takes its length from the templates. A wave without a count in `amount` gets
    // none rather than a read past the end of the array.
    wave.assign(minions.size(), Minions{});
    for (size_t i = 0; i < minions.size(); ++i) {
        wave[i].amount = i < amount.size() ? amount[i] : 0;
        wave[i].minion = minions[i];
    }
    hardInfiniteWave = Minions{3, infiniteMinion};
    impossibleInfiniteWave = Minions{3, infiniteImpMinion};
}

}  // namespace kw
