// Registration of the animation module's component classes.
#include "platform/anim/anim_components.h"

#include "platform/anim/animator.h"

namespace kw {

void registerAnimComponents(TypeRegistry& types) {
    types.add<Animator>("Animator");
}

}  // namespace kw
