// Every armour type, damage type, ability kind and mercenary has a picture of its own in the
// interface atlas, no two alike, and every ability a shipped unit carries is a kind with one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/render/ui_atlas.h"
#include "units/unit_pictures.h"

namespace kw::test {
namespace {

class UnitPicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        atlas_ = UiAtlas::build(kInterfaceFontPath, kInterfaceBoldFontPath, error).release();
        ASSERT_NE(atlas_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete atlas_;
        atlas_ = nullptr;
    }

    // The icon's coverage, one byte per texel of its cell.
    static std::vector<uint8_t> coverage(const AtlasIcon& icon) {
        const int w = atlas_->width(), h = atlas_->height();
        const int x0 = static_cast<int>(icon.uvMin.x * w), x1 = static_cast<int>(icon.uvMax.x * w);
        const int y0 = static_cast<int>(icon.uvMax.y * h), y1 = static_cast<int>(icon.uvMin.y * h);
        std::vector<uint8_t> out;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                out.push_back(atlas_->pixels()[(static_cast<size_t>(y) * w + x) * 4 + 3]);
        return out;
    }

    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int a = 0; a <= static_cast<int>(ArmorType::Invulnerable); ++a)
            out.push_back(armourPictureName(static_cast<ArmorType>(a)));
        for (int d = 0; d <= static_cast<int>(DamageType::Chaos); ++d)
            out.push_back(damagePictureName(static_cast<DamageType>(d)));
        for (std::string_view kind : abilityKinds())
            out.push_back(abilityPictureName(kind));
        out.push_back(kNoAbilityPicture);
        return out;
    }

    static UiAtlas* atlas_;
};

UiAtlas* UnitPicturesTest::atlas_ = nullptr;

TEST_F(UnitPicturesTest, EveryTypeAndKindHasAnIconAndNoTwoLookAlike) {
    std::vector<std::string> all = names();
    // The panel's melee and ranged marks sit beside the damage type's icon: none may match.
    all.push_back("ability/Quest");
    all.push_back("sword");
    all.push_back("arrow");
    // The send list's portraits are told apart from each other and from the type icons.
    for (const char* merc : {"Gnoll", "Kobold", "Wolf", "Goblin", "Spider", "Bandit", "Harpy",
                             "Skeleton", "Raider", "Troll", "HillOgre", "Juggernaut"})
        all.push_back(std::string("merc/") + merc);
    std::vector<std::vector<uint8_t>> cells;
    for (const std::string& name : all) {
        const AtlasIcon* icon = atlas_->icon(name);
        ASSERT_NE(icon, nullptr) << name;
        cells.push_back(coverage(*icon));
        size_t covered = 0;
        for (uint8_t a : cells.back())
            covered += a > 127;
        // A real shape: neither an empty cell nor a filled square.
        EXPECT_GT(covered, cells.back().size() / 10) << name;
        EXPECT_LT(covered, cells.back().size() * 9 / 10) << name;
    }
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j) {
            size_t differ = 0;
            for (size_t k = 0; k < cells[i].size(); ++k)
                differ += (cells[i][k] > 127) != (cells[j][k] > 127);
            // At least a twentieth of the cell differs in shape, not just in a few edge texels.
            EXPECT_GT(differ, cells[i].size() / 20) << all[i] << " looks like " << all[j];
        }
}

TEST_F(UnitPicturesTest, TheOldPlaceholdersAreNotTheTypeIcons) {
    // The padlock means locked and nothing else; the white circle is no picture of a type.
    for (const std::string& name : names()) {
        EXPECT_NE(name, "lock");
        EXPECT_NE(name, "circle");
    }
    EXPECT_NE(atlas_->icon("lock"), nullptr);
}

// Components every unit body carries; anything else on a unit template is an ability.
const std::set<std::string> kBody = {"Image",           "BaseBehaviour", "UpgradesScript",
                                     "CapsuleCollider", "NavAgent",      "NavObstacle",
                                     "Animator",        "MeshShape",     "RandomChooserScript",
                                     "SendSpecs",       "UnitLook"};

TEST(UnitPictures, EveryAbilityOfAShippedUnitIsAKindWithAPicture) {
    const std::set<std::string_view> kinds(abilityKinds().begin(), abilityKinds().end());
    size_t seen = 0;
    const std::filesystem::path dir = std::filesystem::path(KW_SHIPPED_CONTENT_DIR) / "templates";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path());
        const nlohmann::json doc = nlohmann::json::parse(in);
        if (!doc.contains("templates"))
            continue;
        for (const nlohmann::json& t : doc["templates"]) {
            const std::string tag = t.value("tag", "");
            if (tag != "Legionnaire" && tag != "Minion")
                continue;
            for (const nlohmann::json& c : t.value("components", nlohmann::json::array())) {
                const std::string type = c.value("type", "");
                if (kBody.count(type))
                    continue;
                ++seen;
                EXPECT_TRUE(kinds.count(type)) << t.value("name", "") << ": " << type;
            }
        }
    }
    EXPECT_GT(seen, 30u) << "the shipped units carry abilities";
}

}  // namespace
}  // namespace kw::test
