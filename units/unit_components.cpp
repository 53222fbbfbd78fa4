// The units subsystem's component classes.
#include "units/unit_components.h"

#include "units/base_behaviour.h"

namespace kw {

void registerUnitComponents(TypeRegistry& types) {
    if (types.find("BaseBehaviour"))
        return;
    types.add<BaseBehaviour>("BaseBehaviour");
}

}  // namespace kw
