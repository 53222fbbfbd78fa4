// Registration of the animation module's component classes.
#pragma once

namespace kw {

class TypeRegistry;

// Registers Animator. Modules whose fields states may animate declare them with
// animatableProperties().add(...) before any controller that names them is read.
void registerAnimComponents(TypeRegistry& types);

}  // namespace kw
