// Rasterizes walkable triangles tile by tile into compressed layers, hands them to the tile
// cache and builds the navigation mesh tiles from them.
#include "platform/nav/navmesh_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>
#include <fmt/format.h>

namespace kw::navdetail {

namespace {

// Sizes the tile slots of both cache and mesh. Where more floors than this lie above each other in
// one tile, the layers beyond the fourth are not stored.
constexpr int kMaxLayersPerTile = 4;

// Layers are small and rebuilt often; storing them uncompressed trades a little memory for
// no decompression work on every obstacle change.
struct CopyCompressor final : dtTileCacheCompressor {
    // A copy never grows, so a buffer of the input's size is always enough for compress below.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize)
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                        unsigned char* buffer, const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize)
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// The tile cache frees everything of one tile rebuild at once, so a bump allocator over one
// buffer serves it without touching the heap.
struct BumpAllocator final : dtTileCacheAlloc {
    explicit BumpAllocator(size_t capacity) : buffer(capacity) {}
    // The only way space comes back. The tile cache calls it at the start of each tile rebuild, so
    // nothing allocated here may be kept beyond one.
    void reset() override { top = 0; }
    void* alloc(const size_t size) override {
        // Rounds up to a multiple of 16 so that the next block stays aligned relative to the
        // buffer: 20 bytes take 32. A request that no longer fits gets null, and that tile's
        // rebuild fails instead of the buffer growing.
        size_t aligned = (size + 15) & ~size_t{15};
        if (top + aligned > buffer.size())
            return nullptr;
        void* at = buffer.data() + top;
        top += aligned;
        return at;
    }
    void free(void*) override {}
    std::vector<unsigned char> buffer;
    size_t top = 0;
};

// Every walkable polygon gets the walk flag (the default filter rejects flag 0) and keeps
// its surface's area number for area costs.
struct FlagProcess final : dtTileCacheMeshProcess {
    // The tile cache calls this for every mesh tile it makes, also after an obstacle change, so
    // flags and areas come out the same as in the first build.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_NULL_AREA) {
                polyFlags[i] = 0;
                continue;
            }
            // Undoes the shift by one from collectGeometry: a stored 1 becomes area 0 again, which
            // is the number the filters' area costs are indexed by.
            polyAreas[i] = static_cast<unsigned char>(polyAreas[i] - 1);
            polyFlags[i] = kWalkFlag;
        }
    }
};

// The smallest number of bits that can number n things: 1 gives 0, 5 gives 3 and 64 gives 6.
int bitsFor(int n) {
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}

}  // namespace

// The cache keeps pointers to these three for its whole life, so they live on the heap beside it
// at a fixed address. The allocator's buffer is 4 MiB.
struct TiledMesh::Parts {
    BumpAllocator alloc{4u << 20};
    CopyCompressor compressor;
    FlagProcess process;
};

TiledMesh::TiledMesh() : parts(std::make_unique<Parts>()) {}

// The body runs before the members are destroyed, so the cache is gone before the helpers it
// points to.
TiledMesh::~TiledMesh() {
    dtFreeTileCache(cache);
    dtFreeNavMesh(mesh);
}

// Every failure returns null with `error` set, and the half-built result frees its cache and mesh
// on the way out. Otherwise each tile goes from triangles to a heightfield, to layers in the
// cache, and from there to mesh tiles.
std::unique_ptr<TiledMesh> buildTiledMesh(const Geometry& geometry, const NavSettings& s,
                                          std::string& error) {
    if (geometry.empty()) {
        error = "no walkable surface";
        return nullptr;
    }
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlopeDegrees;
    // Each value is rounded to the strict side: height and radius up, climb down. The defaults
    // give 16 cells of headroom, a climb of 3 (0.4 / 0.125 = 3.2) and a radius of 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxSimplificationError = 1.3f;
    cfg.tileSize = s.tileSize;
    // Three cells beyond the radius keep the edge of the rasterized square away from the tile
    // itself. By default the border is 5 and the square 32 + 2 × 5 = 42 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    // The layer headers filled below keep cell counts and cell positions in single bytes.
    if (cfg.width >= 256) {
        error = fmt::format("tile of {} cells with a border of {} is too large", cfg.tileSize,
                            cfg.borderSize);
        return nullptr;
    }
    if (cfg.cs <= 0 || cfg.ch <= 0 || cfg.walkableHeight < 3) {
        error = "cell size, cell height or agent height out of range";
        return nullptr;
    }
    // The bottom sits on a whole number of cells, so ground at a cell boundary (y = 0 with
    // the default cell height) gets a mesh at exactly its height.
    glm::vec3 bmin = geometry.bmin - glm::vec3(cfg.cs, 0, cfg.cs);
    // A lowest point of -0.3 is -2.4 cells, rounds down to -3 and, with two spare cells below,
    // gives -0.625.
    bmin.y = std::floor(geometry.bmin.y / cfg.ch) * cfg.ch - 2 * cfg.ch;
    glm::vec3 bmax = geometry.bmax + glm::vec3(cfg.cs, s.agentHeight, cfg.cs);
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;

    auto out = std::make_unique<TiledMesh>();
    // Ground of 60 by 500 grows by a cell on each side to 60.5 by 500.5, which at 8 units per tile
    // makes 8 by 63 tiles and room for 2016 layers.
    out->tilesX = std::max(1, static_cast<int>(std::ceil((bmax.x - bmin.x) / tileWorld)));
    out->tilesZ = std::max(1, static_cast<int>(std::ceil((bmax.z - bmin.z) / tileWorld)));
    const int maxTiles = out->tilesX * out->tilesZ * kMaxLayersPerTile;

    dtTileCacheParams tcp{};
    // Cache and mesh must share this origin and the tile size, since tiles pass from one to the
    // other by their coordinates alone.
    std::memcpy(tcp.orig, &bmin[0], sizeof(tcp.orig));
    tcp.cs = cfg.cs;
    tcp.ch = cfg.ch;
    tcp.width = cfg.tileSize;
    tcp.height = cfg.tileSize;
    // The cache takes these three in world units, unlike the cell counts in `cfg`. Its radius
    // widens obstacles only; the ground itself is shrunk once, by the erosion below.
    tcp.walkableHeight = s.agentHeight;
    tcp.walkableRadius = s.agentRadius;
    tcp.walkableClimb = s.agentClimb;
    tcp.maxSimplificationError = cfg.maxSimplificationError;
    tcp.maxTiles = maxTiles;
    tcp.maxObstacles = std::max(1, s.maxObstacles);
    out->cache = dtAllocTileCache();
    if (!out->cache ||
        dtStatusFailed(out->cache->init(&tcp, &out->parts->alloc, &out->parts->compressor,
                                        &out->parts->process))) {
        error = "cannot set up the obstacle cache";
        return nullptr;
    }

    // Polygon references hold 22 bits for tile and polygon together.
    int tileBits = std::min(bitsFor(maxTiles), 14);
    dtNavMeshParams np{};
    std::memcpy(np.orig, &bmin[0], sizeof(np.orig));
    np.tileWidth = tileWorld;
    np.tileHeight = tileWorld;
    np.maxTiles = 1 << tileBits;
    // More tiles leave fewer polygons for each: 2016 layers need 11 bits, which leaves 11 bits or
    // 2048 polygons per tile. The cap of 14 tile bits keeps at least 256.
    np.maxPolys = 1 << (22 - tileBits);
    out->mesh = dtAllocNavMesh();
    if (!out->mesh || dtStatusFailed(out->mesh->init(&np))) {
        error = "cannot set up the navigation mesh";
        return nullptr;
    }

    // Triangle bounds, so that each tile rasterizes only what reaches it.
    const size_t ntris = geometry.areas.size();
    std::vector<glm::vec4> triBounds(ntris);  // min x, min z, max x, max z
    for (size_t t = 0; t < ntris; ++t) {
        // Starts inside out, so the first corner sets both the lower and the upper bounds.
        glm::vec4 b(1e30f, 1e30f, -1e30f, -1e30f);
        for (int k = 0; k < 3; ++k) {
            const float* v = &geometry.verts[static_cast<size_t>(geometry.tris[t * 3 + k]) * 3];
            b.x = std::min(b.x, v[0]);
            b.y = std::min(b.y, v[2]);
            b.z = std::max(b.z, v[0]);
            b.w = std::max(b.w, v[2]);
        }
        triBounds[t] = b;
    }

    rcContext ctx(false);
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    for (int ty = 0; ty < out->tilesZ; ++ty) {
        for (int tx = 0; tx < out->tilesX; ++tx) {
            // The bounds take in the border, so tile 0 reaches from 1.25 units before the origin
            // to 9.25 after it. Without the neighbouring ground, erosion would treat every tile
            // seam as an edge and tear the mesh apart there.
            float tmin[3] = {bmin.x + tx * tileWorld - cfg.borderSize * cfg.cs, bmin.y,
                             bmin.z + ty * tileWorld - cfg.borderSize * cfg.cs};
            float tmax[3] = {bmin.x + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs, bmax.y,
                             bmin.z + (ty + 1) * tileWorld + cfg.borderSize * cfg.cs};
            tris.clear();
            areas.clear();
            for (size_t t = 0; t < ntris; ++t) {
                const glm::vec4& b = triBounds[t];
                // Only triangles wholly outside are dropped; one that just touches the bounds
                // stays. Height needs no test, as every tile spans the full height.
                if (b.z < tmin[0] || b.x > tmax[0] || b.w < tmin[2] || b.y > tmax[2])
                    continue;
                tris.insert(tris.end(), geometry.tris.begin() + static_cast<long>(t * 3),
                            geometry.tris.begin() + static_cast<long>(t * 3 + 3));
                areas.push_back(geometry.areas[t]);
            }
            // A tile without triangles gets no layer and no mesh, and its place stays empty.
            if (areas.empty())
                continue;

            // From here to the frees below, failures only clear `ok`, and later steps are skipped
            // by it. Leaving early would leak these three.
            rcHeightfield* solid = rcAllocHeightfield();
            rcCompactHeightfield* chf = nullptr;
            rcHeightfieldLayerSet* lset = nullptr;
            bool ok = solid && rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, tmin, tmax,
                                                   cfg.cs, cfg.ch);
            // The copied triangles still index the full vertex list, so all vertices are passed
            // for each tile.
            ok = ok && rcRasterizeTriangles(
                           &ctx, geometry.verts.data(), static_cast<int>(geometry.verts.size() / 3),
                           tris.data(), areas.data(), static_cast<int>(areas.size()), *solid,
                           cfg.walkableClimb);
            if (ok) {
                // The first filter can make spans walkable again, such as a low step beside
                // walkable ground. It must come before the other two, which take away ledges and
                // places without headroom.
                rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
                rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
                rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
                chf = rcAllocCompactHeightfield();
                ok = chf && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb,
                                                      *solid, *chf);
            }
            // Shrinks the ground by the agent's radius, so that paths can treat agents as points.
            // It runs while the border is still there and before the split into layers cuts it
            // off.
            ok = ok && rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
            if (ok) {
                lset = rcAllocHeightfieldLayerSet();
                ok = lset && rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize,
                                                      cfg.walkableHeight, *lset);
            }
            // `ok` is tested first because `lset` may be null after a failure.
            for (int i = 0; ok && i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
                const rcHeightfieldLayer& layer = lset->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = ty;
                header.tlayer = i;
                std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
                std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int size = 0;
                if (dtStatusFailed(dtBuildTileCacheLayer(&out->parts->compressor, &header,
                                                         layer.heights, layer.areas, layer.cons,
                                                         &data, &size))) {
                    ok = false;
                    break;
                }
                // On success the cache owns `data` and frees it with the tile. On failure it is
                // still ours and must be freed here.
                if (dtStatusFailed(
                        out->cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                    dtFree(data);
                    ok = false;
                    break;
                }
                ++out->layers;
            }
            rcFreeHeightfieldLayerSet(lset);
            rcFreeCompactHeightfield(chf);
            rcFreeHeightField(solid);
            if (!ok) {
                error = fmt::format("building tile ({}, {}) failed", tx, ty);
                return nullptr;
            }
            // Uses the layers just added for this place, so it has to follow them. Each new mesh
            // tile links itself to the neighbours already present, so the order of tiles does not
            // matter.
            if (dtStatusFailed(out->cache->buildNavMeshTilesAt(tx, ty, out->mesh))) {
                error = fmt::format("building the mesh of tile ({}, {}) failed", tx, ty);
                return nullptr;
            }
        }
    }
    // The const pointer is needed: only the const overload of getTile is public.
    const dtNavMesh* mesh = out->mesh;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        // The mesh has a slot for every possible tile, and unused slots have no header.
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header)
            out->polygons += tile->header->polyCount;
    }
    return out;
}

}  // namespace kw::navdetail
