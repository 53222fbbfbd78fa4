// The abilities subsystem's component classes.
#include "abilities/ability_components.h"

#include "abilities/ability.h"
#include "abilities/attackspeed_aura.h"
#include "abilities/buff_random_unit.h"
#include "abilities/command_aura.h"
#include "abilities/damage_cone.h"
#include "abilities/greater_heal.h"
#include "abilities/heal.h"
#include "abilities/healing_aura.h"
#include "abilities/leadership_aura.h"
#include "abilities/mind_control.h"
#include "abilities/necromancy.h"
#include "abilities/panic.h"
#include "abilities/rain_of_fire.h"
#include "abilities/smite.h"
#include "abilities/stomp.h"
#include "abilities/summon.h"
#include "abilities/superior_healing_aura.h"

namespace kw {

// Binds a fixed name to the component class of each ability that can be placed on a unit, so the
// registry can refer to the class by that name. The auras, the healers and the other spells are
// entered side by side, since each is a complete component of its own. Aura and Ability get no
// entry: they are bases, and Aura has pure virtual methods, so no object of it can exist.
void registerAbilityComponents(TypeRegistry& types) {
    types.add<DamageCone>("DamageCone");
    types.add<RainOfFire>("RainOfFire");
    types.add<Stomp>("Stomp");
    types.add<Smite>("Smite");
    types.add<Summon>("Summon");
    types.add<Necromancy>("Necromancy");
    types.add<MindControl>("MindControl");
    types.add<BuffRandomUnit>("BuffRandomUnit");
    types.add<Panic>("Panic");
    types.add<AttackspeedAura>("AttackspeedAura");
    types.add<CommandAura>("CommandAura");
    types.add<HealingAura>("HealingAura");
    types.add<LeadershipAura>("LeadershipAura");
    types.add<SuperiorHealingAura>("SuperiorHealingAura");
    types.add<Heal>("Heal");
    types.add<GreaterHeal>("GreaterHeal");
}

}  // namespace kw
