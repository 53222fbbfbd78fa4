// The step that explains damage and armour types.
#include "tutorial/types_info_tutorial.h"

namespace kw {

void TypesInfoTutorial::describe(TypeBuilder<TypesInfoTutorial>& t) {
    describeTutorial(t);
    t.field("pressed", &TypesInfoTutorial::pressed).operation("Press", &TypesInfoTutorial::Press);
}

void TypesInfoTutorial::Press() {
    countPress(pressed);
}

void TypesInfoTutorial::IsHappening() {
    showArrow();
    holdBuildPhase();
    if (pressed)
        complete();
}

}  // namespace kw
