// Builds the tiled navigation mesh and its obstacle cache from triangles. Internal to
// platform/nav: the only header here that names the navigation library's types.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/nav_settings.h"

class dtNavMesh;
class dtTileCache;

namespace kw::navdetail {

// Polygon flag every walkable polygon carries; the query filters include it.
inline constexpr unsigned short kWalkFlag = 0x01;

// Triangles to rasterize, each with its Recast area (0 blocks, 1..63 walkable).
struct Geometry {
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;     // three vertex indices per triangle
    std::vector<unsigned char> areas;
    glm::vec3 bmin{0.0f};
    glm::vec3 bmax{0.0f};
    bool empty() const { return areas.empty(); }
};

// The navigation mesh with the tile cache that rebuilds its tiles when obstacles change.
class TiledMesh {
public:
    TiledMesh();
    ~TiledMesh();
    TiledMesh(const TiledMesh&) = delete;
    TiledMesh& operator=(const TiledMesh&) = delete;

    dtNavMesh* mesh = nullptr;
    dtTileCache* cache = nullptr;
    int tilesX = 0;
    int tilesZ = 0;
    int layers = 0;
    int polygons = 0;

    struct Parts;
    std::unique_ptr<Parts> parts;  // allocator, compressor and mesh process the cache uses
};

// Builds every tile; on failure returns null and says why in `error`.
std::unique_ptr<TiledMesh> buildTiledMesh(const Geometry& geometry, const NavSettings& settings,
                                          std::string& error);

}  // namespace kw::navdetail
