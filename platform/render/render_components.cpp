// The drawing components, as content names them, and the team palette.
#include "platform/render/render_components.h"

#include <array>

#include "platform/render/light.h"
#include "platform/render/mesh_shape.h"
#include "platform/render/world_billboard.h"

namespace kw {

void registerRenderComponents(TypeRegistry& registry) {
    registry.add<MeshShape>("MeshShape");
    registry.add<Light>("Light");
    registry.add<WorldBillboard>("WorldBillboard");
}

glm::vec4 teamColor(int slot) {
    // Saturated and far apart in hue and lightness, so that sides read apart at phone size,
    // under shadow and for the common colour-vision deficiencies (tests/menus checks them).
    static constexpr std::array<glm::vec4, 8> palette = {{
        {0.20f, 0.45f, 0.95f, 1.0f},  // the player
        {0.90f, 0.22f, 0.20f, 1.0f},  // the enemy
        {0.31f, 0.33f, 1.00f, 1.0f},  // Human
        {0.74f, 0.34f, 0.00f, 1.0f},  // Orc
        {0.00f, 0.67f, 0.47f, 1.0f},  // Nature
        {0.53f, 0.34f, 0.65f, 1.0f},  // Undead
        {1.00f, 0.83f, 0.26f, 1.0f},  // Random
        {0.73f, 0.77f, 0.92f, 1.0f},  // Prophet
    }};
    if (slot < 0)
        return {1.0f, 1.0f, 1.0f, 1.0f};
    return palette[static_cast<size_t>(slot) % palette.size()];
}

}  // namespace kw
