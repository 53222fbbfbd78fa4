// The base of the button steps that pay ore when their button is pressed.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when its button is pressed and pays the step's ore
// gift. Each derived step names its gift; the field table and the "Press" operation are shared.
class OreGiftTutorial : public Tutorial {
public:
    bool pressed = false;

    void Press();
    void IsHappening() override;

protected:
    explicit OreGiftTutorial(int oreGift) : oreGift_(oreGift) {}

    template <class C>
    static void describeOreGift(TypeBuilder<C>& t) {
        describeTutorial(t);
        t.field("pressed", &OreGiftTutorial::pressed).operation("Press", &OreGiftTutorial::Press);
    }

private:
    int oreGift_;
};

}  // namespace kw
