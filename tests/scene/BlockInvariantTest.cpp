/*
 * Checks the block face tables, their merge rules and the builder by comparing surfaces instead of
 * faces. Quads from table rows or from a built mesh go through addQuad, which sums them per plane
 * and facing; expectSameSurface then compares two such results, so it does not matter how a
 * surface is cut into quads. The table tests switch rows on and off, while the builder test sets a
 * turned block against one built from a turned neighbourhood.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "scene/BlockCell.h"
#include "scene/BlockName.h"
#include "scene/BlockTables.h"
#include "scene/SceneModel.h"

// Properties that hold over the whole face tables: merging keeps the surface, and the builder
// treats the four directions alike.

namespace {

struct D3 {
    double x = 0, y = 0, z = 0;
};
D3 operator-(D3 a, D3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 cross(D3 a, D3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(D3 a, D3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The surface of a set of quads, plane by plane: for each facing axis direction and distance
// along it, the total area and its first moment (the area times the centroid).
struct PlaneKey {
    int nx, ny, nz;
    // Measured along the facing direction: the plane y = 256 has offset 256 for a face looking up
    // and -256 for one looking down, so opposite faces are not summed together.
    long offset;
    auto operator<=>(const PlaneKey&) const = default;
};
struct PlaneSum {
    double area = 0;
    D3 moment;
};
using Surface = std::map<PlaneKey, PlaneSum>;

// False when the quad is not a flat, axis-aligned face of some area.
bool addQuad(Surface& surface, const D3 (&c)[4]) {
    // The first three corners set the facing. With no area there all three signs are 0, and a
    // tilted quad has two or three that are not; both are refused.
    D3 n = cross(c[1] - c[0], c[2] - c[0]);
    int nx = n.x > 0   ? 1
             : n.x < 0 ? -1
                       : 0,
        ny = n.y > 0   ? 1
             : n.y < 0 ? -1
                       : 0,
        nz = n.z > 0   ? 1
             : n.z < 0 ? -1
                       : 0;
    if (std::abs(nx) + std::abs(ny) + std::abs(nz) != 1) return false;
    D3 unit{double(nx), double(ny), double(nz)};
    if (dot(unit, c[3] - c[0]) != 0) return false;
    PlaneSum& sum = surface[{nx, ny, nz, std::lround(dot(unit, c[0]))}];
    // Splits the quad into the triangles 0-1-2 and 0-2-3. A 512 by 512 quad gives 131072 twice,
    // 262144 in all. Areas are signed, so a second triangle folded back counts against the first.
    for (int t = 1; t <= 2; ++t) {
        double area = dot(cross(c[t] - c[0], c[t + 1] - c[0]), unit) / 2;
        sum.area += area;
        sum.moment.x += area * (c[0].x + c[t].x + c[t + 1].x) / 3;
        sum.moment.y += area * (c[0].y + c[t].y + c[t + 1].y) / 3;
        sum.moment.z += area * (c[0].z + c[t].z + c[t + 1].z) / 3;
    }
    return true;
}

void expectSameSurface(const Surface& a, const Surface& b) {
    auto nonEmpty = [](const Surface& s) {
        Surface kept;
        for (const auto& [key, sum] : s)
            if (std::fabs(sum.area) > 1e-6) kept[key] = sum;
        return kept;
    };
    Surface x = nonEmpty(a), y = nonEmpty(b);
    // Equal sizes are needed before the loop, which tests only for the end of x. ASSERT returns
    // from this function alone, so the caller goes on.
    ASSERT_EQ(x.size(), y.size());
    for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
        ASSERT_TRUE(i->first == j->first);
        EXPECT_NEAR(i->second.area, j->second.area, 1e-3);
        EXPECT_NEAR(i->second.moment.x, j->second.moment.x, 1e-2);
        EXPECT_NEAR(i->second.moment.y, j->second.moment.y, 1e-2);
        EXPECT_NEAR(i->second.moment.z, j->second.moment.z, 1e-2);
    }
}

// Grid positions as the builder lays them out; table C's rows are taken after its index swap,
// with the upper grid lowered to 192 under the copies 32..47 at 256.
D3 gridPoint(int index) {
    static const double x[4] = {-256, -64, 64, 256}, z[4] = {256, 64, -64, -256};
    // For index 21, i is 5: x[1] = -64, z[1] = 64, and y = -256 from the range 16 to 31.
    int i = index % 16;
    double y = index >= 32 ? 256 : index >= 16 ? -256 : 256;
    return {x[i % 4], y, z[i / 4]};
}

struct Table {
    const char* name;
    const CblockQuad* rows;
    int rowCount;
    std::span<const int32_t> rules;
    bool slabSides;  // table C
};
const Table kTables[] = {{"A", kBlockTableA, kBlockTableARows, kBlockRulesA, false},
                         {"B", kBlockTableB, kBlockTableBRows, kBlockRulesB, false},
                         {"C", kBlockTableC, kBlockTableCRows, kBlockRulesC, true}};

bool addRow(Surface& surface, const Table& table, int row) {
    D3 c[4];
    for (int k = 0; k < 4; ++k) {
        int i = table.rows[row].index[k];
        if (table.slabSides) {
            // Swaps 0..15 with 32..47: a stored 37 becomes 5 and is lowered to 192, a stored 5
            // becomes 37 and stays at 256.
            i = i >= 32 ? i - 32 : i + 32;
            c[k] = gridPoint(i);
            if (i < 16) c[k].y = 192;
        } else {
            c[k] = gridPoint(i);
        }
    }
    return addQuad(surface, c);
}

Surface surfaceOf(const Table& table, const std::vector<uint8_t>& enabled) {
    Surface s;
    for (int row = 0; row < table.rowCount; ++row)
        if (enabled[row]) addRow(s, table, row);
    return s;
}

struct Rule {
    std::vector<int> rows, replacements;
};
std::vector<Rule> rulesOf(std::span<const int32_t> list) {
    std::vector<Rule> rules;
    size_t at = 0;
    // Each rule is two runs closed by -1, and a -1 where a rule would begin ends the list: 4 5 -1
    // 9 -1 -1 is one rule turning 4 and 5 into 9.
    while (list[at] != -1) {
        Rule r;
        while (list[at] != -1) r.rows.push_back(list[at++]);
        ++at;
        while (list[at] != -1) r.replacements.push_back(list[at++]);
        ++at;
        rules.push_back(r);
    }
    return rules;
}

Surface surfaceOf(const Cmesh& mesh) {
    Surface s;
    for (int f = 0; f < mesh.faceCount; ++f) {
        D3 c[4];
        for (int k = 0; k < 4; ++k) {
            const Cvertex& v = mesh.vertices[mesh.faces[f].index[k]];
            c[k] = {v.x, v.y, v.z};
        }
        EXPECT_TRUE(addQuad(s, c));
    }
    return s;
}

// A quarter turn about y: (x, y, z) -> (z, y, -x), for positions and neighbour offsets alike.
Surface turned(const Surface& s) {
    Surface out;
    for (const auto& [key, sum] : s) {
        // The normal turns as a position does, +x to -z, while the plane's distance from the
        // origin stays as it was.
        PlaneSum& t = out[{key.nz, key.ny, -key.nx, key.offset}];
        t.area = sum.area;
        t.moment = {sum.moment.z, sum.moment.y, -sum.moment.x};
    }
    return out;
}

CblockNeighbourhood turned(const CblockNeighbourhood& n) {
    CblockNeighbourhood out;
    // This must be the same turn as for surfaces: the neighbour at (1, 0, 0) goes to (0, 0, -1).
    // The 27 offsets map one to one, so no cell of out is missed.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) out.at(dz, dy, -dx) = n.at(dx, dy, dz);
    return out;
}

Surface builtSurface(const CblockNeighbourhood& n) {
    CsceneModel model;
    // Goes through the name, so writing and reading back the neighbourhood is tested along with
    // the building.
    EXPECT_TRUE(model.buildAutoBlock(makeBlockName(n.at(0, 0, 0), n)));
    return surfaceOf(model.mesh);
}

}  // namespace

TEST(BlockTables, EveryRowIsAFlatAxisAlignedQuad) {
    for (const Table& table : kTables)
        for (int row = 0; row < table.rowCount; ++row) {
            Surface s;
            EXPECT_TRUE(addRow(s, table, row)) << table.name << " row " << row;
            for (const auto& [key, sum] : s)
                EXPECT_GT(sum.area, 0) << table.name << " row " << row << " is not convex";
        }
}

TEST(BlockTables, EachMergeRuleKeepsTheSurfacePerFacingDirection) {
    for (const Table& table : kTables)
        for (const Rule& rule : rulesOf(table.rules)) {
            SCOPED_TRACE(::testing::Message() << table.name << " rule " << rule.rows[0] << "...");
            std::vector<uint8_t> before(size_t(table.rowCount)), after(size_t(table.rowCount));
            for (int row : rule.rows) before[row] = 1;
            for (int row : rule.replacements) after[row] = 1;
            expectSameSurface(surfaceOf(table, before), surfaceOf(table, after));
        }
}

TEST(BlockTables, FloorRulesKeepTheSurfaceOfEveryPieceSet) {
    const Table& a = kTables[0];
    // 512 is 2 to the 9th, one pass for each subset of the first nine rows: bit n of set switches
    // on row n, so set 5 has rows 0 and 2.
    for (int set = 0; set < 512; ++set) {
        std::vector<uint8_t> rows(size_t(a.rowCount));
        for (int piece = 0; piece < 9; ++piece) rows[piece] = (set >> piece) & 1;
        // Taken first, because applyBlockRules changes rows in place.
        Surface before = surfaceOf(a, rows);
        CsceneModel::applyBlockRules(rows, a.rules);
        SCOPED_TRACE(set);
        expectSameSurface(before, surfaceOf(a, rows));
    }
}

TEST(BlockBuilder, TurningTheNeighbourhoodTurnsTheBlock) {
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 3000; ++trial) {
        // Sparse to crowded neighbourhoods, some with a single kind of flag.
        double density = (trial % 4 + 1) / 4.0;
        // Three trials in five keep a single flag, and odd trials let the value 1 in as well:
        // trial 1 has only = 2 and so a mask of 3.
        int32_t only = trial % 5 < 3 ? (1 << (trial % 3)) : CblockCell::ALL_SIDES;
        CblockNeighbourhood n;
        for (int32_t& f : n.flags)
            f = std::uniform_real_distribution<>(0, 1)(random) < density
                    ? std::uniform_int_distribution<int32_t>(1, 7)(random) & (only | (trial & 1))
                    : 0;
        // The centre runs over 1 to 7 and is not 0, so there is a block to build.
        n.at(0, 0, 0) = trial % 7 + 1;
        SCOPED_TRACE(makeBlockName(n.at(0, 0, 0), n));
        expectSameSurface(turned(builtSurface(n)), builtSurface(turned(n)));
        if (HasFailure()) return;
    }
}
