// How legible the texts of a drawn interface are: each text's size on a window of a given height
// and its contrast against what is drawn behind it, read from the batch's own quads and the
// atlas's texels, so that a check sees what the player sees.
#pragma once

#include <span>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/render/ui_batch.h"

namespace kw {

class UiAtlas;

// The relative luminance of an sRGB colour (components 0..1) and the contrast ratio of two,
// (L1 + 0.05) / (L2 + 0.05) with the lighter first: 1 for equal colours, 21 for black on white.
double relativeLuminance(glm::vec3 srgb);
double contrastRatio(glm::vec3 a, glm::vec3 b);

struct TextReading {
    const DrawnText* text = nullptr;
    float capHeight = 0.0f;  // window pixels
    float xHeight = 0.0f;    // window pixels
    // The lowest contrast over the points read, with the two colours there; 0 when every point is
    // hidden by something drawn on top.
    double contrast = 0.0;
    glm::vec3 color{0.0f};
    glm::vec3 behind{0.0f};
    bool hidden() const { return contrast == 0.0; }
};

// Reads every text the batch recorded (UiBatch::recordTexts). The points read are the middle and
// the quarter points of each glyph's quad; the colour behind a point is everything drawn before
// the text composited over the scene, and where the widgets leave the scene showing, the worst of
// the `scene` colours counts. A point counts as hidden where what is drawn after the text covers
// it at least half. `windowHeight` is the height the 1920x1080 canvas is fitted into.
void readTexts(const UiBatch& batch, std::span<const glm::vec3> scene, float windowHeight,
               std::vector<TextReading>& out);

}  // namespace kw
