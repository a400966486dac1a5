/*
 * Checks how a block's surroundings become text and how rows of flags are rewritten. World
 * coordinates map to grid cells, a cell's flags and its 27 neighbourhood cells are encoded as
 * letters in a name, and that name is parsed back under strict rules. The last tests run rule
 * lists over an array of rows, with later rules working on what earlier ones left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/BlockCell.h"
#include "scene/BlockName.h"
#include "scene/SceneModel.h"

TEST(BlockCell, WorldToCellRoundsHalvesAwayFromZero) {
    struct Case {
        float v;
        int32_t cell;
    };
    // The cell is 32 plus v / 512 rounded: 768 gives 1.5, so 34, and -256 gives -0.5, so 31. The
    // grid ends at cell 64, so 65 and -1 are reported as they are, not clamped to the edge.
    for (Case c : {Case{0, 32}, Case{255, 32}, Case{256, 33}, Case{-255, 32}, Case{-256, 31},
                   Case{767, 33}, Case{768, 34}, Case{-768, 30}, Case{16384, 64}, Case{16640, 65},
                   Case{-16384, 0}, Case{-16640, -1}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(worldToCell(c.v, 0, 0).x, c.cell);
        EXPECT_EQ(worldToCell(0, c.v, 0).y, c.cell);
        EXPECT_EQ(worldToCell(0, 0, c.v).z, c.cell);
    }
}

TEST(BlockCell, FarOffAndNonFiniteCoordinatesLandOutsideTheGrid) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : {1e30f, -1e30f, std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::lowest(), inf, -inf, std::nanf("")}) {
        SCOPED_TRACE(v);
        // Converting a float this large, or NaN, straight to int32_t is undefined in C++, so the
        // value has to be bounded first. Each axis is handled alone: y stays 32.
        CcellCoord c = worldToCell(v, 0, -v);
        EXPECT_FALSE(isCellInside(c));
        EXPECT_EQ(c.y, 32);
        // Room for neighbour offsets on either side.
        EXPECT_LT(std::abs(int64_t(c.x)) + 1, int64_t(INT32_MAX));
    }
    EXPECT_TRUE(isCellInside(0, 64, 0));
    EXPECT_FALSE(isCellInside(0, 65, 0));
    EXPECT_FALSE(isCellInside(-1, 0, 0));
    // The y of a centre lies 256 higher than the rounding above suggests, so worldToCell puts y =
    // 256 in row 33, not 32.
    EXPECT_EQ(cellCentre({33, 32, 31}), Cvector3(512, 256, -512));
}

TEST(BlockName, LettersRunYDownThenZThenX) {
    CblockNeighbourhood around;
    around.at(0, 0, 0) = CblockCell::WALL;
    EXPECT_EQ(makeBlockName(CblockCell::WALL, around), "!BAAAAAAAAAAAAABAAAAAAAAAAAAA");

    // Position 2 + 9a + 3b + c holds the cell (X + c - 1, Y + 1 - a, Z + b - 1).
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            for (int c = 0; c < 3; ++c) {
                CblockNeighbourhood one;
                one.at(c - 1, 1 - a, b - 1) = CblockCell::FLOOR | CblockCell::CEILING;
                // The cell's own letter comes from the first argument, not from the
                // neighbourhood's centre. With a = b = c = 1 the name holds D (flags 3) at index 1
                // and G (flags 6) at index 15.
                std::string name = makeBlockName(CblockCell::WALL | CblockCell::FLOOR, one);
                ASSERT_EQ(name.size(), 29u);
                EXPECT_EQ(name.substr(0, 2), "!D");
                EXPECT_EQ(name.find('G'), size_t(2 + 9 * a + 3 * b + c));
            }
}

TEST(BlockName, EmptyCellsAndBaseModels) {
    CblockNeighbourhood around;
    around.at(1, 0, 0) = CblockCell::WALL;
    EXPECT_EQ(makeBlockName(0, around), "!NULL");
    EXPECT_EQ(makeBlockName(CblockCell::FLOOR, around, "brick"),
              "!CAAAAAAAAAAAAAABAAAAAAAAAAAA@brick");
    std::string longest(kMaxBlockBaseNameLength, 'x');
    // 29 letters, the '@' and 17 characters of base name make 47.
    EXPECT_EQ(makeBlockName(CblockCell::FLOOR, around, longest).size(), 47u);
    // Too long for a name field: left out rather than cut.
    EXPECT_EQ(makeBlockName(CblockCell::FLOOR, around, longest + "x").size(), 29u);
}

TEST(BlockName, ParsesOnlyWellFormedBlockNames) {
    CblockNeighbourhood around;
    around.at(-1, 1, 1) = CblockCell::CEILING;
    around.at(0, 0, 0) = CblockCell::ALL_SIDES;
    std::string name = makeBlockName(CblockCell::ALL_SIDES, around, "stone");
    int32_t flags = 0;
    CblockNeighbourhood read;
    ASSERT_TRUE(parseBlockName(name, flags, read));
    EXPECT_EQ(flags, CblockCell::ALL_SIDES);
    EXPECT_EQ(read.at(-1, 1, 1), CblockCell::CEILING);
    EXPECT_EQ(read.at(0, 0, 0), CblockCell::ALL_SIDES);
    EXPECT_EQ(blockBaseName(name), "stone");
    EXPECT_EQ(blockBaseName("!B"), "");

    std::string plain = makeBlockName(CblockCell::WALL, around);
    for (std::string bad : {std::string("!NULL"), std::string(""), plain.substr(0, 28),
                            "?" + plain.substr(1), plain.substr(0, 5) + "I" + plain.substr(6),
                            "!A" + plain.substr(2), plain + "x", plain + "B"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseBlockName(bad, flags, read));
    }
    // An empty base name is accepted, and so is an own letter (B) that differs from the centre
    // letter.
    EXPECT_TRUE(parseBlockName(plain + "@", flags, read));
}

TEST(BlockRules, EachRuleOnceInOrderSeeingTheOnesBefore) {
    // [0 1]->2, [2 3]->4 5, [0]->6, end.
    const int32_t rules[] = {0, 1, -1, 2, -1, 2, 3, -1, 4, 5, -1, 0, -1, 6, -1, -1};
    struct Case {
        std::vector<uint8_t> in, out;
    };
    for (const Case& c : {
             // Rule one clears rows 0 and 1 and sets 2; rows 2 and 3 then give 4 and 5. Row 0 is
             // already cleared, so the last rule does not apply.
             Case{{1, 1, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 0}},  // the first feeds the second
             Case{{1, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 1}},  // only the last applies
             Case{{0, 0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 0}},
             Case{{0, 1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}},
         }) {
        std::vector<uint8_t> rows = c.in;
        CsceneModel::applyBlockRules(rows, rules);
        EXPECT_EQ(rows, c.out);
    }
}

TEST(BlockRules, RowsOutsideTheArrayAndUnendedListsAreHarmless) {
    std::vector<uint8_t> rows{1, 1, 0};
    // Row 9 does not exist, so the first rule never applies. The second clears row 0, skips output
    // 7 and sets row 2.
    const int32_t outside[] = {0, 9, -1, 2, -1, 0, -1, 7, 2, -1, -1};
    CsceneModel::applyBlockRules(rows, outside);
    EXPECT_EQ(rows, (std::vector<uint8_t>{0, 1, 1}));
    // Starts from the rows left above, {0, 1, 1}; the output list is applied although the array
    // ends before its -1.
    const int32_t unended[] = {1, -1, 0};
    CsceneModel::applyBlockRules(rows, unended);
    EXPECT_EQ(rows, (std::vector<uint8_t>{1, 0, 1}));
}
