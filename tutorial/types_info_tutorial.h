// The step that explains damage and armour types.
#pragma once

#include "tutorial/tutorial.h"

namespace kw {

// Arrow; holds the build phase; completes when its button is pressed.
class TypesInfoTutorial : public Tutorial {
public:
    bool pressed = false;

    static void describe(TypeBuilder<TypesInfoTutorial>& t);

    void Press();
    void IsHappening() override;
};

}  // namespace kw
