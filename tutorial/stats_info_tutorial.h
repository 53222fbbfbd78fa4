// The step that introduces the info panel's stats.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when either of its two buttons is pressed.
class StatsInfoTutorial : public Tutorial {
public:
    bool pressed1 = false;
    bool pressed2 = false;

    static void describe(TypeBuilder<StatsInfoTutorial>& t);

    void Press1();
    void Press2();
    void IsHappening() override;
};

}  // namespace kw
