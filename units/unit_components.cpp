// The units subsystem's component classes.
#include "units/unit_components.h"

#include "units/base_behaviour.h"
#include "units/billboard.h"
#include "units/bounce_attack.h"
#include "units/bounty_text_script.h"
#include "units/chance_on_hit_attackspeed.h"
#include "units/chance_on_hit_summon.h"
#include "units/coupdegrace.h"
#include "units/crit.h"
#include "units/damage_block.h"
#include "units/damage_over_time.h"
#include "units/double_strike.h"
#include "units/illusions.h"
#include "units/lifesteal.h"
#include "units/projectile_behaviour.h"
#include "units/self_destruct.h"
#include "units/shield_wall.h"
#include "units/splash.h"
#include "units/split_on_death.h"
#include "units/split_shot.h"
#include "units/stun.h"
#include "units/thorns.h"
#include "units/tooltips.h"
#include "units/unit_filler_script.h"
#include "units/unit_look.h"

namespace kw {

// Ties each component class to the text name by which the registry finds it. The strings repeat
// the class names, but the language does not link the two: renaming a class leaves its old string
// in place, and a new unit component needs its own include and its own line here. The names must
// be added before anything looks a unit component up in this registry.
void registerUnitComponents(TypeRegistry& types) {
    // BaseBehaviour is also the first name added below, so finding it stands for the whole batch
    // and makes a second call harmless. Were that name registered elsewhere beforehand, this
    // return would leave out Splash, Stun and all the rest.
    if (types.find("BaseBehaviour"))
        return;
    types.add<BaseBehaviour>("BaseBehaviour");
    types.add<ProjectileBehaviour>("ProjectileBehaviour");
    types.add<BountyTextScript>("BountyTextScript");
    types.add<SelfDestruct>("SelfDestruct");
    types.add<Billboard>("Billboard");
    types.add<UnitLook>("UnitLook");
    // Attack modifiers and defensive and death passives.
    types.add<Splash>("Splash");
    types.add<SplitShot>("SplitShot");
    types.add<Crit>("Crit");
    types.add<DoubleStrike>("DoubleStrike");
    types.add<Coupdegrace>("Coupdegrace");
    types.add<ChanceOnHitAttackspeed>("ChanceOnHitAttackspeed");
    types.add<ChanceOnHitSummon>("ChanceOnHitSummon");
    types.add<Lifesteal>("Lifesteal");
    types.add<BounceAttack>("BounceAttack");
    types.add<DamageOverTime>("DamageOverTime");
    types.add<Stun>("Stun");
    types.add<DamageBlock>("DamageBlock");
    types.add<Thorns>("Thorns");
    types.add<ShieldWall>("ShieldWall");
    types.add<SplitOnDeath>("SplitOnDeath");
    types.add<Illusions>("Illusions");
    types.add<UnitFillerScript>("UnitFillerScript");
    types.add<Tooltips>("Tooltips");
}

}  // namespace kw
