// A mouse-driven tile grid laid out from the portal, apart from the build grid's slots.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/component_type.h"

namespace kw {

// Lays out gridHeight rows of gridWidth tiles, starting at "Portal" moved by the offsets, each
// tile a copy of `tile` named "Tile x | z". The tile step is twice the tile size plus the gap.
class gridSpawner : public Component {
public:
    Ref<GameObject> tile;  // object template
    int gridWidth = 10;
    int gridHeight = 7;
    float tileWidth = 6;
    float tileHeight = 3;
    float offSetGridPosX = 10;
    float offSetGridPosZ = 10;
    float offSetGridPosY = 1;
    float tileGap = 0;
    glm::vec3 startPos{0.0f};

    static void describe(TypeBuilder<gridSpawner>& t);

    void start() override;

    void AddGap();
    glm::vec3 tilePos(int x, int z) const;
};

}  // namespace kw
