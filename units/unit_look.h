// How a unit looks on the lane, described by what it is: its role, tier, weapon and headgear.
#pragma once

#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include <glm/vec3.hpp>

#include "platform/core/component_type.h"

namespace kw {

// The primitives of the drawn mesh, by the names the mesh description reads.
enum class LookShape { Box, Cylinder, Sphere, Cone, Capsule };
const char* lookShapeName(LookShape shape);

// One part of the look, placed as a part of a composite mesh: a Box or Sphere centred on
// `offset`, a Cylinder, Cone or Capsule standing on it; `rotation` in degrees; a part with
// `teamColor` takes the team's colour instead of `color`.
struct LookPart {
    LookShape shape = LookShape::Box;
    glm::vec3 size{1.0f};
    glm::vec3 offset{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec4 color{1.0f};
    bool teamColor = false;
};

// The body's outline, which tells the role at a glance.
enum class LookBody {
    Soldier,   // a fighter on foot: broad shoulders
    Archer,    // slim, a quiver on the back
    Caster,    // a long robe, wide at the hem
    Engine,    // a wheeled war machine with its crew
    Champion,  // tall, broad, with a cape
    Beast,     // on four legs, long in the body
    Giant,     // a hulk with thick arms
};
enum class LookWeapon { None, Sword, Spear, Axe, Bow, Staff, Hammer, Claws };
enum class LookHead { Bare, Helmet, Hood, Horns, Crown, Antlers };

template <>
struct EnumNames<LookBody> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, LookBody> names[] = {
        {"Soldier", LookBody::Soldier},   {"Archer", LookBody::Archer},
        {"Caster", LookBody::Caster},     {"Engine", LookBody::Engine},
        {"Champion", LookBody::Champion}, {"Beast", LookBody::Beast},
        {"Giant", LookBody::Giant},
    };
};
template <>
struct EnumNames<LookWeapon> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, LookWeapon> names[] = {
        {"None", LookWeapon::None},     {"Sword", LookWeapon::Sword}, {"Spear", LookWeapon::Spear},
        {"Axe", LookWeapon::Axe},       {"Bow", LookWeapon::Bow},     {"Staff", LookWeapon::Staff},
        {"Hammer", LookWeapon::Hammer}, {"Claws", LookWeapon::Claws},
    };
};
template <>
struct EnumNames<LookHead> {
    static constexpr bool known = true;
    static constexpr std::pair<const char*, LookHead> names[] = {
        {"Bare", LookHead::Bare},   {"Helmet", LookHead::Helmet}, {"Hood", LookHead::Hood},
        {"Horns", LookHead::Horns}, {"Crown", LookHead::Crown},   {"Antlers", LookHead::Antlers},
    };
};

// Sits beside a MeshShape and, when the unit wakes, replaces its parts (set through the mesh's
// fields by name: the game does not see the drawing layer) with the ones its
// description calls for: the body in the team's colour, head, headgear, weapon and shield in
// their own. The tier sets the size (a tier 6 unit stands twice as tall as a tier 1), and an
// upgrade stands a little taller than the unit it replaces, so role and strength read from the
// lane. Only the look changes: colliders and every figure of the unit stay as written. The
// health bar of a child "Healthbar" is lifted to float just over the drawn unit.
class UnitLook : public Component {
public:
    LookBody body = LookBody::Soldier;
    int tier = 1;  // 1 to 6
    bool upgraded = false;
    LookWeapon weapon = LookWeapon::None;
    LookHead head = LookHead::Bare;
    bool shield = false;
    glm::vec4 skin{0.85f, 0.72f, 0.6f, 1.0f};   // head and hands
    glm::vec4 trim{0.62f, 0.64f, 0.7f, 1.0f};   // headgear, shield and the machine's wood
    glm::vec4 metal{0.78f, 0.8f, 0.86f, 1.0f};  // the weapon

    static void describe(TypeBuilder<UnitLook>& t) {
        t.field("body", &UnitLook::body)
            .field("tier", &UnitLook::tier)
            .field("upgraded", &UnitLook::upgraded)
            .field("weapon", &UnitLook::weapon)
            .field("head", &UnitLook::head)
            .field("shield", &UnitLook::shield)
            .field("skin", &UnitLook::skin)
            .field("trim", &UnitLook::trim)
            .field("metal", &UnitLook::metal);
    }

    void awake() override;

    // How much larger than a tier 1 unit this one is drawn.
    float scale() const;
    // The parts the description calls for, in the unit's space (standing on y = 0, facing +z).
    std::vector<LookPart> parts() const;
    // How high the drawn unit reaches, its weapon left out.
    float top() const;
};

}  // namespace kw
