#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Mesh.h"

// The merge weld as a spatial index: for a point, the first vertex added (the lowest index)
// whose x, y and z each differ from it by less than 1.0, as a search from index 0 would find.
// Points are kept in cells two units wide, so a point's candidates lie in at most eight cells
// and the merge grows linearly with the vertices.
class CweldIndex {
public:
    // The index of the first vertex within reach of p; a new one at the end when there is none.
    int32_t weld(const Cvector3& p);
    int32_t count() const { return int32_t(points_.size()); }
    const Cvector3& point(int32_t i) const { return points_[size_t(i)]; }

private:
    struct Key {
        int32_t x, y, z;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // A slot of the cell table: a cell and its first point; -1 when the slot is free.
    struct Cell {
        Key key{};
        int32_t first = -1;
    };
    static int32_t cellOf(double coordinate);
    static size_t hashOf(const Key& k);
    // The slot that holds the key (of that hash), or the free slot where it would go.
    size_t slotOf(const Key& key, size_t hash) const;
    void growCells();
    // A bit for each hash's low bits, set for every cell that holds points: a clear bit answers
    // that a cell is empty from a bitmap that stays in the cache, without a look at the table.
    void mark(size_t hash);
    bool marked(size_t hash) const;
    static constexpr size_t kMarkBitsPerSlot = 8;

    std::vector<Cvector3> points_;
    std::vector<int32_t> nextInCell_;  // the cell's next point, -1 at the end
    // The cells that hold points, open-addressed: a weld looks up eight cells, and a table of
    // slots side by side answers in a cache line where a node-based map chases pointers.
    // Its length is a power of two, and it is kept at most half full.
    std::vector<Cell> cells_;
    size_t cellsUsed_ = 0;
    std::vector<uint64_t> marks_;  // kMarkBitsPerSlot bits a slot of cells_
};

// Appends the other mesh placed by a position and Euler angles, welding every corner through the
// index, as Cmesh::appendTransformed with the weld on does when the mesh started empty and has
// been merged only through this index. Vertices past vertexLimit are welded and counted in the
// index but not stored, and the faces that use them are dropped: the caller refuses the merge
// when index.count() ends above the limit.
void appendWelded(Cmesh& mesh, CweldIndex& index, const Cmesh& other, const Cvector3& position,
                  const Cvector3& angles, int32_t vertexLimit);
