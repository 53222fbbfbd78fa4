// A uniform hash grid over the ground plane (x, z): each cell lists the bodies whose bounds touch
// it, with their bounds and filter bits, so that a scan reads its cells front to back and looks
// elsewhere only for bodies that pass. Height is not binned; the play field is flat and wide.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/shapes.h"

namespace kw {

struct CellRange {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // inclusive; empty when x1 < x0
    long long cellCount() const {
        return x1 < x0 || z1 < z0 ? 0 : static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1);
    }
    bool operator==(const CellRange&) const = default;
};

// One body in one cell: its bounds on the ground plane, the first cell it covers (so that a
// query meeting it in several cells can report it from one), and its filter bits.
struct GridEntry {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    int32_t cellX = 0, cellZ = 0;
    uint32_t id = 0;
    uint32_t layerBit = 0;
    bool trigger = false;
};

// Cells, once made, stay (empty cells keep their capacity), so that bodies moving over ground
// they have covered before cost no allocation. The hash table grows only when new cells appear.
class SpatialGrid {
public:
    // Bodies farther out than this many cells from the origin are clamped to the border cells,
    // which keeps cell coordinates far from overflow for any input.
    static constexpr float kMaxCell = 1 << 20;

    explicit SpatialGrid(float cellSize);

    float cellSize() const { return cellSize_; }
    int cellOf(float v) const {
        float c = v * inverse_;
        if (!(c > -kMaxCell))  // also catches NaN
            return -static_cast<int>(kMaxCell);
        if (c > kMaxCell)
            return static_cast<int>(kMaxCell);
        // Rounds toward minus infinity without a library call.
        int i = static_cast<int>(c);
        return i - (c < static_cast<float>(i) ? 1 : 0);
    }
    CellRange rangeOf(const Aabb& bounds) const;

    void insert(const GridEntry& entry, const CellRange& range);
    void remove(uint32_t id, const CellRange& range);
    // Rewrites a body's entry in the cells it already covers.
    void update(const GridEntry& entry, const CellRange& range);
    // The entries of one cell, or null where no body has ever been.
    const std::vector<GridEntry>* cell(int x, int z) const;

    // The rectangle of cells that exist; empty when no cell has been made.
    const CellRange& extent() const { return extent_; }
    size_t cellsMade() const { return cells_.size(); }

private:
    struct Slot {
        int x = 0, z = 0;
        int32_t index = -1;  // into cells_, -1 when free
    };
    static uint32_t hash(int x, int z);
    std::vector<GridEntry>& cellForInsert(int x, int z);
    std::vector<GridEntry>* mutableCell(int x, int z) {
        return const_cast<std::vector<GridEntry>*>(cell(x, z));
    }
    void grow();

    float cellSize_;
    float inverse_;
    std::vector<Slot> slots_;  // open addressing, power-of-two size
    std::vector<std::vector<GridEntry>> cells_;
    CellRange extent_;
};

}  // namespace kw
