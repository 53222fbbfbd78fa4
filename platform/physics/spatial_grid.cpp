// The hash grid's cells and its open-addressed table of cell coordinates.
#include "platform/physics/spatial_grid.h"

#include <algorithm>

namespace kw {

// A hash table of slots maps a cell's (x, z) to an index in cells_, which holds the entries.
// Callers get a range from rangeOf and pass it to insert; remove and update visit just the cells
// they are given, so they need the range the body was inserted with. Only insert makes cells, and
// a new one may move the others, so a pointer from cell should not be kept across an insert. A
// cell size that is not positive becomes 1.
SpatialGrid::SpatialGrid(float cellSize)
    : cellSize_(cellSize > 0 ? cellSize : 1.0f), inverse_(1.0f / cellSize_), slots_(64) {}

CellRange SpatialGrid::rangeOf(const Aabb& b) const {
    return {cellOf(b.min.x), cellOf(b.min.z), cellOf(b.max.x), cellOf(b.max.z)};
}

uint32_t SpatialGrid::hash(int x, int z) {
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(z) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 13);
}

const std::vector<GridEntry>* SpatialGrid::cell(int x, int z) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = hash(x, z) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        // A free slot ends the search. There is always one, since the table stays at most half
        // full, and slots are never freed, so no probe chain is cut.
        if (s.index < 0)
            return nullptr;
        if (s.x == x && s.z == z)
            return &cells_[static_cast<size_t>(s.index)];
    }
}

std::vector<GridEntry>& SpatialGrid::cellForInsert(int x, int z) {
    size_t mask = slots_.size() - 1;
    for (size_t i = hash(x, z) & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.index >= 0) {
            if (s.x == x && s.z == z)
                return cells_[static_cast<size_t>(s.index)];
            continue;
        }
        s = {x, z, static_cast<int32_t>(cells_.size())};
        cells_.emplace_back();
        if (extent_.cellCount() == 0) {
            extent_ = {x, z, x, z};
        } else {
            extent_.x0 = std::min(extent_.x0, x);
            extent_.z0 = std::min(extent_.z0, z);
            extent_.x1 = std::max(extent_.x1, x);
            extent_.z1 = std::max(extent_.z1, z);
        }
        std::vector<GridEntry>& made = cells_.back();
        // The 33rd cell doubles 64 slots to 128. grow rebuilds slots_ alone, so made stays valid
        // while s does not.
        if (cells_.size() * 2 > slots_.size())
            grow();
        return made;
    }
}

void SpatialGrid::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, Slot{});
    size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.index < 0)
            continue;
        // The mask has changed, so each slot is placed anew; coordinates are unique and need no
        // comparison.
        size_t i = hash(s.x, s.z) & mask;
        while (slots_[i].index >= 0)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void SpatialGrid::insert(const GridEntry& entry, const CellRange& r) {
    for (int z = r.z0; z <= r.z1; ++z)
        for (int x = r.x0; x <= r.x1; ++x)
            cellForInsert(x, z).push_back(entry);
}

void SpatialGrid::remove(uint32_t id, const CellRange& r) {
    for (int z = r.z0; z <= r.z1; ++z)
        for (int x = r.x0; x <= r.x1; ++x) {
            std::vector<GridEntry>* entries = mutableCell(x, z);
            if (!entries)
                continue;
            auto it = std::find_if(entries->begin(), entries->end(),
                                   [id](const GridEntry& e) { return e.id == id; });
            // The last entry fills the gap, so removal shifts nothing but does not keep the order.
            if (it != entries->end()) {
                *it = entries->back();
                entries->pop_back();
            }
        }
}

void SpatialGrid::update(const GridEntry& entry, const CellRange& r) {
    for (int z = r.z0; z <= r.z1; ++z)
        for (int x = r.x0; x <= r.x1; ++x) {
            std::vector<GridEntry>* entries = mutableCell(x, z);
            if (!entries)
                continue;
            for (GridEntry& e : *entries)
                if (e.id == entry.id)
                    e = entry;
        }
}

}  // namespace kw
