// The units subsystem's component classes.
#include "units/unit_components.h"

#include "units/base_behaviour.h"
#include "units/billboard.h"
#include "units/bounty_text_script.h"
#include "units/projectile_behaviour.h"
#include "units/self_destruct.h"

namespace kw {

void registerUnitComponents(TypeRegistry& types) {
    if (types.find("BaseBehaviour"))
        return;
    types.add<BaseBehaviour>("BaseBehaviour");
    types.add<ProjectileBehaviour>("ProjectileBehaviour");
    types.add<BountyTextScript>("BountyTextScript");
    types.add<SelfDestruct>("SelfDestruct");
    types.add<Billboard>("Billboard");
}

}  // namespace kw
