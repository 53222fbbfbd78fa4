// Builds a unit's composite mesh from its look: body by role, size by tier, then head, headgear,
// weapon and shield. Distances are in the unit's space at tier 1 and scale together.
#include "units/unit_look.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace kw {

namespace {

using glm::vec3;
using glm::vec4;

// Colours that do not follow the look's skin, trim or metal: ivory for horns and claws, gold for
// the crown, and one for the bow's string.
const vec4 kIvory{0.92f, 0.9f, 0.82f, 1.0f};
const vec4 kGold{0.95f, 0.8f, 0.25f, 1.0f};
const vec4 kString{0.9f, 0.88f, 0.8f, 1.0f};
// How far the health bar floats over the unit's head.
constexpr float kBarGap = 0.9f;

// Collects the parts and is the one place where the unit's scale is applied: sizes and offsets are
// multiplied, angles and colours are not. The functions below therefore work in unscaled numbers;
// multiplying there as well would apply the scale twice.
class Parts {
public:
    explicit Parts(float scale) : scale_(scale) {}
    void add(LookShape shape, vec3 size, vec3 offset, vec4 color, vec3 rotation = vec3(0.0f)) {
        LookPart p;
        p.shape = shape;
        p.size = size * scale_;
        p.offset = offset * scale_;
        p.rotation = rotation;
        p.color = color;
        out_.push_back(p);
    }
    // A part in the team's colour.
    void team(LookShape shape, vec3 size, vec3 offset, vec3 rotation = vec3(0.0f)) {
        add(shape, size, offset, vec4(1.0f), rotation);
        // Marks the part that add has just pushed, so nothing may be added between the two steps.
        out_.back().teamColor = true;
    }
    std::vector<LookPart> take() { return std::move(out_); }

private:
    float scale_;
    std::vector<LookPart> out_;
};

// Where the body puts the head (its centre and diameter) and the hands (half the distance
// between them, their height and how far forward they are).
struct Frame {
    vec3 head{0.0f, 2.75f, 0.0f};
    float headSize = 0.95f;
    float handX = 0.95f;
    float handY = 1.2f;
    float handZ = 0.4f;
};

// Adds the body and returns where head and hands belong, so it must run before addHead and
// addWeapon. Positive z is forward. A body that leaves a Frame field alone gets its default;
// Soldier uses all of them.
Frame addBody(Parts& p, const UnitLook& look) {
    Frame f;
    switch (look.body) {
        case LookBody::Soldier:
            p.team(LookShape::Capsule, {1.5f, 2.2f, 1.2f}, {0, 0, 0});
            p.team(LookShape::Box, {2.0f, 0.45f, 1.1f}, {0, 1.9f, 0});
            break;
        case LookBody::Archer:
            p.team(LookShape::Capsule, {1.05f, 2.3f, 0.95f}, {0, 0, 0});
            p.add(LookShape::Cylinder, {0.42f, 1.3f, 0.42f}, {0.2f, 1.2f, -0.55f}, look.trim,
                  {-20, 0, 0});
            f.head = {0, 2.8f, 0};
            f.headSize = 0.85f;
            f.handX = 0.75f;
            break;
        case LookBody::Caster:
            p.team(LookShape::Cone, {2.1f, 2.7f, 2.1f}, {0, 0, 0});
            p.team(LookShape::Sphere, {1.1f, 0.6f, 1.0f}, {0, 2.15f, 0});
            f.head = {0, 2.65f, 0};
            f.headSize = 0.9f;
            f.handX = 0.8f;
            break;
        case LookBody::Champion:
            p.team(LookShape::Capsule, {1.8f, 2.6f, 1.4f}, {0, 0, 0});
            p.add(LookShape::Box, {2.5f, 0.55f, 1.3f}, {0, 2.3f, 0}, look.metal);
            // A thin panel on the back. The torso is 1.4 deep and so ends at z -0.7; the panel,
            // 0.1 thick around -0.74, spans -0.69 to -0.79 and shows just behind it.
            p.team(LookShape::Box, {1.1f, 1.7f, 0.1f}, {0, 1.4f, -0.74f});
            f.head = {0, 3.2f, 0};
            f.headSize = 1.05f;
            f.handX = 1.2f;
            f.handY = 1.4f;
            break;
        case LookBody::Giant:
            p.team(LookShape::Capsule, {2.3f, 2.5f, 1.9f}, {0, 0.2f, 0});
            p.add(LookShape::Capsule, {0.75f, 2.1f, 0.75f}, {1.45f, 0.3f, 0.1f}, look.skin);
            p.add(LookShape::Capsule, {0.75f, 2.1f, 0.75f}, {-1.45f, 0.3f, 0.1f}, look.skin);
            f.head = {0, 2.75f, 0.35f};
            f.headSize = 0.9f;
            f.handX = 1.45f;
            f.handY = 0.6f;
            f.handZ = 0.5f;
            break;
        case LookBody::Beast: {
            // Long in the body along its heading, on four legs; a weapon means a rider.
            p.team(LookShape::Capsule, {1.5f, 3.2f, 1.5f}, {0, 1.45f, -1.6f}, {90, 0, 0});
            // The body's underside is at 1.45 - 0.75 = 0.7, so legs 1.1 tall reach 0.4 into it and
            // leave no gap.
            for (float x : {-0.5f, 0.5f})
                for (float z : {-1.0f, 1.0f})
                    p.add(LookShape::Cylinder, {0.42f, 1.1f, 0.42f}, {x, 0, z}, look.skin);
            f.head = {0, 2.05f, 1.85f};
            f.headSize = 1.05f;
            // Claws belong to the animal itself, so they bring no rider. The rider gets a plain
            // head of its own here, while f.head stays the animal's: headgear goes on the animal,
            // and only the hands move up to the rider.
            const bool rider = look.weapon != LookWeapon::None && look.weapon != LookWeapon::Claws;
            if (rider) {
                p.team(LookShape::Capsule, {0.95f, 1.5f, 0.9f}, {0, 2.0f, -0.3f});
                p.add(LookShape::Sphere, vec3(0.75f), {0, 3.75f, -0.3f}, look.skin);
                f.handX = 0.7f;
                f.handY = 2.6f;
                f.handZ = 0.1f;
            } else {
                f.handX = 0.5f;
                f.handY = 0.5f;
                f.handZ = 1.2f;
            }
            break;
        }
        case LookBody::Engine:
            p.team(LookShape::Box, {2.4f, 0.7f, 2.3f}, {0, 0.8f, 0});
            for (float z : {-0.75f, 0.75f}) {
                // Turned by 90 about z, a cylinder extends from its offset towards negative x. The
                // right wheel therefore starts at 1.5 and ends at 1.2, the left one starts at -1.2
                // and ends at -1.5: both lie against the sides of the 2.4 wide box, despite the
                // unequal offsets.
                p.add(LookShape::Cylinder, {0.95f, 0.3f, 0.95f}, {1.5f, 0.48f, z}, look.trim,
                      {0, 0, 90});
                p.add(LookShape::Cylinder, {0.95f, 0.3f, 0.95f}, {-1.2f, 0.48f, z}, look.trim,
                      {0, 0, 90});
            }
            p.add(LookShape::Box, {0.3f, 2.8f, 0.3f}, {0, 2.1f, 0}, look.trim, {35, 0, 0});
            // Sits on the upper end of the tilted beam: half its length is 1.4, which at 35
            // degrees ends about 1.15 above and 0.8 in front of its centre, near y 3.25, z 0.8.
            // Changing the beam's length or angle means moving this box too.
            p.add(LookShape::Box, {0.8f, 0.45f, 0.8f}, {0, 3.25f, 0.8f}, look.metal);
            // The crew beside the machine.
            p.team(LookShape::Capsule, {0.85f, 1.5f, 0.85f}, {1.0f, 0, -1.6f});
            f.head = {1.0f, 1.85f, -1.6f};
            f.headSize = 0.62f;
            f.handX = 1.0f;
            break;
    }
    p.add(LookShape::Sphere, vec3(f.headSize), f.head, look.skin);
    return f;
}

// Sizes and offsets are multiples of the head's diameter h, so the same headgear fits a champion's
// 1.05 and an engine crew's 0.62. The head itself is already there from addBody.
void addHead(Parts& p, const UnitLook& look, const Frame& f) {
    const float h = f.headSize;
    const vec3 c = f.head;
    switch (look.head) {
        case LookHead::Bare:
            break;
        case LookHead::Helmet:
            // Spans from 0.16 h below the head's centre to 0.56 h above it: it covers the crown of
            // the head, which ends at 0.5 h, and leaves the lower face open.
            p.add(LookShape::Sphere, {h * 1.1f, h * 0.72f, h * 1.1f}, c + vec3(0, 0.2f * h, 0),
                  look.metal);
            break;
        case LookHead::Hood:
            p.add(LookShape::Cone, vec3(h * 1.35f), c - vec3(0, 0.38f * h, 0.05f * h), look.trim);
            break;
        case LookHead::Horns:
            // A negative angle about z leans a part towards positive x, so the two horns need
            // opposite signs to point outwards.
            p.add(LookShape::Cone, {0.26f * h, 0.75f * h, 0.26f * h},
                  c + vec3(0.38f * h, 0.2f * h, 0), kIvory, {0, 0, -30});
            p.add(LookShape::Cone, {0.26f * h, 0.75f * h, 0.26f * h},
                  c + vec3(-0.38f * h, 0.2f * h, 0), kIvory, {0, 0, 30});
            break;
        case LookHead::Crown:
            p.add(LookShape::Cylinder, {0.8f * h, 0.32f * h, 0.8f * h}, c + vec3(0, 0.36f * h, 0),
                  kGold);
            break;
        case LookHead::Antlers:
            for (float side : {-1.0f, 1.0f}) {
                p.add(LookShape::Box, {0.12f * h, 1.0f * h, 0.12f * h},
                      c + vec3(side * 0.42f * h, 0.75f * h, 0), look.trim, {0, 0, -side * 32});
                p.add(LookShape::Box, {0.1f * h, 0.5f * h, 0.1f * h},
                      c + vec3(side * 0.45f * h, 1.05f * h, 0), look.trim, {0, 0, side * 20});
            }
            break;
    }
}

// Weapons go into the hand on the positive x side; claws are the exception and go on both.
void addWeapon(Parts& p, const UnitLook& look, const Frame& f) {
    const vec3 hand{f.handX, f.handY, f.handZ};
    switch (look.weapon) {
        case LookWeapon::None:
            break;
        case LookWeapon::Sword:
            p.add(LookShape::Box, {0.18f, 1.6f, 0.12f}, hand + vec3(0, 0.85f, 0), look.metal);
            p.add(LookShape::Box, {0.55f, 0.12f, 0.18f}, hand, look.trim);
            break;
        case LookWeapon::Spear:
            // Taking handY off puts the foot of the shaft on the ground whatever the hand's
            // height, and the tip below starts at 3.8, where the shaft ends. The staff is placed
            // the same way.
            p.add(LookShape::Cylinder, {0.14f, 3.8f, 0.14f}, hand - vec3(0, f.handY, 0), look.trim);
            p.add(LookShape::Cone, {0.32f, 0.7f, 0.32f}, hand + vec3(0, 3.8f - f.handY, 0),
                  look.metal);
            break;
        case LookWeapon::Axe:
            p.add(LookShape::Cylinder, {0.15f, 2.0f, 0.15f}, hand - vec3(0, 0.5f, 0), look.trim);
            p.add(LookShape::Box, {0.85f, 0.65f, 0.12f}, hand + vec3(0.3f, 1.25f, 0), look.metal);
            break;
        case LookWeapon::Bow:
            p.add(LookShape::Box, {0.1f, 1.2f, 0.1f}, hand + vec3(0, 0.6f, 0.1f), look.trim,
                  {-25, 0, 0});
            p.add(LookShape::Box, {0.1f, 1.2f, 0.1f}, hand + vec3(0, -0.45f, 0.1f), look.trim,
                  {25, 0, 0});
            // The two limbs lean back at their outer ends, to about z -0.15 from the hand, at
            // heights of roughly 1.14 and -0.99. The string, 2.1 long around 0.07, runs just
            // behind those ends, so limbs and string must change together.
            p.add(LookShape::Box, {0.03f, 2.1f, 0.03f}, hand + vec3(0, 0.07f, -0.2f), kString);
            break;
        case LookWeapon::Staff:
            p.add(LookShape::Cylinder, {0.16f, 3.4f, 0.16f}, hand - vec3(0, f.handY, 0), look.trim);
            p.add(LookShape::Sphere, vec3(0.6f), hand + vec3(0, 3.5f - f.handY, 0), look.metal);
            break;
        case LookWeapon::Hammer:
            p.add(LookShape::Cylinder, {0.17f, 2.4f, 0.17f}, hand - vec3(0, 0.6f, 0), look.trim);
            p.add(LookShape::Box, {0.95f, 0.6f, 0.6f}, hand + vec3(0, 1.9f, 0), look.metal);
            break;
        case LookWeapon::Claws:
            for (float side : {-1.0f, 1.0f})
                for (float dx : {-0.15f, 0.15f})
                    p.add(LookShape::Cone, {0.16f, 0.6f, 0.16f},
                          vec3(side * f.handX + dx, f.handY, f.handZ), kIvory, {70, 0, 0});
            break;
    }
}

// Every part of the look; without the weapon when only the body's outline is wanted.
std::vector<LookPart> build(const UnitLook& look, bool weapon) {
    Parts p(look.scale());
    const Frame f = addBody(p, look);
    addHead(p, look, f);
    // Leaving the weapon out keeps a spear, whose tip is at 4.5 before scaling, from lifting the
    // height that top() measures. A beast's rider still counts, as addBody adds it.
    if (weapon)
        addWeapon(p, look, f);
    if (look.shield) {
        // On the side away from the weapon, 0.1 beyond the hand.
        const float x = -(f.handX + 0.1f);
        p.add(LookShape::Box, {0.16f, 1.4f, 1.1f}, {x, f.handY + 0.2f, 0.25f}, look.trim);
        p.add(LookShape::Sphere, vec3(0.34f), {x - 0.1f, f.handY + 0.2f, 0.25f}, look.metal);
    }
    return p.take();
}

}  // namespace

const char* lookShapeName(LookShape shape) {
    switch (shape) {
        case LookShape::Box:
            return "Box";
        case LookShape::Cylinder:
            return "Cylinder";
        case LookShape::Sphere:
            return "Sphere";
        case LookShape::Cone:
            return "Cone";
        case LookShape::Capsule:
            return "Capsule";
    }
    // Reached only by a value outside the enum. With no default case above, compilers can warn
    // when a new shape has no name here.
    return "Box";
}

namespace {

// The look's parts hold numbers only, never references.
class NoReferences : public RefResolver {
public:
    GameObject* resolve(std::string_view text) const override {
        throw FieldError("no reference expected, got \"" + std::string(text) + "\"");
    }
};

Json vec(glm::vec3 v) {
    return Json::array({v.x, v.y, v.z});
}

// Sets a field of a sibling component by name; a missing component or field leaves it be.
void setField(Component* component, std::string_view field, const Json& value) {
    // Going through the type's field table lets this code set fields of components whose classes
    // it does not include. Null at either step ends in the early return.
    const ComponentType* type = component ? component->type() : nullptr;
    const FieldInfo* info = type ? type->field(field) : nullptr;
    if (!info)
        return;
    NoReferences noRefs;
    type->set(*component, *info, value, noRefs);
}

}  // namespace

// Turns the look into field values of its sibling MeshShape and of the health bar. It reads the
// look once, so a tier or weapon changed afterwards does not reach the mesh through this code.
// Mesh and bar are handled separately: either may be missing.
void UnitLook::awake() {
    if (Component* mesh = gameObject().getComponent("MeshShape")) {
        Json list = Json::array();
        for (const LookPart& p : parts())
            list.push_back({{"shape", lookShapeName(p.shape)},
                            {"size", vec(p.size)},
                            {"offset", vec(p.offset)},
                            {"rotation", vec(p.rotation)},
                            {"color", Json::array({p.color.r, p.color.g, p.color.b, p.color.a})},
                            {"teamColor", p.teamColor}});
        setField(mesh, "shape", "Composite");
        setField(mesh, "parts", list);
    }
    GameObject* bar = gameObject().findChild("Healthbar");
    // The gap is not scaled. A bare-headed tier 1 Soldier without shield or upgrade tops out at
    // (2.75 + 0.475) * 1.1 = 3.55, so its bar floats at about 4.45.
    setField(bar ? bar->getComponent("WorldBillboard") : nullptr, "height", top() + kBarGap);
}

// The highest point of the unit without its weapon, already scaled because build scales the parts.
// It is an estimate: a tilted box counts with its full half height.
float UnitLook::top() const {
    float t = 0.0f;
    for (const LookPart& part : build(*this, false)) {
        // Boxes and spheres are centred; the round parts stand on their base, or lie on their
        // side when turned.
        float reach = part.size.y;
        if (part.shape == LookShape::Box || part.shape == LookShape::Sphere)
            reach = part.size.y * 0.5f;
        else if (part.rotation != glm::vec3(0.0f))
            reach = std::max(part.size.x, part.size.z) * 0.5f;
        t = std::max(t, part.offset.y + reach);
    }
    return t;
}

// Tiers outside 1 to 6 count as the nearest end, giving 1.1 to 2.0. An upgrade adds less than a
// tier step of 0.18, so an upgraded tier 3 unit, at 1.58, stays smaller than a plain tier 4 at
// 1.64.
float UnitLook::scale() const {
    const int t = std::clamp(tier, 1, 6);
    return 1.1f + 0.18f * static_cast<float>(t - 1) + (upgraded ? 0.12f : 0.0f);
}

// Builds a fresh list on each call, so a caller sees the fields as they are now.
std::vector<LookPart> UnitLook::parts() const {
    return build(*this, true);
}

}  // namespace kw
