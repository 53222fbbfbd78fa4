// Building the tile grid.
#include "match/grid_spawner.h"

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace kw {

// Lays out a grid of tile copies once at start. AddGap turns the tile size into the step between
// tiles, start fixes the corner relative to the portal, and tilePos combines both for each copy,
// so the step and corner must be set before the loops.
void gridSpawner::describe(TypeBuilder<gridSpawner>& t) {
    using G = gridSpawner;
    t.field("tile", &G::tile)
        .field("gridWidth", &G::gridWidth)
        .field("gridHeight", &G::gridHeight)
        .field("tileWidth", &G::tileWidth)
        .field("tileHeight", &G::tileHeight)
        .field("offSetGridPosX", &G::offSetGridPosX)
        .field("offSetGridPosZ", &G::offSetGridPosZ)
        .field("offSetGridPosY", &G::offSetGridPosY)
        .field("tileGap", &G::tileGap)
        .field("startPos", &G::startPos)
        .operation("AddGap", &G::AddGap);
}

// Overwrites the sizes with the step: 6 by 3 with no gap becomes 12 by 6. A second call would
// double them again.
void gridSpawner::AddGap() {
    tileWidth = 2 * tileWidth + tileGap;
    tileHeight = 2 * tileHeight + tileGap;
}

// x grows along +X and z along -Z. With steps 12 and 6 and a corner at (10, 1, 10), tile (2, 3)
// lands at (34, 1, -8).
glm::vec3 gridSpawner::tilePos(int x, int z) const {
    return {startPos.x + static_cast<float>(x) * tileWidth, startPos.y,
            startPos.z - static_cast<float>(z) * tileHeight};
}

void gridSpawner::start() {
    AddGap();
    Engine& e = engine();
    GameObject* portal = e.find("Portal");
    // Without a portal the offsets count from the world origin.
    const glm::vec3 origin = portal ? portal->transform().position() : glm::vec3(0.0f);
    startPos = origin + glm::vec3(offSetGridPosX, offSetGridPosY, offSetGridPosZ);
    GameObject* original = tile.get();
    if (!original) {
        log::warning("{}: no tile template to lay out", gameObject().path());
        return;
    }
    // x counts up to gridHeight and z up to gridWidth, so the defaults give x 0 to 6 and z 0 to 9.
    for (int x = 0; x < gridHeight; ++x)
        for (int z = 0; z < gridWidth; ++z) {
            GameObject& copy = e.instantiate(*original, tilePos(x, z), glm::quat(1, 0, 0, 0));
            copy.setName(fmt::format("Tile {} | {}", x, z));
        }
}

}  // namespace kw
