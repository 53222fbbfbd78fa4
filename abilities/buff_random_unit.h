// Hands out timed movement-speed, attack-speed and regeneration buffs to random allies.
#pragma once

#include <string>
#include <vector>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;
class GameFlowScript;

// Waits once until the legionnaires engage, then in each pass rolls every stat in `stats` with
// `procChance` and gives each stat that succeeds to a random unit among the caster and its
// allies, one second apart, then waits `cooldown`. Waits count real time.
class BuffRandomUnit : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    Ref<GameFlowScript> gc;
    float procChance = 0;
    std::vector<std::string> stats;
    int duration = 0;
    std::vector<float> amount;
    float cooldown = 10;

    static void describe(TypeBuilder<BuffRandomUnit>& t);

    void start() override;
    Routine BuffRandomFriendlyTarget();

    float Cooldown() const { return cooldown; }
    void Cooldown(float v) { cooldown = v; }

private:
    // Whether `unit` already carries the buff of `stat`; an unknown stat is carried by nobody.
    static bool carries(const BaseBehaviour& unit, const std::string& stat);
};

}  // namespace kw
