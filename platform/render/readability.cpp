// Text size and contrast read from the batch's triangles.
#include "platform/render/readability.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/vec4.hpp>

#include "platform/render/ui_atlas.h"

namespace kw {

// Each channel is made linear before weighting; the weights add up to 1, so white gives 1. A grey
// of 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
double relativeLuminance(glm::vec3 srgb) {
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    glm::vec3 c = glm::clamp(srgb, 0.0f, 1.0f);
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrastRatio(glm::vec3 a, glm::vec3 b) {
    double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// The atlas texel nearest to a texture coordinate (rows top first), 0..1.
glm::vec4 texel(const UiAtlas& atlas, glm::vec2 uv) {
    // A coordinate of exactly 1 would land one texel past the edge (512 in an atlas 512 wide),
    // hence the clamp to 511.
    int x = std::clamp(static_cast<int>(uv.x * atlas.width()), 0, atlas.width() - 1);
    int y = std::clamp(static_cast<int>(uv.y * atlas.height()), 0, atlas.height() - 1);
    const uint8_t* p = &atlas.pixels()[(static_cast<size_t>(y) * atlas.width() + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// The colour triangle [i, i+3) of the batch draws at p (alpha 0 when p lies outside it).
glm::vec4 drawnAt(const UiBatch& batch, size_t i, glm::vec2 p) {
    const auto& v = batch.vertices();
    const auto& idx = batch.indices();
    const UiVertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
    // Solves p = a + s * e0 + t * e1. With a (0,0), b (10,0), c (0,10) and p (2,3), det is 100, s
    // is 0.2 and t is 0.3; their sum is within 1, so p is inside.
    glm::vec2 e0 = b.position - a.position, e1 = c.position - a.position, w = p - a.position;
    float det = e0.x * e1.y - e0.y * e1.x;
    // A triangle without area covers nothing, and it would make the divisions below fail.
    if (det == 0.0f)
        return glm::vec4(0.0f);
    float s = (w.x * e1.y - w.y * e1.x) / det, t = (e0.x * w.y - e0.y * w.x) / det;
    if (s < 0.0f || t < 0.0f || s + t > 1.0f)
        return glm::vec4(0.0f);
    glm::vec2 uv = a.uv + (b.uv - a.uv) * s + (c.uv - a.uv) * t;
    glm::vec4 color = a.color + (b.color - a.color) * s + (c.color - a.color) * t;
    // The same product of texel and vertex colour that the renderer's quad shader writes.
    return texel(batch.atlas(), uv) * color;
}

}  // namespace

void readTexts(const UiBatch& batch, std::span<const glm::vec3> scene, float windowHeight,
               std::vector<TextReading>& out) {
    out.clear();
    const UiAtlas& atlas = batch.atlas();
    const auto& v = batch.vertices();
    const auto& idx = batch.indices();
    // With a base size of 48, a cap height of 34 and a window half the canvas height, a text of
    // size 24 has capitals 34 * 24 * 0.5 / 48 = 8.5 pixels high.
    const float pixels = windowHeight / kReferenceCanvasSize.y / atlas.baseSize();
    for (const DrawnText& text : batch.texts()) {
        TextReading reading;
        reading.text = &text;
        reading.capHeight = atlas.capHeight() * text.fontSize * pixels;
        reading.xHeight = atlas.xHeight() * text.fontSize * pixels;
        // Zero stands for nothing read yet; a real ratio is at least 1.
        double worst = 0.0;
        // Each glyph's triangles: its quad's corners give the points to read.
        for (size_t g = text.firstIndex; g + 2 < text.endIndex; g += 3) {
            glm::vec2 lo = v[idx[g]].position, hi = lo;
            for (size_t k = 0; k < 3; ++k) {
                lo = glm::min(lo, v[idx[g + k]].position);
                hi = glm::max(hi, v[idx[g + k]].position);
            }
            const glm::vec4 ink = v[idx[g]].color;
            for (glm::vec2 f : {glm::vec2(0.5f), glm::vec2(0.25f), glm::vec2(0.75f),
                                glm::vec2(0.25f, 0.75f), glm::vec2(0.75f, 0.25f)}) {
                glm::vec2 p = lo + (hi - lo) * f;
                float over = 0.0f;
                // Two layers of alpha 0.3 cover 0.3 + 0.7 * 0.3 = 0.51, so the point counts as
                // hidden and the scan stops.
                for (size_t i = text.endIndex; i + 2 < idx.size() && over < 0.5f; i += 3)
                    over += (1.0f - over) * drawnAt(batch, i, p).a;
                if (over >= 0.5f)
                    continue;
                // Widgets composited from the back: what they leave uncovered shows the scene.
                glm::vec3 widgets{0.0f};
                float cover = 0.0f;
                // The colour gathered is already multiplied by its coverage, so the scene is added
                // with just the share left over. One half-opaque white layer gives widgets 0.5 and
                // cover 0.5, a 0.5 grey over a black scene.
                for (size_t i = 0; i + 2 < text.firstIndex; i += 3) {
                    glm::vec4 c = drawnAt(batch, i, p);
                    widgets = widgets * (1.0f - c.a) + glm::vec3(c) * c.a;
                    cover = cover * (1.0f - c.a) + c.a;
                }
                for (glm::vec3 back : scene) {
                    glm::vec3 behind = back * (1.0f - cover) + widgets;
                    glm::vec3 color = glm::mix(behind, glm::vec3(ink), ink.a);
                    double ratio = contrastRatio(color, behind);
                    if (worst == 0.0 || ratio < worst) {
                        worst = ratio;
                        reading.color = color;
                        reading.behind = behind;
                    }
                }
            }
        }
        reading.contrast = worst;
        out.push_back(reading);
    }
}

}  // namespace kw
