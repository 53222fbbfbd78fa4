// The step that introduces the info panel's stats.
#include "tutorial/stats_info_tutorial.h"

namespace kw {

void StatsInfoTutorial::describe(TypeBuilder<StatsInfoTutorial>& t) {
    describeTutorial(t);
    t.field("pressed1", &StatsInfoTutorial::pressed1)
        .field("pressed2", &StatsInfoTutorial::pressed2)
        .operation("Press1", &StatsInfoTutorial::Press1)
        .operation("Press2", &StatsInfoTutorial::Press2);
}

void StatsInfoTutorial::Press1() {
    countPress(pressed1);
}

void StatsInfoTutorial::Press2() {
    countPress(pressed2);
}

void StatsInfoTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    // One press is enough: pressed1 true with pressed2 false completes the step. If both flags are
    // set before this call, complete() still runs once in it, with the default jump of 1.
    if (pressed1 || pressed2)
        complete();
}

}  // namespace kw
