// A unit's look: the body tells the role, the tier the size, and the shipped units are all drawn
// from their look, their health bar over their head.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/render/mesh_shape.h"
#include "platform/render/world_billboard.h"
#include "tests/console_game.h"
#include "units/unit_look.h"

namespace kw::test {
namespace {

// Builds looks in memory and compares their heights, scales and part lists across bodies, tiers
// and equipment, then checks that the shipped content uses such looks. look() sets the fields of a
// fresh UnitLook, top() and parts() are read back from it, and extentOf() reduces the parts to a
// footprint so that outlines can be compared. The fixture case instantiates shipped templates in a
// running game and holds each unit's mesh and health bar against its look. The last case starts no
// game and reads the template JSON directly.
struct Extent {
    float width = 0.0f;  // across the unit, x
    float depth = 0.0f;  // along its heading, z
};

// The horizontal extent of the body's parts, by their sizes and places (rotations ignored).
Extent extentOf(const std::vector<LookPart>& parts) {
    // Starting from zero keeps the unit's origin inside the extent: a lone part at x 1 with size
    // 0.5 gives a width of 1.25, not 0.5. An empty list gives 0 by 0.
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    for (const LookPart& p : parts) {
        minX = std::min(minX, p.offset.x - p.size.x * 0.5f);
        maxX = std::max(maxX, p.offset.x + p.size.x * 0.5f);
        minZ = std::min(minZ, p.offset.z - p.size.z * 0.5f);
        maxZ = std::max(maxZ, p.offset.z + p.size.z * 0.5f);
    }
    return {maxX - minX, maxZ - minZ};
}

// Components are not copied: each look is made afresh.
std::unique_ptr<UnitLook> look(LookBody body, int tier, bool upgraded = false) {
    auto l = std::make_unique<UnitLook>();
    l->body = body;
    l->tier = tier;
    l->upgraded = upgraded;
    return l;
}

// The loops below cover only the bodies listed here, so a new body needs an entry. Failure
// messages of the outline case give positions in this list.
const LookBody kBodies[] = {LookBody::Soldier, LookBody::Archer,   LookBody::Caster,
                            LookBody::Engine,  LookBody::Champion, LookBody::Beast,
                            LookBody::Giant};

TEST(UnitLook, EachTierStandsTallerAndAnUpgradeTallerThanItsBase) {
    for (LookBody body : kBodies) {
        SCOPED_TRACE(static_cast<int>(body));
        // Reset for each body, so heights are compared only within one body and tier 1 need only
        // be above zero.
        float last = 0.0f;
        for (int tier = 1; tier <= 6; ++tier) {
            const float base = look(body, tier)->top();
            EXPECT_GT(base, last) << "tier " << tier;
            // An upgrade is held against the base of its own tier only; how it compares with the
            // next tier is left open.
            EXPECT_GT(look(body, tier, true)->top(), base) << "upgraded tier " << tier;
            last = base;
        }
        EXPECT_GE(look(body, 6)->top(), 1.6f * look(body, 1)->top()) << "tier 6 against tier 1";
    }
    // Out of range tiers are held to the range rather than drawn huge or inside out.
    EXPECT_EQ(look(LookBody::Soldier, 9)->scale(), look(LookBody::Soldier, 6)->scale());
    EXPECT_EQ(look(LookBody::Soldier, -3)->scale(), look(LookBody::Soldier, 1)->scale());
}

TEST(UnitLook, TheBodiesOfTheRolesHaveTheirOwnOutline) {
    // At the same tier, no two roles share both height and footprint: a footman and an archer
    // differ at a glance.
    struct Outline {
        float top;
        Extent extent;
    };
    std::vector<Outline> outlines;
    for (LookBody body : kBodies) {
        const auto l = look(body, 2);
        outlines.push_back({l->top(), extentOf(l->parts())});
    }
    for (size_t i = 0; i < outlines.size(); ++i)
        for (size_t j = i + 1; j < outlines.size(); ++j) {
            const Outline &a = outlines[i], &b = outlines[j];
            // Dividing by the larger value makes the difference relative and independent of order:
            // tops of 2.0 and 1.7 give 0.15.
            const float dTop = std::abs(a.top - b.top) / std::max(a.top, b.top);
            const float dWidth = std::abs(a.extent.width - b.extent.width) /
                                 std::max(a.extent.width, b.extent.width);
            const float dDepth = std::abs(a.extent.depth - b.extent.depth) /
                                 std::max(a.extent.depth, b.extent.depth);
            // One measure above 12% is enough. Tops of 2.0 and 1.9 give only 0.05, so width or
            // depth must then tell the pair apart.
            EXPECT_GT(std::max({dTop, dWidth, dDepth}), 0.12f) << i << " against " << j;
        }
    const Extent soldier = extentOf(look(LookBody::Soldier, 1)->parts());
    const Extent archer = extentOf(look(LookBody::Archer, 1)->parts());
    EXPECT_GT(soldier.width, archer.width * 1.3f) << "the footman is the broad one";
}

TEST(UnitLook, WeaponsHeadgearAndShieldAddTheirOwnParts) {
    const auto plain = look(LookBody::Soldier, 1);
    const size_t bare = plain->parts().size();
    for (LookWeapon w : {LookWeapon::Sword, LookWeapon::Spear, LookWeapon::Axe, LookWeapon::Bow,
                         LookWeapon::Staff, LookWeapon::Hammer, LookWeapon::Claws}) {
        // A fresh look for each weapon, with one field changed, so that any extra part comes from
        // that weapon alone.
        const auto armed = look(LookBody::Soldier, 1);
        armed->weapon = w;
        EXPECT_GT(armed->parts().size(), bare) << static_cast<int>(w);
        EXPECT_EQ(armed->top(), plain->top()) << "a weapon is no part of the height";
    }
    const auto shielded = look(LookBody::Soldier, 1);
    shielded->shield = true;
    // The count is exact here, while weapons and headgear need only add something; drawing the
    // shield with more or fewer parts means changing this number.
    EXPECT_EQ(shielded->parts().size(), bare + 2);
    for (LookHead h :
         {LookHead::Helmet, LookHead::Hood, LookHead::Horns, LookHead::Crown, LookHead::Antlers}) {
        const auto dressed = look(LookBody::Soldier, 1);
        dressed->head = h;
        EXPECT_GT(dressed->parts().size(), bare) << static_cast<int>(h);
    }
    // The body takes the team's colour; the rest keeps its own.
    const auto parts = plain->parts();
    EXPECT_TRUE(
        std::any_of(parts.begin(), parts.end(), [](const LookPart& p) { return p.teamColor; }));
    EXPECT_TRUE(
        std::any_of(parts.begin(), parts.end(), [](const LookPart& p) { return !p.teamColor; }));
}

// The game's own content, without the test templates.
class ShippedLookTest : public ConsoleGameTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the directory is already in the
    // options when set-up begins.
    ShippedLookTest() { runtimeOptions.contentDir = KW_SHIPPED_CONTENT_DIR; }
};

TEST_F(ShippedLookTest, AUnitIsDrawnFromItsLookWithItsHealthBarOverItsHead) {
    float lastTop = 0.0f;
    // The order matters: lastTop carries over from one name to the next, so each unit must be
    // taller than the one before it.
    for (const char* name : {"Footguard", "Banner Knight", "Crown Champion"}) {
        SCOPED_TRACE(name);
        GameObject* original = engine().findTemplate(name);
        ASSERT_NE(original, nullptr);
        GameObject& unit = engine().instantiate(*original);
        // The mesh and the bar are read only after this step, which lets the new copy start first.
        engine().step();
        const auto* l = unit.getComponent<UnitLook>();
        const auto* mesh = unit.getComponent<MeshShape>();
        ASSERT_NE(l, nullptr);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->shape, ShapeKind::Composite);
        const std::vector<LookPart> want = l->parts();
        // Stops the case on a mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(mesh->parts.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            // Size, offset and team colour are compared exactly; a difference in a part's rotation
            // would not show here.
            EXPECT_EQ(mesh->parts[i].size, want[i].size) << i;
            EXPECT_EQ(mesh->parts[i].offset, want[i].offset) << i;
            EXPECT_EQ(mesh->parts[i].teamColor, want[i].teamColor) << i;
        }
        GameObject* bar = unit.findChild("Healthbar");
        ASSERT_NE(bar, nullptr);
        const float barHeight = bar->getComponent<WorldBillboard>()->height;
        EXPECT_GT(barHeight, l->top()) << "the bar floats over the head";
        EXPECT_LT(barHeight, l->top() + 1.5f);
        EXPECT_GT(l->top(), lastTop) << "a higher tier stands taller";
        lastTop = l->top();
    }
}

TEST(UnitLookContent, EveryShippedLegionUnitWithAMeshHasALookOfItsTier) {
    size_t seen = 0;
    const std::filesystem::path dir =
        std::filesystem::path(KW_SHIPPED_CONTENT_DIR) / "templates" / "teams";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path());
        const nlohmann::json doc = nlohmann::json::parse(in);
        for (const nlohmann::json& t : doc["templates"]) {
            if (t.value("tag", "") != "Legionnaire")
                continue;
            bool mesh = false;
            const nlohmann::json* lookOf = nullptr;
            for (const nlohmann::json& c : t["components"]) {
                // Once true it stays true, so the order of a template's components does not
                // matter.
                mesh = mesh || c.value("type", "") == "MeshShape";
                if (c.value("type", "") == "UnitLook")
                    lookOf = &c;
            }
            // The summoned hawk keeps a bird's shape of its own: no body of the looks flies.
            if (!mesh || t.value("name", "") == "Grove Hawk")
                continue;
            // Counted after the filters, so the total at the end covers only units whose look is
            // really checked.
            ++seen;
            ASSERT_NE(lookOf, nullptr) << t.value("name", "");
            // A look without a tier reads as 0 and fails the lower bound, so shipped looks must
            // state theirs. The bounds are the range that scale() holds tiers to.
            const int tier = lookOf->value("tier", 0);
            EXPECT_GE(tier, 1) << t.value("name", "");
            EXPECT_LE(tier, 6) << t.value("name", "");
        }
    }
    // Keeps the case from passing when the filters match next to nothing: 50 units fail, 51 pass.
    EXPECT_GT(seen, 50u);
}

}  // namespace
}  // namespace kw::test
