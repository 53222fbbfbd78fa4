// The abilities subsystem's component classes.
#include "abilities/ability_components.h"

#include "abilities/ability.h"

namespace kw {

void registerAbilityComponents(TypeRegistry& types) {
    (void)types;
}

}  // namespace kw
