// The colours that tell things apart stay apart for the common colour-vision deficiencies, and
// every colour-coded mark on a card also carries a letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "platform/core/fields.h"
#include "platform/render/mesh_shape.h"

namespace kw::test {
namespace {

// The smallest CIELAB distance (1976) two colours of one palette may keep under each vision:
// a difference of about 25 reads at a glance on a small mark.
constexpr double kMinDistance = 25.0;

// Machado, Oliveira and Fernandes (2009) at full severity, on linear RGB.
struct Vision {
    const char* name;
    glm::mat3 matrix;  // rows as written; glm takes columns, so it is transposed below
};

glm::mat3 rows(std::array<float, 9> m) {
    return glm::transpose(glm::mat3(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]));
}

const Vision kVisions[] = {
    {"normal vision", glm::mat3(1.0f)},
    {"protanopia", rows({0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f, 0.099216f,
                         -0.003882f, -0.048116f, 1.051998f})},
    {"deuteranopia", rows({0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f, 0.047413f,
                           -0.011820f, 0.042940f, 0.968881f})},
    {"tritanopia", rows({1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f, 0.147602f,
                         0.004733f, 0.691367f, 0.303900f})},
};

float linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// An sRGB colour as seen with a vision, in CIELAB (D65).
glm::vec3 seen(glm::vec3 srgb, const Vision& v) {
    glm::vec3 rgb = glm::clamp(v.matrix * glm::vec3(linear(srgb.r), linear(srgb.g), linear(srgb.b)),
                               0.0f, 1.0f);
    glm::vec3 xyz{0.4124f * rgb.r + 0.3576f * rgb.g + 0.1805f * rgb.b,
                  0.2126f * rgb.r + 0.7152f * rgb.g + 0.0722f * rgb.b,
                  0.0193f * rgb.r + 0.1192f * rgb.g + 0.9505f * rgb.b};
    xyz /= glm::vec3(0.95047f, 1.0f, 1.08883f);
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116.0f * f(xyz.y) - 16.0f, 500.0f * (f(xyz.x) - f(xyz.y)),
            200.0f * (f(xyz.y) - f(xyz.z))};
}

// Every pair of the palette closer than kMinDistance under some vision, one line each.
std::vector<std::string> tooClose(const std::vector<glm::vec3>& palette) {
    std::vector<std::string> found;
    for (const Vision& v : kVisions)
        for (size_t a = 0; a < palette.size(); ++a)
            for (size_t b = a + 1; b < palette.size(); ++b) {
                double d = glm::distance(seen(palette[a], v), seen(palette[b], v));
                if (d < kMinDistance)
                    found.push_back(
                        fmt::format("{}: colours {} and {} are {:.1f} apart", v.name, a, b, d));
            }
    return found;
}

Json readContent(const std::string& file) {
    std::ifstream in(std::filesystem::path(KW_SHIPPED_CONTENT_DIR) / file);
    EXPECT_TRUE(in) << file;
    return Json::parse(in);
}

// Every component of `type` in a content tree.
void componentsOf(const Json& node, const std::string& type, std::vector<Json>& out) {
    if (node.is_object()) {
        if (node.value("type", "") == type)
            out.push_back(node);
        for (const auto& [key, value] : node.items())
            componentsOf(value, type, out);
    } else if (node.is_array()) {
        for (const Json& item : node)
            componentsOf(item, type, out);
    }
}

// The first Image of an object's components, or null.
const Json* imageOf(const Json& object) {
    if (object.contains("components"))
        for (const Json& c : object["components"])
            if (c.value("type", "") == "Image")
                return &c;
    return nullptr;
}

// Every health bar of a content tree: its fill's colour and the picture of its "Side" mark
// (empty when it has none).
void healthBarsOf(const Json& node, std::map<std::vector<float>, std::set<std::string>>& out) {
    if (node.is_object()) {
        if (node.value("name", "") == "Healthbar" && node.contains("children")) {
            std::vector<float> fill;
            std::string side;
            for (const Json& child : node["children"]) {
                const Json* image = imageOf(child);
                if (!image)
                    continue;
                if (child.value("name", "") == "Fill")
                    fill = (*image)["color"].get<std::vector<float>>();
                if (child.value("name", "") == "Side")
                    side = image->value("sprite", "");
            }
            out[fill].insert(side);
        }
        for (const auto& [key, value] : node.items())
            healthBarsOf(value, out);
    } else if (node.is_array()) {
        for (const Json& item : node)
            healthBarsOf(item, out);
    }
}

std::vector<glm::vec3> colours(const Json& list) {
    std::vector<glm::vec3> out;
    for (const Json& c : list)
        out.push_back({c[0].get<float>(), c[1].get<float>(), c[2].get<float>()});
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

TEST(ColourVisionTest, TheSimulationKeepsGreyAndMergesRedWithGreenForTheRedGreenDeficiencies) {
    // A grey stays itself under every vision (each matrix row sums to one).
    for (const Vision& v : kVisions)
        EXPECT_LT(glm::distance(seen(glm::vec3(0.5f), v), seen(glm::vec3(0.5f), kVisions[0])), 0.5f)
            << v.name;
    // The classic confusion: a red and a green of like lightness nearly meet for protanopia and
    // deuteranopia, and stay apart for normal vision and tritanopia.
    const glm::vec3 red{0.7f, 0.4f, 0.1f}, green{0.45f, 0.5f, 0.05f};
    EXPECT_GT(glm::distance(seen(red, kVisions[0]), seen(green, kVisions[0])), 40.0f);
    EXPECT_LT(glm::distance(seen(red, kVisions[1]), seen(green, kVisions[1])), 15.0f);
    EXPECT_LT(glm::distance(seen(red, kVisions[2]), seen(green, kVisions[2])), 15.0f);
    EXPECT_GT(tooClose({red, green}).size(), 0u);
}

TEST(ColourVisionTest, TheSidesAndTeamsOfTheUnitsStayApart) {
    std::vector<glm::vec3> sides{glm::vec3(teamColor(0)), glm::vec3(teamColor(1))};
    EXPECT_TRUE(tooClose(sides).empty()) << joined(tooClose(sides));
    std::vector<glm::vec3> teams;
    for (int slot = 2; slot < 8; ++slot)
        teams.push_back(glm::vec3(teamColor(slot)));
    EXPECT_TRUE(tooClose(teams).empty()) << joined(tooClose(teams));
}

// The two sides' bars differ in colour for every vision, and each side's bar carries its own
// picture beside it (a shield for the legion, a horned head for the minions).
TEST(ColourVisionTest, TheHealthBarsOfTheTwoSidesStayApartAndCarryTheirSidesMark) {
    std::map<std::vector<float>, std::set<std::string>> bars;
    for (const char* file :
         {"templates/minions.json", "templates/teams/common.json", "templates/teams/humans.json",
          "templates/teams/orcs.json", "templates/teams/nature.json", "templates/teams/undead.json",
          "templates/teams/prophet.json"})
        healthBarsOf(readContent(file), bars);
    ASSERT_EQ(bars.size(), 2u) << "one fill for each side";
    std::vector<glm::vec3> palette;
    std::set<std::string> marks;
    for (const auto& [fill, sides] : bars) {
        ASSERT_EQ(fill.size(), 4u);
        palette.push_back({fill[0], fill[1], fill[2]});
        ASSERT_EQ(sides.size(), 1u) << "every bar of a side carries the same mark";
        EXPECT_FALSE(sides.begin()->empty()) << "a bar without its side's mark";
        marks.insert(*sides.begin());
    }
    EXPECT_EQ(marks.size(), 2u) << "the two sides' marks differ";
    EXPECT_TRUE(tooClose(palette).empty()) << joined(tooClose(palette));
}

TEST(ColourVisionTest, EveryCardsTeamAndTierColoursStayApartAndEachTeamHasItsLetter) {
    std::vector<Json> faces;
    componentsOf(readContent("templates/build_overlay.json"), "CardFace", faces);
    ASSERT_EQ(faces.size(), 6u) << "a face on each front card";
    for (const Json& face : faces) {
        const auto teams = colours(face["teamColors"]);
        const auto tiers = colours(face["tierColors"]);
        EXPECT_EQ(teams.size(), 6u);
        EXPECT_EQ(tiers.size(), 6u);
        EXPECT_TRUE(tooClose(teams).empty()) << "teams:\n" << joined(tooClose(teams));
        EXPECT_TRUE(tooClose(tiers).empty()) << "tiers:\n" << joined(tooClose(tiers));
        // The tier is also written in the badge (I to VI); the team in the mark.
        EXPECT_EQ(face.value("tierText", ""), "./Badge/Tier");
        EXPECT_EQ(face.value("teamText", ""), "./Mark");
        const auto letters = face.value("teamLetters", std::vector<std::string>{});
        EXPECT_EQ(letters.size(), teams.size());
        EXPECT_EQ(std::set<std::string>(letters.begin(), letters.end()).size(), letters.size())
            << "each team its own letter";
    }
}

}  // namespace
}  // namespace kw::test
