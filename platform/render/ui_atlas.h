// The one texture the interface draws from: the font's glyphs, a white texel for plain
// rectangles and procedurally drawn icons, built on the CPU at start-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/text_layout.h"

namespace kw {

// Where the interface font and its bold face are installed (Debian's fonts-dejavu-core).
inline constexpr const char* kInterfaceFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kInterfaceBoldFontPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A picture in the atlas. A sliced icon keeps its corners at `border` canvas pixels whatever the
// size of the rectangle (panels, buttons); a plain one is stretched or fitted.
struct AtlasIcon {
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    bool sliced = false;
    float border = 0.0f;       // canvas pixels at the corners of a sliced icon
    float atlasBorder = 0.0f;  // the same border in atlas texels
};

class UiAtlas final : public GlyphSource {
public:
    // Reads the font's two faces and draws the atlas; the error names the missing or unreadable
    // file.
    static std::unique_ptr<UiAtlas> build(const std::filesystem::path& fontFile,
                                          const std::filesystem::path& boldFontFile,
                                          std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    // Premultiplied-free RGBA8, rows top first; glyphs are white with coverage in alpha.
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    glm::vec2 whiteUv() const { return whiteUv_; }
    // An icon by picture name, or none.
    const AtlasIcon* icon(std::string_view name) const;
    std::vector<std::string> iconNames() const;

    const GlyphInfo& glyph(char32_t codePoint, bool bold) const override;
    float baseSize() const override { return baseSize_; }
    float ascent() const override { return ascent_; }
    float descent() const override { return descent_; }
    float lineGap() const override { return lineGap_; }
    // The height of a capital (the top of "H") and of a lower-case letter (the top of "x")
    // above the baseline, at base size: what a reader sees as the size of a text.
    float capHeight() const { return capHeight_; }
    float xHeight() const { return xHeight_; }

private:
    UiAtlas() = default;
    void drawIcons(int top);

    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    glm::vec2 whiteUv_{0.0f};
    float baseSize_ = 64.0f, ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float capHeight_ = 0, xHeight_ = 0;
    std::unordered_map<char32_t, GlyphInfo> glyphs_[2];  // regular, bold
    GlyphInfo missing_[2];
    std::unordered_map<std::string, AtlasIcon> icons_;
};

}  // namespace kw
