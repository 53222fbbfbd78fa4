// Bakes the interface font's regular and bold faces with stb_truetype and draws the icons as
// signed distances.
#include "platform/render/ui_atlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include <stb_truetype.h>

#include "platform/render/icon_shapes.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace kw {

using icons::circle;
using icons::polygon;
using icons::roundedBox;
using icons::segment;
using icons::Shape;
using icons::star;
using icons::starDistance;

namespace {

// Wide rather than tall: with the icon rows the atlas is 2048 x 1152, no side past the 2048
// texels every WebGL 2 page may use.
constexpr int kAtlasWidth = 2048;
constexpr int kFontRows = 512;  // the glyphs' part of the atlas
constexpr int kIconSize = 128;  // each icon's cell
constexpr int kIconRows = 5;
constexpr int kPadding = 6;  // keeps neighbours apart in the smaller mip levels

// A font file's bytes, read whole (stb_truetype reads the glyphs from them while packing).
bool readFont(const std::filesystem::path& file, std::vector<unsigned char>& ttf,
              stbtt_fontinfo& info, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the interface font " + file.string() +
                " (install the Debian package fonts-dejavu-core)";
        return false;
    }
    ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "the interface font " + file.string() + " is not a TrueType font";
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<UiAtlas> UiAtlas::build(const std::filesystem::path& fontFile,
                                        const std::filesystem::path& boldFontFile,
                                        std::string& error) {
    std::vector<unsigned char> ttf[2];
    stbtt_fontinfo info[2];
    if (!readFont(fontFile, ttf[0], info[0], error) ||
        !readFont(boldFontFile, ttf[1], info[1], error))
        return nullptr;
    std::unique_ptr<UiAtlas> atlas(new UiAtlas());
    UiAtlas& a = *atlas;
    a.width_ = kAtlasWidth;
    a.height_ = kFontRows + kIconRows * kIconSize;

    std::vector<unsigned char> alpha(static_cast<size_t>(kAtlasWidth) * kFontRows, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, alpha.data(), kAtlasWidth, kFontRows, 0, kPadding, nullptr)) {
        error = "cannot start packing the interface font";
        return nullptr;
    }
    stbtt_PackSetOversampling(&pack, 1, 1);
    // Latin text, the Latin-1 supplement, and a few signs the game's texts use, in both faces:
    // together they fill about three quarters of the glyphs' rows.
    struct Range {
        int first, count;
    };
    const Range ranges[] = {{32, 95},    {160, 96},   {0x2022, 1}, {0x2026, 1},
                            {0x2190, 4}, {0x2605, 1}, {0xFFFD, 1}};
    const float w = static_cast<float>(a.width_), h = static_cast<float>(a.height_);
    std::vector<stbtt_packedchar> packed;
    for (int face = 0; face < 2; ++face)
        for (const Range& r : ranges) {
            packed.assign(static_cast<size_t>(r.count), {});
            // A range the atlas cannot hold is left out; its characters draw as U+FFFD.
            if (!stbtt_PackFontRange(&pack, ttf[face].data(), 0, a.baseSize_, r.first, r.count,
                                     packed.data()))
                continue;
            for (size_t i = 0; i < packed.size(); ++i) {
                const stbtt_packedchar& pc = packed[i];
                GlyphInfo g;
                g.advance = pc.xadvance;
                g.quadMin = {pc.xoff, -pc.yoff2};
                g.quadMax = {pc.xoff2, -pc.yoff};
                g.uvMin = {pc.x0 / w, pc.y1 / h};  // the quad's bottom is the image's lower row
                g.uvMax = {pc.x1 / w, pc.y0 / h};
                a.glyphs_[face][static_cast<char32_t>(r.first + static_cast<int>(i))] = g;
            }
        }
    stbtt_PackEnd(&pack);

    // The faces share their vertical metrics: lines are as tall whatever their weight.
    float scale = stbtt_ScaleForPixelHeight(&info[0], a.baseSize_);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info[0], &ascent, &descent, &gap);
    a.ascent_ = ascent * scale;
    a.descent_ = -descent * scale;
    a.lineGap_ = gap * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (stbtt_GetCodepointBox(&info[0], 'H', &x0, &y0, &x1, &y1))
        a.capHeight_ = y1 * scale;
    if (stbtt_GetCodepointBox(&info[0], 'x', &x0, &y0, &x1, &y1))
        a.xHeight_ = y1 * scale;

    for (int face = 0; face < 2; ++face)
        if (auto it = a.glyphs_[face].find(0xFFFD); it != a.glyphs_[face].end())
            a.missing_[face] = it->second;

    a.pixels_.assign(static_cast<size_t>(a.width_) * a.height_ * 4, 0);
    for (size_t i = 0; i < alpha.size(); ++i) {
        a.pixels_[i * 4 + 0] = a.pixels_[i * 4 + 1] = a.pixels_[i * 4 + 2] = 255;
        a.pixels_[i * 4 + 3] = alpha[i];
    }
    a.drawIcons(kFontRows);
    return atlas;
}

void UiAtlas::drawIcons(int top) {
    const float s = kIconSize;
    const glm::vec2 c{s * 0.5f, s * 0.5f};
    auto flat = [](float v) { return [v](glm::vec2) { return v; }; };
    // Lighter towards the top, as if lit from above.
    auto lit = [s](float low, float high) {
        return [=](glm::vec2 p) { return low + (high - low) * (p.y / s); };
    };
    struct Entry {
        const char* name;
        Shape shape;
        bool sliced;
        float border;
    };
    std::vector<Entry> entries;
    entries.push_back({"white", {[](glm::vec2) { return -100.0f; }, flat(1.0f)}, false, 0});
    entries.push_back(
        {"circle", {[c](glm::vec2 p) { return circle(p, c, 60); }, flat(1.0f)}, false, 0});
    entries.push_back({"panel",
                       {[c](glm::vec2 p) {
                            return roundedBox(p, c, {62, 62}, 28);
                        },
                        flat(1.0f)},
                       true,
                       20});
    entries.push_back({"button",
                       {[c](glm::vec2 p) {
                            return roundedBox(p, c, {62, 62}, 28);
                        },
                        [c, s](glm::vec2 p) {
                            // A lighter top, a darker lip along the bottom.
                            float lip = roundedBox(p, c + glm::vec2(0, 8), {62, 54}, 28) > 0;
                            return lip > 0 ? 0.62f : 0.86f + 0.14f * (p.y / s);
                        }},
                       true,
                       20});
    entries.push_back({"coin",
                       {[c](glm::vec2 p) { return circle(p, c, 58); },
                        [c](glm::vec2 p) { return circle(p, c, 42) < 0 ? 1.0f : 0.78f; }},
                       false,
                       0});
    entries.push_back({"gem",
                       {[c](glm::vec2 p) {
                            return polygon(p, {{64, 8}, {120, 70}, {96, 108}, {32, 108}, {8, 70}});
                        },
                        [](glm::vec2 p) { return p.y > 70   ? 1.0f
                                                 : p.x < 64 ? 0.8f
                                                            : 0.65f; }},
                       false,
                       0});
    // Ore: a rough lump of rock with lit and shaded faces, unlike the cut gem of the diamonds
    // and the round coin of the gold.
    entries.push_back({"ore",
                       {[](glm::vec2 p) {
                            return polygon(p, {{22, 28},
                                               {52, 10},
                                               {94, 14},
                                               {118, 46},
                                               {110, 92},
                                               {72, 114},
                                               {30, 104},
                                               {10, 64}});
                        },
                        [](glm::vec2 p) {
                            if (p.y - 0.55f * p.x > 38)
                                return 1.0f;  // the lit face at the top left
                            if (p.x + 0.6f * p.y > 124)
                                return 0.58f;  // the shaded face at the right
                            return 0.8f;
                        }},
                       false,
                       0});
    entries.push_back(
        {"heart",
         {[](glm::vec2 p) {
              float d = std::min(circle(p, {42, 80}, 30), circle(p, {86, 80}, 30));
              return std::min(d, polygon(p, {{64, 10}, {114, 70}, {64, 90}, {14, 70}}));
          },
          lit(0.8f, 1.0f)},
         false,
         0});
    entries.push_back(
        {"star",
         {[c](glm::vec2 p) { return starDistance(p, star(c, 60, 26, 5), c); }, lit(0.8f, 1.0f)},
         false,
         0});
    entries.push_back({"crown",
                       {[](glm::vec2 p) {
                            float base = roundedBox(p, {64, 30}, {50, 14}, 4);
                            float spikes =
                                std::min({polygon(p, {{14, 40}, {44, 40}, {20, 104}}),
                                          polygon(p, {{44, 40}, {84, 40}, {64, 112}}),
                                          polygon(p, {{84, 40}, {114, 40}, {108, 104}})});
                            return std::min(base, spikes);
                        },
                        lit(0.8f, 1.0f)},
                       false,
                       0});
    entries.push_back(
        {"shield",
         {[](glm::vec2 p) {
              return polygon(p, {{64, 6}, {114, 50}, {114, 116}, {14, 116}, {14, 50}});
          },
          [](glm::vec2 p) { return p.x < 64 ? 1.0f : 0.8f; }},
         false,
         0});
    entries.push_back(
        {"sword",
         {[](glm::vec2 p) {
              float blade = polygon(p, {{56, 40}, {72, 40}, {72, 108}, {64, 122}, {56, 108}});
              float guard = roundedBox(p, {64, 36}, {30, 6}, 3);
              float grip = roundedBox(p, {64, 18}, {7, 16}, 3);
              return std::min({blade, guard, grip});
          },
          [](glm::vec2 p) { return p.y > 42 ? 1.0f : 0.7f; }},
         false,
         0});
    entries.push_back(
        {"worker",
         {[](glm::vec2 p) {
              return std::min(circle(p, {64, 92}, 22), roundedBox(p, {64, 36}, {38, 30}, 18));
          },
          lit(0.8f, 1.0f)},
         false,
         0});
    entries.push_back({"arrow",
                       {[](glm::vec2 p) {
                            return std::min(polygon(p, {{64, 118}, {116, 62}, {12, 62}}),
                                            roundedBox(p, {64, 36}, {18, 30}, 2));
                        },
                        flat(1.0f)},
                       false,
                       0});
    entries.push_back({"lock",
                       {[](glm::vec2 p) {
                            float body = roundedBox(p, {64, 44}, {44, 36}, 8);
                            float shackle = std::abs(circle(p, {64, 80}, 28)) - 8;
                            return std::min(body, std::max(shackle, 80 - p.y));
                        },
                        lit(0.75f, 1.0f)},
                       false,
                       0});

    // The minions' own picture: a horned head with hollow eyes.
    entries.push_back({"minion",
                       {[](glm::vec2 p) {
                            float head = circle(p, {64, 56}, 40);
                            float horns = std::min(polygon(p, {{28, 76}, {46, 92}, {14, 124}}),
                                                   polygon(p, {{100, 76}, {82, 92}, {114, 124}}));
                            float eyes = std::min(circle(p, {48, 62}, 9), circle(p, {80, 62}, 9));
                            return std::max(std::min(head, horns), -eyes);
                        },
                        lit(0.75f, 1.0f)},
                       false,
                       0});

    // A card's tier frame: a rounded outline that nine-slices to any card.
    entries.push_back({"frame",
                       {[c](glm::vec2 p) {
                            return std::abs(roundedBox(p, c, {58, 58}, 24)) - 5;
                        },
                        flat(1.0f)},
                       true,
                       20});
    // The plate behind a silhouette: dark at a white tint, so that the black silhouette on it
    // reads as a card that cannot be bought yet.
    entries.push_back({"cardback",
                       {[c](glm::vec2 p) {
                            return roundedBox(p, c, {62, 62}, 28);
                        },
                        flat(0.32f)},
                       true,
                       20});
    // The plain cards of the upgrade list: a check mark to confirm, a coin going back to sell.
    entries.push_back(
        {"Confirm",
         {[](glm::vec2 p) {
              return std::min(segment(p, {24, 66}, {52, 36}), segment(p, {52, 36}, {106, 96})) - 11;
          },
          lit(0.85f, 1.0f)},
         false,
         0});
    entries.push_back(
        {"Sell",
         {[c](glm::vec2 p) {
              float coin = circle(p, c + glm::vec2(0, 12), 44);
              float arrow = std::min(polygon(p, {{64, 4}, {96, 34}, {32, 34}}),
                                     roundedBox(p, {64, 40}, {10, 14}, 2));
              return std::min(coin, arrow);
          },
          [c](glm::vec2 p) { return circle(p, c + glm::vec2(0, 12), 30) < 0 ? 1.0f : 0.78f; }},
         false,
         0});

    std::vector<icons::NamedShape> more;
    icons::addUnitIcons(more);
    icons::addMercenaryPictures(more);
    for (icons::NamedShape& m : more)
        entries.push_back({m.name, std::move(m.shape), false, 0});

    const int perRow = width_ / kIconSize;
    // The icon rows are part of the atlas's height: an icon past them would draw outside it.
    if (entries.size() > static_cast<size_t>(perRow * kIconRows))
        throw std::logic_error("ui atlas: more icons than its icon rows hold");
    for (size_t i = 0; i < entries.size(); ++i) {
        int cx = static_cast<int>(i) % perRow * kIconSize;
        int cy = top + static_cast<int>(i) / perRow * kIconSize;
        const Shape& shape = entries[i].shape;
        for (int y = 0; y < kIconSize; ++y)
            for (int x = 0; x < kIconSize; ++x) {
                // Cell coordinates y up; image rows go down.
                glm::vec2 p{x + 0.5f, kIconSize - y - 0.5f};
                float d = shape.distance(p);
                float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                float grey = std::clamp(shape.shade(p), 0.0f, 1.0f);
                size_t at = (static_cast<size_t>(cy + y) * width_ + (cx + x)) * 4;
                auto g = static_cast<uint8_t>(grey * 255.0f + 0.5f);
                pixels_[at] = pixels_[at + 1] = pixels_[at + 2] = g;
                pixels_[at + 3] = static_cast<uint8_t>(cover * 255.0f + 0.5f);
            }
        // Half a texel in from the cell's edge so that filtering never reads the next cell.
        AtlasIcon icon;
        icon.uvMin = {(cx + 0.5f) / width_, (cy + kIconSize - 0.5f) / height_};
        icon.uvMax = {(cx + kIconSize - 0.5f) / width_, (cy + 0.5f) / height_};
        icon.sliced = entries[i].sliced;
        icon.border = entries[i].border;
        icon.atlasBorder = 34.0f;
        icons_[entries[i].name] = icon;
    }
    const AtlasIcon& white = icons_["white"];
    whiteUv_ = (white.uvMin + white.uvMax) * 0.5f;
}

// Unknown names give null, and callers must check. The pointer is to the atlas's own entry, so it
// must not outlive the atlas.
const AtlasIcon* UiAtlas::icon(std::string_view name) const {
    auto it = icons_.find(std::string(name));
    return it == icons_.end() ? nullptr : &it->second;
}

std::vector<std::string> UiAtlas::iconNames() const {
    std::vector<std::string> names;
    for (const auto& [name, icon] : icons_)
        names.push_back(name);
    // The map has no defined order; sorting makes the list the same on every run.
    std::sort(names.begin(), names.end());
    return names;
}

const GlyphInfo& UiAtlas::glyph(char32_t codePoint, bool bold) const {
    const auto& face = glyphs_[bold ? 1 : 0];
    auto it = face.find(codePoint);
    return it == face.end() ? missing_[bold ? 1 : 0] : it->second;
}

}  // namespace kw
