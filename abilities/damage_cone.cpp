// The cone of fire's cast loop, its five box queries and its moving effect.
#include "abilities/damage_cone.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "abilities/spell_casting.h"
#include "common/unit_roles.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "units/base_behaviour.h"

namespace kw {

namespace {

// Each box: its centre's distance ahead in cone sizes and its half extent on every axis. The
// first box's centre stays one unit ahead at every size.
struct ConeBox {
    float ahead;
    float half;
    bool scalesAhead;
};
// At scale 1 the boxes cover 0 to 2, 1 to 4, 4 to 9, 9 to 17 and 17 to 30 units ahead, so the cone
// has no gap along its length. At scale 2 the second box is centred 5 ahead with half extent 3 and
// covers 2 to 8, while the first stays centred at 1 and covers -1 to 3.
constexpr ConeBox kBoxes[5] = {
    {1.0f, 1.0f, false}, {2.5f, 1.5f, true},  {6.5f, 2.5f, true},
    {13.0f, 4.0f, true}, {23.5f, 6.5f, true},
};

}  // namespace

void DamageCone::describe(TypeBuilder<DamageCone>& t) {
    using D = DamageCone;
    describeAbility(t);
    t.field("legionnaire", &D::legionnaire)
        .field("spellEffect", &D::spellEffect)
        .field("distance", &D::distance)
        .field("damage", &D::damage)
        .field("cooldown", &D::cooldown)
        .field("scale", &D::scale)
        .field("collidersInBox1", &D::collidersInBox1)
        .field("collidersInBox2", &D::collidersInBox2)
        .field("collidersInBox3", &D::collidersInBox3)
        .field("collidersInBox4", &D::collidersInBox4)
        .field("collidersInBox5", &D::collidersInBox5)
        .field("colliderAlreadyDamaged", &D::colliderAlreadyDamaged)
        .routine("ApplyCone", &D::ApplyCone)
        .routine("SpellEffectRoutine", &D::SpellEffectRoutine);
}

// The unit record is looked up once and kept as a handle, which ApplyCone reads again at the top
// of each pass. Without a record the loop keeps polling every two seconds and never casts.
void DamageCone::start() {
    legionnaire = gameObject().getComponent<BaseBehaviour>();
    startRoutine("ApplyCone", ApplyCone());
}

Routine DamageCone::ApplyCone() {
    for (;;) {
        BaseBehaviour* caster = legionnaire.get();
        GameObject* minion = caster ? caster->closestMinion.get() : nullptr;
        if (!minion) {
            co_await waitRealSeconds(2);
            continue;
        }
        distance = glm::distance(transform().position(), minion->transform().position());
        // The comparison is strict, so a minion exactly at attack range is not a target. A failed
        // test retries after one second and does not spend the cooldown.
        if (!(distance < static_cast<float>(caster->attackRange))) {
            co_await waitRealSeconds(1);
            continue;
        }
        // Emptied once per cast and kept through all five strikes, since neighbouring boxes
        // overlap: a body 1.5 ahead at scale 1 lies in the first two boxes and must be hit by the
        // first only.
        colliderAlreadyDamaged.clear();
        caster->time = -0.5f;
        // Runs as its own routine, so the effect's steps do not hold up the strikes.
        startRoutine("SpellEffectRoutine", SpellEffectRoutine());
        castAnimation("spell1");
        queryBoxes();
        strike(collidersInBox1);
        for (const std::vector<Ref<Collider>>* box :
             {&collidersInBox2, &collidersInBox3, &collidersInBox4, &collidersInBox5}) {
            co_await waitRealSeconds(0.05);
            strike(*box);
        }
        // The cooldown counts from the last strike, so at least about 0.2 s plus `cooldown` lies
        // between two casts.
        co_await waitRealSeconds(cooldown);
    }
}

void DamageCone::queryBoxes() {
    std::vector<Ref<Collider>>* boxes[5] = {&collidersInBox1, &collidersInBox2, &collidersInBox3,
                                            &collidersInBox4, &collidersInBox5};
    PhysicsWorld* world = engine().system<PhysicsWorld>();
    const glm::vec3 p = transform().position();
    const glm::vec3 f = transform().forward();
    const glm::quat rotation = transform().rotation();
    for (int i = 0; i < 5; ++i) {
        std::vector<Ref<Collider>>& out = *boxes[i];
        // Cleared before the world is checked, so without a physics world the strikes find empty
        // lists, not the bodies of an earlier cast.
        out.clear();
        if (!world)
            continue;
        const ConeBox& box = kBoxes[i];
        const float ahead = box.scalesAhead ? box.ahead * scale : box.ahead;
        world->overlapBox(p + ahead * f, glm::vec3(box.half * scale), rotation, query_);
        // Kept as handles: the sweep waits between boxes, and a body may be gone by its turn.
        for (Collider* c : query_)
            out.emplace_back(*c);
    }
}

// The tag is read when the box strikes, not when it was queried, so a body retagged during the
// sweep is judged by its side at that moment.
void DamageCone::strike(const std::vector<Ref<Collider>>& box) {
    GameObject& self = gameObject();
    for (const Ref<Collider>& entry : box) {
        Collider* body = entry.get();
        if (!body || !body->gameObject().compareTag(kMinionTag))
            continue;
        if (std::find(colliderAlreadyDamaged.begin(), colliderAlreadyDamaged.end(), entry) !=
            colliderAlreadyDamaged.end())
            continue;
        colliderAlreadyDamaged.push_back(entry);
        if (auto* unit = body->gameObject().getComponent<BaseBehaviour>())
            unit->OnDamage(DamageType::Magic, damage, &self);
    }
}

Routine DamageCone::SpellEffectRoutine() {
    const Transform& caster = transform();
    GameObject* made =
        showEffect(targetEffect, caster.position() + caster.forward(), caster.rotation(), 0.4);
    // Each run keeps its own effect: a short cooldown lets two sweeps overlap.
    const Ref<GameObject> effect(made);
    spellEffect = effect;
    // The steps count real time but the effect's 0.4 s lifetime counts game time. Unpaused, it
    // takes about 20 steps at most and grows to some 2.65 times its size; during a pause it goes
    // on growing and moving.
    for (int i = 0; i < 50; ++i) {
        if (GameObject* e = effect.get()) {
            Transform& t = e->transform();
            t.setLocalScale(t.localScale() * 1.05f);
            t.setPosition(t.position() + t.forward());
        }
        co_await waitRealSeconds(0.02);
    }
    co_await nextFrame();
}

}  // namespace kw
