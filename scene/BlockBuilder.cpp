#include <array>

#include "foundation/Plane.h"
#include "scene/BlockCell.h"
#include "scene/BlockName.h"
#include "scene/BlockTables.h"
#include "scene/SceneModel.h"

// The geometry of an auto-tiled block: each pass (walls, floor, ceiling) enables rows of its face
// table from the neighbourhood's flags, merges them by its rule list, then appends one quad per
// enabled row.

namespace {

using RowsA = std::array<uint8_t, kBlockTableARows>;
using RowsB = std::array<uint8_t, kBlockTableBRows>;
using RowsC = std::array<uint8_t, kBlockTableCRows>;

constexpr float kGridX[4] = {-256, -64, 64, 256};
constexpr float kGridZ[4] = {256, 64, -64, -256};
constexpr float kThickCeilingDrop = 64;
constexpr int kBlockVertexCapacity = 64;
constexpr int kBlockFaceCapacity = 64;
constexpr int kFaceGrowth = 32;

// The four sides in the order N, E, S, W as (dx, dz).
struct Side {
    int dx, dz;
};
constexpr Side kNorth{0, 1}, kEast{1, 0}, kSouth{0, -1}, kWest{-1, 0};

// Level words (5-6-5) by facing direction.
constexpr uint16_t kWallTopWord = 0x421F;
constexpr uint16_t kFlatTopWord = 0x001F;

bool has(int32_t flags, int32_t bit) {
    return (flags & bit) != 0;
}

struct View {
    const CblockNeighbourhood& n;
    int32_t at(int dx, int dy, int dz) const { return n.at(dx, dy, dz); }
    int32_t side(const Side& s, int dy) const { return at(s.dx, dy, s.dz); }
    int32_t corner(const Side& a, const Side& b, int dy) const {
        return at(a.dx + b.dx, dy, a.dz + b.dz);
    }
    bool wall(int dx, int dy, int dz) const { return has(at(dx, dy, dz), CblockCell::WALL); }
};

// Corners, edges and centre of a floor-like piece (rows 0..8 of table A). corner[i] says whether
// corner row i (NW, NE, SE, SW) is enabled; an edge needs one of its corners and is left out
// between two walls; the centre needs an edge and no wall in the cell.
void enablePieceRows(RowsA& rows, const bool corner[4], const View& v) {
    static constexpr Side kEdgeSide[4] = {kNorth, kEast, kSouth, kWest};
    bool cellWall = v.wall(0, 0, 0);
    bool anyEdge = false;
    for (int i = 0; i < 4; ++i) {
        rows[i] = corner[i];
        bool edge = (corner[i] || corner[(i + 1) % 4]) &&
                    !(cellWall && has(v.side(kEdgeSide[i], 0), CblockCell::WALL));
        rows[4 + i] = edge;
        anyEdge = anyEdge || edge;
    }
    rows[8] = !cellWall && anyEdge;
}

// The NW, NE, SE, SW corners with their two side neighbours.
struct Corner {
    Side a, b;
};
constexpr Corner kCorners[4] = {{kNorth, kWest}, {kNorth, kEast}, {kSouth, kEast}, {kSouth, kWest}};

// Corner rule of the floor and thin ceiling: the diagonal cell has the piece, and the two side
// cells are both walls or both have the piece.
void enableFlatRows(RowsA& rows, const View& v, int32_t piece) {
    bool corner[4];
    for (int i = 0; i < 4; ++i) {
        const Corner& c = kCorners[i];
        int32_t a = v.side(c.a, 0), b = v.side(c.b, 0);
        corner[i] = has(v.corner(c.a, c.b, 0), piece) &&
                    ((has(a, CblockCell::WALL) && has(b, CblockCell::WALL)) ||
                     (has(a, piece) && has(b, piece)));
    }
    enablePieceRows(rows, corner, v);
}

void enableWallRows(RowsB& rows, const View& v) {
    int32_t above = v.at(0, 1, 0), below = v.at(0, -1, 0);
    rows[26] = !has(above, CblockCell::WALL | CblockCell::FLOOR);
    rows[39] = !has(below, CblockCell::WALL | CblockCell::CEILING);
    struct WallSide {
        Side side;
        int first, bottom;
    };
    static constexpr WallSide kSides[4] = {
        {kNorth, 0, 35}, {kSouth, 8, 37}, {kEast, 4, 36}, {kWest, 12, 38}};
    for (const WallSide& s : kSides) {
        if (!has(v.side(s.side, 0), CblockCell::WALL)) {
            rows[s.first + 2] = 1;
            continue;
        }
        rows[s.first] = rows[s.first + 1] = 1;
        if (!has(above, CblockCell::FLOOR) &&
            (!has(v.side(s.side, 1), CblockCell::WALL) || !has(above, CblockCell::WALL)))
            rows[s.first + 3] = 1;
        if (!has(below, CblockCell::CEILING) &&
            (!has(v.side(s.side, -1), CblockCell::WALL) || !has(below, CblockCell::WALL)))
            rows[s.bottom] = 1;
    }
}

// A thick ceiling: the corners follow the floors of the layer above; its sides close the slab
// where it ends inside the cell.
void enableThickCeilingRows(RowsA& rows, RowsC& sides, const View& v) {
    bool k[4];
    for (int i = 0; i < 4; ++i) {
        const Corner& c = kCorners[i];
        k[i] = has(v.corner(c.a, c.b, 1), CblockCell::FLOOR) &&
               ((v.wall(c.a.dx, 0, c.a.dz) && v.wall(c.b.dx, 0, c.b.dz)) ||
                (has(v.side(c.a, 1), CblockCell::FLOOR) && has(v.side(c.b, 1), CblockCell::FLOOR)));
    }
    enablePieceRows(rows, k, v);

    struct SlabSide {
        Side side;
        int p, q, r, o;
    };
    static constexpr SlabSide kSlabSides[4] = {{kNorth, 21, 22, 20, 32},
                                               {kEast, 24, 25, 23, 33},
                                               {kSouth, 27, 28, 26, 34},
                                               {kWest, 30, 31, 29, 35}};
    // By the corner pattern k0 k1 k2 k3 (k0 the high bit): rows of table C, and the sides to close
    // (0..3 = N, E, S, W); -1 ends each list.
    struct SlabPattern {
        int8_t rows[4];
        int8_t sides[2];
    };
    static constexpr SlabPattern kPatterns[16] = {
        {{-1}, {-1}},
        {{27, 31, -1}, {0, 1}},
        {{25, 28, -1}, {0, 3}},
        {{25, 31, -1}, {0, -1}},
        {{22, 24, -1}, {2, 3}},
        {{22, 24, 27, 31}, {-1}},
        {{22, 28, -1}, {3, -1}},
        {{22, 31, -1}, {-1}},
        {{21, 30, -1}, {2, 1}},
        {{21, 27, -1}, {1, -1}},
        {{21, 25, 28, 30}, {-1}},
        {{21, 25, -1}, {-1}},
        {{24, 30, -1}, {2, -1}},
        {{24, 27, -1}, {-1}},
        {{28, 30, -1}, {-1}},
        {{-1}, {-1}},
    };
    const SlabPattern& pattern = kPatterns[k[0] << 3 | k[1] << 2 | k[2] << 1 | k[3]];
    for (int8_t row : pattern.rows) {
        if (row < 0) break;
        sides[row] = 1;
    }
    for (int8_t closed : pattern.sides) {
        if (closed < 0) break;
        const SlabSide& s = kSlabSides[closed];
        if (v.wall(0, 0, 0) && has(v.side(s.side, 0), CblockCell::WALL)) {
            sides[s.p] = sides[s.q] = 1;
            if (!v.wall(0, 1, 0) || !has(v.side(s.side, 1), CblockCell::WALL)) sides[s.r] = 1;
        } else {
            sides[s.o] = 1;
        }
    }
}

// The level word of a face by its normal. A normal with no single largest or smallest component
// keeps the word of the face before it.
uint16_t levelWord(const Cvector3& n, uint16_t upWord, uint16_t previous) {
    if (n.y > n.x && n.y > n.z) return upWord;
    if (n.z > n.x && n.z > n.y) return 0x001B;
    if (n.x > n.z && n.x > n.y) return 0x0017;
    if (n.z < n.x && n.z < n.y) return 0x0013;
    if (n.x < n.z && n.x < n.y) return 0x000F;
    if (n.y < n.x && n.y < n.z) return 0x000B;
    return previous;
}

class FaceAppender {
public:
    explicit FaceAppender(Cmesh& mesh) : mesh_(mesh) {}

    void append(uint16_t i0, uint16_t i1, uint16_t i2, uint16_t i3, uint16_t upWord) {
        if (mesh_.faceCount >= mesh_.faceCapacity() - 1)
            mesh_.resize(mesh_.vertexCapacity(), mesh_.faceCapacity() + kFaceGrowth);
        Cface face = Cface::makeQuad(0, Ccolour(), i0, i1, i2, i3);
        level_ = levelWord(faceNormal(face, mesh_.vertices.data()), upWord, level_);
        face.colour = colourFrom565(level_);
        mesh_.faces[mesh_.faceCount++] = face;
    }

    template <size_t N>
    void appendRows(const std::array<uint8_t, N>& rows, const CblockQuad* table, uint16_t upWord) {
        for (size_t row = 0; row < N; ++row) {
            if (!rows[row]) continue;
            const uint8_t* i = table[row].index;
            append(i[0], i[1], i[2], i[3], upWord);
        }
    }

    // Ceiling pieces: table A moved to the upper grid and turned to face down.
    void appendCeilingRows(const RowsA& rows) {
        for (int row = 0; row < kBlockTableARows; ++row) {
            if (!rows[row]) continue;
            const uint8_t* i = kBlockTableA[row].index;
            append(i[3] - 16, i[2] - 16, i[1] - 16, i[0] - 16, kFlatTopWord);
        }
    }

    // Thick-ceiling sides: stored over 0..15 and 32..47 with the two swapped.
    void appendSlabSides(const RowsC& rows) {
        auto swap = [](uint8_t i) { return static_cast<uint16_t>(i >= 32 ? i - 32 : i + 32); };
        for (int row = 0; row < kBlockTableCRows; ++row) {
            if (!rows[row]) continue;
            const uint8_t* i = kBlockTableC[row].index;
            append(swap(i[0]), swap(i[1]), swap(i[2]), swap(i[3]), kFlatTopWord);
        }
    }

private:
    Cmesh& mesh_;
    uint16_t level_ = kFlatTopWord;
};

void writeGridVertices(Cmesh& mesh) {
    for (int r = 0; r < 4; ++r)
        for (int q = 0; q < 4; ++q) {
            Cvertex& upper = mesh.vertices[4 * r + q];
            Cvertex& lower = mesh.vertices[16 + 4 * r + q];
            upper = lower = Cvertex();
            upper.x = lower.x = kGridX[q];
            upper.z = lower.z = kGridZ[r];
            upper.y = 256;
            lower.y = -256;
        }
    mesh.vertexCount = 32;
}

// Vertices 32..47 take the upper grid's place at y = 256; the upper grid drops to 192.
void addThickCeilingVertices(Cmesh& mesh) {
    for (int i = 0; i < 16; ++i) {
        mesh.vertices[32 + i] = mesh.vertices[i];
        mesh.vertices[i].y -= kThickCeilingDrop;
    }
    mesh.vertexCount += 16;
}

}  // namespace

void CsceneModel::applyBlockRules(std::span<uint8_t> enables, std::span<const int32_t> rules) {
    auto inRange = [&](int32_t row) { return row >= 0 && size_t(row) < enables.size(); };
    size_t at = 0;
    while (at < rules.size() && rules[at] != -1) {
        size_t setBegin = at;
        while (at < rules.size() && rules[at] != -1) ++at;
        size_t setEnd = at++;
        size_t replaceBegin = at;
        while (at < rules.size() && rules[at] != -1) ++at;
        size_t replaceEnd = at++;
        bool applies = true;
        for (size_t k = setBegin; k < setEnd; ++k)
            applies = applies && inRange(rules[k]) && enables[rules[k]];
        if (!applies) continue;
        for (size_t k = setBegin; k < setEnd; ++k) enables[rules[k]] = 0;
        for (size_t k = replaceBegin; k < replaceEnd && k < rules.size(); ++k)
            if (inRange(rules[k])) enables[rules[k]] = 1;
    }
}

bool CsceneModel::buildAutoBlock(std::string_view blockName) {
    int32_t cellFlags = 0;
    CblockNeighbourhood around;
    if (blockName == kEmptyBlockName || !parseBlockName(blockName, cellFlags, around)) return false;
    setName(blockName);
    mesh.faceCount = 0;
    mesh.vertexCount = 0;
    mesh.resize(kBlockVertexCapacity, kBlockFaceCapacity);
    writeGridVertices(mesh);

    View v{around};
    FaceAppender faces(mesh);
    if (has(cellFlags, CblockCell::WALL)) {
        RowsB rows{};
        enableWallRows(rows, v);
        applyBlockRules(rows, kBlockRulesB);
        faces.appendRows(rows, kBlockTableB, kWallTopWord);
    }
    if (has(cellFlags, CblockCell::FLOOR)) {
        RowsA rows{};
        enableFlatRows(rows, v, CblockCell::FLOOR);
        applyBlockRules(rows, kBlockRulesA);
        faces.appendRows(rows, kBlockTableA, kFlatTopWord);
    }
    if (has(cellFlags, CblockCell::CEILING)) {
        RowsA rows{};
        if (!has(v.at(0, 1, 0), CblockCell::FLOOR)) {
            enableFlatRows(rows, v, CblockCell::CEILING);
            applyBlockRules(rows, kBlockRulesA);
            faces.appendCeilingRows(rows);
        } else {
            RowsC sides{};
            addThickCeilingVertices(mesh);
            enableThickCeilingRows(rows, sides, v);
            applyBlockRules(rows, kBlockRulesA);
            applyBlockRules(sides, kBlockRulesC);
            faces.appendCeilingRows(rows);
            faces.appendSlabSides(sides);
        }
    }
    mesh.removeUnusedVertices();
    return true;
}
