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
    // Saturated and far apart in hue, so that sides read apart at phone size and under shadow.
    static constexpr std::array<glm::vec4, 8> palette = {{
        {0.20f, 0.45f, 0.95f, 1.0f},  // the player
        {0.90f, 0.22f, 0.20f, 1.0f},  // the enemy
        {0.25f, 0.55f, 0.95f, 1.0f},  // Human
        {0.35f, 0.70f, 0.25f, 1.0f},  // Orc
        {0.15f, 0.65f, 0.45f, 1.0f},  // Nature
        {0.55f, 0.35f, 0.75f, 1.0f},  // Undead
        {0.95f, 0.60f, 0.15f, 1.0f},  // Random
        {0.95f, 0.85f, 0.35f, 1.0f},  // Prophet
    }};
    if (slot < 0)
        return {1.0f, 1.0f, 1.0f, 1.0f};
    return palette[static_cast<size_t>(slot) % palette.size()];
}

}  // namespace kw
