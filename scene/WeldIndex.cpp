/*
 * Turns points into vertex numbers, giving points that lie close together on every axis one
 * number, and uses that to append placed meshes. A weld gathers the cells its reach touches,
 * passes over those whose mark bit is clear, finds the rest in the hash table and follows each
 * one's chain of points. A point with no match is added at the end and linked into its cell. The
 * append relies on the index and the mesh numbering their vertices alike.
 */
#include "scene/WeldIndex.h"

#include <algorithm>
#include <cmath>

#include "foundation/Matrix34.h"

namespace {

constexpr double kCellWidth = 2.0;
// Cells beyond this are one cell: floats so far out (past 2e9) are hundreds of units apart, and
// the cell numbers fit 32 bits, which keeps the table's slots small.
constexpr double kFarthestCell = double(1 << 30);

// The comparison is strict: points exactly 1 apart on some axis stay separate.
bool within(const Cvector3& w, const Cvector3& p) {
    return std::fabs(w.x - p.x) < 1.0f && std::fabs(w.y - p.y) < 1.0f &&
           std::fabs(w.z - p.z) < 1.0f;
}

}  // namespace

// The shifts fold high bits down, because the table and the marks use only the low bits of the
// hash.
size_t CweldIndex::hashOf(const Key& k) {
    uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= uint64_t(k.z) * 0x165667B19E3779F9ull + (h >> 32);
    return size_t(h ^ (h >> 31));
}

// Floor keeps cells equally wide across zero: -0.5 falls in cell -1, not 0. The clamp must precede
// the cast, which is undefined for values out of range.
int32_t CweldIndex::cellOf(double coordinate) {
    const double cell = std::floor(coordinate / kCellWidth);
    return int32_t(std::clamp(cell, -kFarthestCell, kFarthestCell));
}

// Linear probing ends only at the key or a free slot, so the table must be neither empty nor full.
size_t CweldIndex::slotOf(const Key& key, size_t hash) const {
    const size_t mask = cells_.size() - 1;
    size_t slot = hash & mask;
    while (cells_[slot].first >= 0 && !(cells_[slot].key == key)) slot = (slot + 1) & mask;
    return slot;
}

void CweldIndex::growCells() {
    std::vector<Cell> old(std::max<size_t>(64, cells_.size() * 2));
    old.swap(cells_);
    // A mark's position depends on the bitmap's length, so all marks are set anew; the chains hold
    // point numbers and need no change.
    marks_.assign(cells_.size() * kMarkBitsPerSlot / 64, 0);
    for (const Cell& cell : old)
        if (cell.first >= 0) {
            const size_t hash = hashOf(cell.key);
            cells_[slotOf(cell.key, hash)] = cell;
            mark(hash);
        }
}

void CweldIndex::mark(size_t hash) {
    const size_t bit = hash & (marks_.size() * 64 - 1);
    marks_[bit / 64] |= uint64_t(1) << (bit % 64);
}

// A set bit may belong to another cell; the lookup then lands on a free slot, whose first of -1
// ends the chain at once.
bool CweldIndex::marked(size_t hash) const {
    const size_t bit = hash & (marks_.size() * 64 - 1);
    return (marks_[bit / 64] >> (bit % 64)) & 1;
}

int32_t CweldIndex::weld(const Cvector3& p) {
    const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    if (finite && !cells_.empty()) {
        // Every point within reach lies between p - 1 and p + 1 on each axis.
        const int32_t x0 = cellOf(double(p.x) - 1), x1 = cellOf(double(p.x) + 1);
        const int32_t y0 = cellOf(double(p.y) - 1), y1 = cellOf(double(p.y) + 1);
        const int32_t z0 = cellOf(double(p.z) - 1), z1 = cellOf(double(p.z) + 1);
        int32_t first = -1;
        for (int32_t z = z0; z <= z1; ++z)
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x) {
                    const Key key{x, y, z};
                    const size_t hash = hashOf(key);
                    if (!marked(hash)) continue;  // most of the cells looked at hold no point
                    // A cell lists its points in the order they came: its first match is its
                    // lowest.
                    for (int32_t i = cells_[slotOf(key, hash)].first; i >= 0;
                         i = nextInCell_[size_t(i)])
                        if (within(points_[size_t(i)], p)) {
                            // Cells are not visited in order of point number, so the lowest match
                            // is kept across them.
                            if (first < 0 || i < first) first = i;
                            break;
                        }
                }
        if (first >= 0) return first;
    }
    const int32_t added = count();
    points_.push_back(p);
    nextInCell_.push_back(-1);
    // A point that is not finite is within reach of nothing: it joins no cell.
    if (finite) {
        const Key key{cellOf(p.x), cellOf(p.y), cellOf(p.z)};
        // Growth moves the slots, so it comes before the lookup. With 64 slots, the 33rd cell
        // makes 66 > 64 and doubles the table.
        if (2 * (cellsUsed_ + 1) > cells_.size()) growCells();
        const size_t hash = hashOf(key);
        Cell& cell = cells_[slotOf(key, hash)];
        if (cell.first < 0) {
            cell = {key, added};
            mark(hash);
            ++cellsUsed_;
        } else {
            // Appending at the tail keeps the chain ascending, which the early break in the search
            // needs.
            int32_t last = cell.first;
            while (nextInCell_[size_t(last)] >= 0) last = nextInCell_[size_t(last)];
            nextInCell_[size_t(last)] = added;
        }
    }
    return added;
}

void appendWelded(Cmesh& mesh, CweldIndex& index, const Cmesh& other, const Cvector3& position,
                  const Cvector3& angles, int32_t vertexLimit) {
    Cmatrix34 placement;
    placement.fromEulerAndPosition(angles, position);
    for (int32_t i = 0; i < other.faceCount; ++i) {
        const Cface& source = other.faces[size_t(i)];
        const int n = std::clamp<int>(source.cornerCount, 0, 4);
        Cface copy = source;
        bool kept = true;
        for (int k = 0; k < n; ++k) {
            const Cvertex& corner = other.vertices[source.index[k]];
            const Cvector3 p = placement.transform(Cvector3(corner.x, corner.y, corner.z));
            const int32_t found = index.weld(p);
            // A number equal to the vertex count means the point is new; a smaller one is already
            // stored.
            if (found == mesh.vertexCount && found < vertexLimit) {
                if (mesh.vertexCapacity() <= found)
                    mesh.resize(found + found / 2 + 64, mesh.faceCapacity());
                Cvertex& v = mesh.vertices[size_t(found)];
                v.x = p.x;
                v.y = p.y;
                v.z = p.z;
                ++mesh.vertexCount;
            }
            // The loop goes on after a corner past the limit, so that the index still counts the
            // remaining corners.
            kept &= found < vertexLimit;
            copy.index[k] = static_cast<uint16_t>(found);
        }
        if (!kept) continue;
        if (mesh.faceCapacity() <= mesh.faceCount)
            mesh.resize(mesh.vertexCapacity(), mesh.faceCount + mesh.faceCount / 2 + 64);
        mesh.faces[size_t(mesh.faceCount++)] = copy;
    }
}
