#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "foundation/Random.h"
#include "scene/BlockCell.h"
#include "scene/LevelMap.h"
#include "tests/scene/LevelFixtures.h"

using namespace level_fixtures;

namespace {

constexpr int32_t ROOM = ClevelRoom::ROOM, CORRIDOR = ClevelRoom::CORRIDOR,
                  INNER = ClevelRoom::INNER_ROOM;
constexpr int32_t DOOR = ClevelMap::DOOR, OUTSIDE = ClevelMap::OUTSIDE;

// Draw values at the edges of the generator's thresholds.
constexpr int kInnerYes = 16383, kInnerNo = 16384;     // (A * 2) / 32767 is 0, then 1
constexpr int kRingNo = 10157, kRingYes = 10158;       // (B * 100) / 32767 is 30, then 31
constexpr int kCorridorTop = 16711, kRoomLow = 16712;  // (H * 100) / 32767 is 50, then 51

bool sameMap(const ClevelMap& a, const ClevelMap& b) {
    return std::memcmp(a.map, b.map, sizeof a.map) == 0;
}

struct LevelDraws : ::testing::Test {
    ClevelMap level;
    ScriptedDraws script;

    void SetUp() override { level.setDrawSource(&script); }

    void add(std::initializer_list<int> values) {
        script.values.insert(script.values.end(), values.begin(), values.end());
    }
    // A depth-1 room's four neighbours, directions 0..3, every one a corridor (H = 0) that
    // fails at depth 0 after its draws.
    void fourFailedCorridors() {
        for (int d = 0; d < 4; ++d) add({d, 0, 0});
    }
    void expectScriptUsed() {
        EXPECT_TRUE(script.values.empty()) << script.values.size() << " draws left over";
    }
    // Every cell of the rectangle holds the value.
    void expectFilled(int r0, int c0, int r1, int c1, int32_t value) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) EXPECT_EQ(level.map[r][c], value) << r << "," << c;
    }
    int countValue(int32_t value) const {
        int n = 0;
        for (auto& row : level.map)
            for (int32_t v : row) n += v == value;
        return n;
    }
};

}  // namespace

// --- Goldens: the map, the records and the draw count of fixed generator states, as the
// reference reading in tests/tools/level_reference.py makes them.

TEST(LevelGoldens, GenerationsMatchTheReferenceReading) {
    for (const char* name : {"level-state1-1", "level-state1-2", "level-state1-3", "level-seed186",
                             "level-seedDEADBEEF"}) {
        SCOPED_TRACE(name);
        const LevelFixture fixture = readLevel(name);
        randomSetState(fixture.start);
        ClevelMap level;
        CountingDraws counter;
        level.setDrawSource(&counter);
        level.generate(50, 5);
        EXPECT_EQ(counter.count, fixture.draws);
        EXPECT_EQ(level.corridorChance, 50);
        EXPECT_EQ(level.extraLength, 5);
        expectLevel(level, fixture);
    }
    randomReset();
}

TEST(LevelGoldens, EachGenerationGoesOnFromWhereTheLastLeftTheSequence) {
    randomReset();
    ClevelMap level;
    for (const char* name : {"level-state1-1", "level-state1-2", "level-state1-3"}) {
        SCOPED_TRACE(name);
        const LevelFixture fixture = readLevel(name);
        EXPECT_EQ(randomState(), fixture.start);
        level.generate(50, 5);
        expectLevel(level, fixture);
    }
    randomReset();
}

// --- The order of the draws, with scripted values

TEST_F(LevelDraws, ARoomSixCellsAcrossDrawsNoInnerStructure) {
    for (auto [r1, c1] : {std::pair{15, 18}, std::pair{18, 15}}) {
        SCOPED_TRACE(r1);
        level.reset();
        add({0});  // the discarded draw
        fourFailedCorridors();
        ASSERT_TRUE(level.placeRoom(1, ROOM, 10, 10, r1, c1));
        expectScriptUsed();
        EXPECT_EQ(level.roomCount, 1);
        EXPECT_EQ(level.rooms[0], (ClevelRoom{ROOM, 0, 10, 10, r1, c1}));
        EXPECT_EQ(countValue(1), (r1 - 9) * (c1 - 9));
        EXPECT_EQ(countValue(0), ClevelMap::kCellCount - (r1 - 9) * (c1 - 9));
    }
}

TEST_F(LevelDraws, DirectionsAlreadyTriedAreDrawnAgainAndEveryAttemptDrawsItsLengthAndKind) {
    // F = 3; then 3 and 7 (both direction 3) are drawn again before 0; 4 before 1. A room
    // neighbour (H above the corridor chance) draws I as well; the attempts fail at depth 0.
    add({0});
    add({3, 0, 0});
    add({3, 7, 0, 0, 32767, 32767});
    add({4, 1, 0, kRoomLow, 0});
    add({2, 0, kCorridorTop});
    ASSERT_TRUE(level.placeRoom(1, ROOM, 10, 10, 13, 13));
    expectScriptUsed();
    EXPECT_EQ(level.roomCount, 1);
}

TEST_F(LevelDraws, InnerStructureOfARoomOfSevenOrMore) {
    // 9 x 9 room at rows and columns 10..18: the inner room would be 12..16.
    struct Case {
        const char* what;
        std::vector<int> inner;  // the draws after the discarded one, up to the neighbours
        bool ring;
        std::vector<std::pair<int, int>> doors;
    };
    const std::vector<int> innerRoom = {0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    auto with = [&](std::vector<int> head, std::vector<int> tail) {
        head.insert(head.end(), innerRoom.begin(), innerRoom.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Case cases[] = {
        {"no structure", {kInnerNo}, false, {}},
        {"ring", {kInnerYes, kRingYes}, true, {}},
        {"inner room, one door below", with({kInnerYes, kRingNo}, {16383, 0}), true, {{17, 14}}},
        {"inner room, two doors above and left",
         with({kInnerYes, 0}, {16384, 10923, 21845}),
         true,
         {{11, 14}, {14, 11}}},
        {"inner room, door right", with({kInnerYes, kRingNo}, {0, 32767}), true, {{14, 17}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        level.reset();
        script.values.clear();
        add({0});
        script.values.insert(script.values.end(), test.inner.begin(), test.inner.end());
        fourFailedCorridors();
        ASSERT_TRUE(level.placeRoom(1, ROOM, 10, 10, 18, 18));
        expectScriptUsed();
        const bool hasInnerRoom = test.inner.size() > innerRoom.size();
        ASSERT_EQ(level.roomCount, hasInnerRoom ? 2 : 1);
        // The ring stays whole, the inside is cleared when a ring is made.
        for (int i = 10; i <= 18; ++i)
            for (auto [r, c] :
                 {std::pair{10, i}, std::pair{18, i}, std::pair{i, 10}, std::pair{i, 18}})
                EXPECT_EQ(level.map[r][c], 1);
        if (!test.ring) {
            expectFilled(11, 11, 17, 17, 1);
            continue;
        }
        if (hasInnerRoom) {
            EXPECT_EQ(level.rooms[1], (ClevelRoom{INNER, 0, 12, 12, 16, 16}));
            expectFilled(12, 12, 16, 16, 2);
        }
        EXPECT_EQ(countValue(DOOR), int(test.doors.size()));
        for (auto [r, c] : test.doors) EXPECT_EQ(level.map[r][c], DOOR) << r << "," << c;
        EXPECT_EQ(countValue(0), ClevelMap::kCellCount - 81 + 49 - (hasInnerRoom ? 25 : 0) -
                                     int(test.doors.size()));
    }
}

TEST_F(LevelDraws, ANeighbourIsPlacedWholeBeforeTheNextDirectionIsDrawn) {
    // Room rows and columns 1..6 at depth 2; only the higher rows (direction 1) have space: the
    // lower rows and columns leave the map and a taken cell blocks the higher columns.
    struct Case {
        const char* what;
        std::vector<int> kindDraws;  // H, then I for a room
        ClevelRoom neighbour;
        std::pair<int, int> door;
        int32_t doorValue;
    };
    const Case cases[] = {
        {"H at the chance: a corridor", {kCorridorTop}, {CORRIDOR, 0, 8, 3, 11, 3}, {7, 3}, 1},
        {"H above: a room as wide", {kRoomLow, 32766}, {ROOM, 0, 8, 1, 11, 6}, {7, 3}, DOOR},
        {"I at the top: one cell wider", {kRoomLow, 32767}, {ROOM, 0, 8, 1, 11, 7}, {7, 4}, DOOR},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        level.reset();
        script.values.clear();
        level.map[3][10] = 99;
        add({0, 1, 0});
        script.values.insert(script.values.end(), test.kindDraws.begin(), test.kindDraws.end());
        add({0});  // the neighbour's discarded draw, then its own four attempts
        fourFailedCorridors();
        add({0, 0, 0, 2, 0, 0, 3, 0, 0});
        ASSERT_TRUE(level.placeRoom(2, ROOM, 1, 1, 6, 6));
        expectScriptUsed();
        ASSERT_EQ(level.roomCount, 2);
        EXPECT_EQ(level.rooms[1], test.neighbour);
        expectFilled(test.neighbour.firstRow, test.neighbour.firstColumn, test.neighbour.lastRow,
                     test.neighbour.lastColumn, 2);
        EXPECT_EQ(level.map[test.door.first][test.door.second], test.doorValue);
    }
}

TEST_F(LevelDraws, NeighboursAreRecordedInTheOrderTheirDirectionsAreDrawn) {
    // Room rows 30..35, columns 20..25 at depth 2: a corridor each way, every one placed (its
    // discarded draw and its four failed attempts) before the next direction is drawn. G =
    // 32767 gives the first one the five extra blocks.
    add({0});
    for (auto [direction, length] :
         {std::pair{1, 32767}, std::pair{0, 0}, std::pair{2, 0}, std::pair{3, 0}}) {
        add({direction, length, 0, 0});
        fourFailedCorridors();
    }
    ASSERT_TRUE(level.placeRoom(2, ROOM, 30, 20, 35, 25));
    expectScriptUsed();
    ASSERT_EQ(level.roomCount, 5);
    EXPECT_EQ(level.rooms[1], (ClevelRoom{CORRIDOR, 0, 37, 22, 45, 22}));
    EXPECT_EQ(level.rooms[2], (ClevelRoom{CORRIDOR, 0, 25, 22, 28, 22}));
    EXPECT_EQ(level.rooms[3], (ClevelRoom{CORRIDOR, 0, 32, 15, 32, 18}));
    EXPECT_EQ(level.rooms[4], (ClevelRoom{CORRIDOR, 0, 32, 27, 32, 30}));
    for (auto [r, c] : {std::pair{36, 22}, std::pair{29, 22}, std::pair{32, 19}, std::pair{32, 26}})
        EXPECT_EQ(level.map[r][c], 1) << r << "," << c;
}

TEST_F(LevelDraws, PlacementsThatCannotFitFailWithoutADraw) {
    struct Case {
        const char* what;
        int depth;
        int r0, c0, r1, c1;
        int takenRow = -1, takenColumn = -1;
    };
    const Case cases[] = {
        {"depth spent", 0, 10, 10, 15, 15},
        {"first row 0", 1, 0, 10, 5, 15},
        {"first column 0", 1, 10, 0, 15, 5},
        {"last row 47", 1, 42, 10, 47, 15},
        {"last column 47", 1, 10, 42, 15, 47},
        {"margin corner taken", 1, 10, 10, 15, 15, 9, 9},
        {"far margin corner taken", 1, 10, 10, 15, 15, 16, 16},
        {"inside taken", 1, 10, 10, 15, 15, 12, 13},
        {"outside cell in the margin", 1, 10, 10, 15, 15, 16, 12},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        level.reset();
        if (test.takenRow >= 0) level.map[test.takenRow][test.takenColumn] = OUTSIDE;
        ClevelMap before = level;
        EXPECT_FALSE(level.placeRoom(test.depth, ROOM, test.r0, test.c0, test.r1, test.c1));
        EXPECT_EQ(script.used, 0);
        EXPECT_EQ(level.roomCount, 0);
        EXPECT_TRUE(sameMap(level, before));
    }
    // Bounds 1 and 46 fit.
    level.reset();
    add({0, kInnerNo});
    fourFailedCorridors();
    EXPECT_TRUE(level.placeRoom(1, ROOM, 1, 1, 46, 46));
    expectScriptUsed();
}

TEST_F(LevelDraws, AFullRoomTableRefusesWithoutWriting) {
    for (int n = 0; n < ClevelMap::kMaxRooms; ++n) level.rooms[n] = {ROOM, 0, 1, 1, 1, 1};
    level.roomCount = ClevelMap::kMaxRooms;
    ClevelMap before = level;
    EXPECT_FALSE(level.placeRoom(5, ROOM, 10, 10, 15, 15));
    EXPECT_EQ(script.used, 0);
    EXPECT_EQ(level.roomCount, ClevelMap::kMaxRooms);
    EXPECT_TRUE(sameMap(level, before));

    // One record left: the room takes it, its neighbours are refused.
    level.roomCount = ClevelMap::kMaxRooms - 1;
    add({0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0});
    EXPECT_TRUE(level.placeRoom(5, ROOM, 20, 20, 25, 25));
    expectScriptUsed();
    EXPECT_EQ(level.roomCount, ClevelMap::kMaxRooms);
    EXPECT_EQ(level.rooms[127], (ClevelRoom{ROOM, 0, 20, 20, 25, 25}));
    EXPECT_EQ(countValue(128), 36);
    EXPECT_EQ(countValue(0), ClevelMap::kCellCount - 36);
}

// --- The passes after placement, on small hand-made maps

TEST(LevelPasses, OutsideCellsAreJudgedOnTheMapBeforeThePass) {
    ClevelMap level;
    level.map[10][10] = 1;
    level.map[0][47] = 2;  // a corner: the cells off the map count as empty
    level.markOutside();
    for (int r = 0; r < ClevelMap::kSide; ++r)
        for (int c = 0; c < ClevelMap::kSide; ++c) {
            const bool nearFirst = std::abs(r - 10) <= 1 && std::abs(c - 10) <= 1;
            const bool nearCorner = r <= 1 && c >= 46;
            const int32_t expected = (r == 10 && c == 10)        ? 1
                                     : (r == 0 && c == 47)       ? 2
                                     : (nearFirst || nearCorner) ? 0
                                                                 : OUTSIDE;
            EXPECT_EQ(level.map[r][c], expected) << r << "," << c;
        }
}

TEST(LevelPasses, RoomsGrowUpThenLeftJudgedOnTheMapBeforeEachStep) {
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int, int32_t>> cells;  // row, column, value
        std::vector<std::tuple<int, int, int32_t>> grown;  // cells that took a value
    };
    const Case cases[] = {
        // Both cells grow up (the first one's growth does not block the second), then both
        // rows grow left.
        {"a pair grows a row up and a column left",
         {{10, 10, 1}, {10, 11, 1}},
         {{9, 10, 1}, {9, 11, 1}, {9, 9, 1}, {10, 9, 1}}},
        {"an outside cell blocks growth", {{10, 10, 1}, {8, 11, OUTSIDE}, {11, 8, OUTSIDE}}, {}},
        {"a door does not grow, a room beside it does",
         {{10, 10, DOOR}, {10, 20, 3}},
         {{9, 20, 3}, {10, 19, 3}, {9, 19, 3}}},
        {"no growth into row 0 or column 0", {{1, 5, 1}, {5, 1, 2}}, {{4, 1, 2}, {1, 4, 1}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ClevelMap level, expected;
        for (auto [r, c, v] : test.cells) level.map[r][c] = expected.map[r][c] = v;
        for (auto [r, c, v] : test.grown) expected.map[r][c] = v;
        level.growRooms();
        EXPECT_TRUE(sameMap(level, expected));
        for (int r = 0; r < 48; ++r)
            for (int c = 0; c < 48; ++c)
                EXPECT_EQ(level.map[r][c], expected.map[r][c]) << r << "," << c;
    }
}

// --- Invariants over many generator states

TEST(LevelInvariants, PlacementsStayApartOnTheMapAndOutsideNeverTouchesFloor) {
    int mostRooms = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        randomSetState(seed * 2654435761u);
        ClevelMap level;
        level.placeRoom(1000, ROOM, 20, 20, 28, 28);
        const int n = level.roomCount;
        mostRooms = std::max(mostRooms, n);
        ASSERT_LT(n, ClevelMap::kMaxRooms);
        for (int i = 0; i < n; ++i) {
            const ClevelRoom& a = level.rooms[i];
            ASSERT_TRUE(a.firstRow >= 1 && a.lastRow <= 46 && a.firstRow <= a.lastRow);
            ASSERT_TRUE(a.firstColumn >= 1 && a.lastColumn <= 46 && a.firstColumn <= a.lastColumn);
            // Its edge keeps its value: doors and inner rooms lie outside it or inside.
            for (int r = a.firstRow; r <= a.lastRow; ++r)
                for (int c = a.firstColumn; c <= a.lastColumn; ++c) {
                    const bool edge = r == a.firstRow || r == a.lastRow || c == a.firstColumn ||
                                      c == a.lastColumn;
                    if (edge) {
                        ASSERT_EQ(level.map[r][c], i + 1);
                    }
                }
            for (int j = i + 1; j < n; ++j) {
                const ClevelRoom& b = level.rooms[j];
                const bool apart = b.firstRow > a.lastRow + 1 || b.lastRow < a.firstRow - 1 ||
                                   b.firstColumn > a.lastColumn + 1 ||
                                   b.lastColumn < a.firstColumn - 1;
                const bool innerOfA =
                    b.kind == INNER && b.firstRow == a.firstRow + 2 && b.lastRow == a.lastRow - 2 &&
                    b.firstColumn == a.firstColumn + 2 && b.lastColumn == a.lastColumn - 2;
                ASSERT_TRUE(apart || innerOfA) << i << " touches " << j;
            }
        }
        // Every cell is empty, a door, or a room's value inside its rectangle (a corridor's
        // door, one cell out, takes the value of the room it leaves). A door joins two floors
        // across it.
        for (int r = 0; r < 48; ++r)
            for (int c = 0; c < 48; ++c) {
                const int32_t v = level.map[r][c];
                if (v == 0) continue;
                if (v == DOOR) {
                    const bool across = (level.isFloor(r - 1, c) && level.isFloor(r + 1, c)) ||
                                        (level.isFloor(r, c - 1) && level.isFloor(r, c + 1));
                    EXPECT_TRUE(across) << r << "," << c;
                    continue;
                }
                ASSERT_TRUE(v >= 1 && v <= n) << v;
                const ClevelRoom& room = level.rooms[v - 1];
                const int outRows = std::max({room.firstRow - r, r - room.lastRow, 0});
                const int outColumns = std::max({room.firstColumn - c, c - room.lastColumn, 0});
                EXPECT_LE(outRows + outColumns, 1) << r << "," << c;
            }
        // The passes that generate adds after the placements.
        ClevelMap whole;
        randomSetState(seed * 2654435761u);
        whole.generate(50, 5);
        level.markOutside();
        level.growRooms();
        ASSERT_TRUE(sameMap(level, whole));
        for (int r = 0; r < 48; ++r)
            for (int c = 0; c < 48; ++c) {
                if (whole.map[r][c] != OUTSIDE) continue;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc)
                        EXPECT_FALSE(whole.isFloor(r + dr, c + dc)) << r << "," << c;
            }
    }
    randomReset();
    RecordProperty("most_rooms", mostRooms);
}

TEST(LevelMap, AtAndIsFloorAnswerOffTheMap) {
    ClevelMap level;
    level.map[0][0] = 3;
    level.map[47][47] = OUTSIDE;
    level.map[5][5] = DOOR;
    EXPECT_EQ(level.at(0, 0), 3);
    EXPECT_EQ(level.at(-1, 0), 0);
    EXPECT_EQ(level.at(0, 48), 0);
    EXPECT_TRUE(level.isFloor(0, 0));
    EXPECT_TRUE(level.isFloor(5, 5));
    EXPECT_FALSE(level.isFloor(47, 47));
    EXPECT_FALSE(level.isFloor(1, 1));
    EXPECT_FALSE(level.isFloor(48, 0));
}

// --- Blocks

namespace {

struct RecordedBlock {
    float x, y, z;
    int32_t bits;
    friend bool operator==(const RecordedBlock&, const RecordedBlock&) = default;
};

struct RecordingSink : ClevelBlockSink {
    std::vector<RecordedBlock> blocks;
    int cells = 0;
    void addBlock(float x, float y, float z, int32_t bits) override {
        blocks.push_back({x, y, z, bits});
    }
    void cellDone() override { ++cells; }
};

}  // namespace

TEST(LevelBlocks, WallsBesideRoomsFromTheLowestToTheHighestFloorAndFloorsOnRoomCells) {
    ClevelMap level;
    for (auto& row : level.map)
        for (int32_t& v : row) v = OUTSIDE;
    level.rooms[0] = {ROOM, 0, 0, 1, 0, 1};
    level.rooms[1] = {ROOM, 2, 0, 3, 0, 3};  // raised by hand: placement gives 0
    level.roomCount = 2;
    level.map[0][0] = 0;     // beside room 1
    level.map[0][1] = 1;     // floor at 0
    level.map[0][2] = DOOR;  // floor at 0
    level.map[0][3] = 2;     // floor at 2
    level.map[0][4] = 0;     // beside room 2 alone
    level.map[1][2] = 0;     // beside both: walls 0, 1 and 2
    level.map[47][47] = 0;   // beside nothing: no block
    RecordingSink sink;
    level.buildBlocks(sink);
    constexpr float a = -24 * 512.0f, b = -23 * 512.0f;
    constexpr int32_t WF = CblockCell::WALL | CblockCell::FLOOR, F = CblockCell::FLOOR;
    const std::vector<RecordedBlock> expected = {
        {a, 0, a, WF},          {a, 0, a + 512, F},      {a, 0, a + 1024, F},
        {a, 1024, a + 1536, F}, {a, 1024, a + 2048, WF}, {b, 0, a + 1024, WF},
        {b, 512, a + 1024, WF}, {b, 1024, a + 1024, WF},
    };
    EXPECT_EQ(sink.blocks, expected);
    EXPECT_EQ(sink.cells, ClevelMap::kCellCount);
}
