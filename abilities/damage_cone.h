// The cone of fire: five growing boxes swept ahead of the caster at its nearest minion in reach.
#pragma once

#include <vector>

#include "abilities/ability.h"

namespace kw {

class BaseBehaviour;
class Collider;

// Polls the caster's nearest minion and, when it stands nearer than the caster's attack range,
// hits every minion inside the five boxes once, box by box 0.05 s apart, then waits
// `cooldown`. All waits count real time. The bodies hit are those the boxes held at the moment
// of the cast: a minion that walks in during the sweep is not hit by it.
class DamageCone : public Ability {
public:
    Ref<BaseBehaviour> legionnaire;
    Ref<GameObject> spellEffect;
    float distance = 0;
    float damage = 0;
    float cooldown = 0;
    float scale = 1;
    std::vector<Ref<Collider>> collidersInBox1;
    std::vector<Ref<Collider>> collidersInBox2;
    std::vector<Ref<Collider>> collidersInBox3;
    std::vector<Ref<Collider>> collidersInBox4;
    std::vector<Ref<Collider>> collidersInBox5;
    std::vector<Ref<Collider>> colliderAlreadyDamaged;

    static void describe(TypeBuilder<DamageCone>& t);

    // The King's cone begins disabled: start runs when it is first enabled.
    void start() override;
    Routine ApplyCone();
    // The effect: made one unit ahead with the caster's rotation, it grows and moves on for
    // a second (it is removed after 0.4 s; the steps go on without it).
    Routine SpellEffectRoutine();

    float Damage() const { return damage; }
    void Damage(float v) { damage = v; }
    float Cooldown() const { return cooldown; }
    void Cooldown(float v) { cooldown = v; }
    float Scale() const { return scale; }
    void Scale(float v) { scale = v; }

private:
    void queryBoxes();
    void strike(const std::vector<Ref<Collider>>& box);

    std::vector<Collider*> query_;  // reused by every box query
};

}  // namespace kw
