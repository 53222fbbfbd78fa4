// The step that introduces king spells.
#include "tutorial/spell_info_tutorial.h"

namespace kw {

void SpellInfoTutorial::describe(TypeBuilder<SpellInfoTutorial>& t) {
    describeOreGift(t);
}

}  // namespace kw
