/*
 * Generates levels through Cscene under a headless user interface and compares them with stored
 * level files. The random generator's state lives outside the scene and carries over from one
 * level to the next, so a level depends on both the reset and the number of generations before it.
 * The tests check the level map, the block flags and instances placed in the grid, the progress
 * bar and the hook calls. They also follow a level through saving and loading, and through the
 * question asked before placed instances are erased.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Random.h"
#include "platform/HeadlessUi.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"
#include "tests/scene/LevelFixtures.h"
#include "tests/scene/SceneBytes.h"

using namespace level_fixtures;
using scene_bytes::RecordingHooks;
using testing_support::readFile;
using testing_support::TempFolder;

namespace {

// The map covers grid cells X = r + 8, Z = c + 8 in the layer Y = 32.
constexpr int kMapToGrid = 8, kLayer = 32;

struct LevelScene : ::testing::Test {
    platform::ScopedHeadlessUi ui;
    RecordingHooks hooks;

    // Without this reset, the level expected first would depend on which tests had already drawn
    // random numbers.
    void SetUp() override { randomReset(); }
    void TearDown() override { randomReset(); }

    // The side flags of the map's cells in the grid, one digit a cell.
    static std::vector<std::string> gridFlags(const Cscene& scene) {
        // Row r, column c reads cell {r + 8, 32, c + 8}: row 0, column 3 is cell {8, 32, 11}. A
        // flags value above 9 would not come out as a digit.
        std::vector<std::string> lines;
        for (int r = 0; r < ClevelMap::kSide; ++r) {
            std::string line;
            for (int c = 0; c < ClevelMap::kSide; ++c)
                line += char('0' + scene.cellAt({r + kMapToGrid, kLayer, c + kMapToGrid}).flags);
            lines.push_back(line);
        }
        return lines;
    }
    static int countInstances(const Cscene& scene) {
        int n = 0;
        for (const CsceneInstance* i = scene.instances; i; i = i->next) ++n;
        return n;
    }
};

}  // namespace

TEST_F(LevelScene, TheFirstLevelAfterStartUpLaysItsBlocksInTheGrid) {
    Cscene scene;
    hooks.attachTo(scene);
    ASSERT_TRUE(scene.generateLevel());
    EXPECT_TRUE(ui.boxes.empty());
    expectLevel(scene.levelMap, readLevel("level-state1-1"));

    const std::vector<std::string> expected = readLines("level-state1-grid.txt");
    const std::vector<std::string> flags = gridFlags(scene);
    int flagged = 0;
    for (int r = 0; r < ClevelMap::kSide; ++r) {
        EXPECT_EQ(flags[r], expected.at(r)) << "row " << r;
        // Counted from the stored file, not the scene, so the totals below are checked against an
        // independent number.
        for (char f : expected.at(r)) flagged += f != '0';
    }
    // Nothing else in the grid; every flagged cell shows a block.
    int flaggedInGrid = 0, shown = 0;
    // Goes through the whole grid, so a flag set outside the map's square would make the total
    // exceed the file's.
    for (const CblockCell& cell : scene.grid) {
        flaggedInGrid += cell.flags != 0;
        shown += cell.flags != 0 && cell.instance && cell.instance->object &&
                 cell.instance->object->name[0] == '!';
    }
    EXPECT_EQ(flaggedInGrid, flagged);
    EXPECT_EQ(shown, flagged);
    // Exactly one instance per flagged cell: none doubled, none left unattached.
    EXPECT_EQ(countInstances(scene), flagged);

    ASSERT_EQ(ui.progress.size(), 1u);
    EXPECT_EQ(ui.progress[0].range, ClevelMap::kCellCount);
    EXPECT_EQ(ui.progress[0].steps, ClevelMap::kCellCount);
    EXPECT_TRUE(ui.progress[0].ended);
    EXPECT_TRUE(hooks.called("room mode"));
    EXPECT_TRUE(hooks.called("redraw 2"));  // the Preview

    // A scene of generated blocks alone is replaced without a question, and the sequence goes
    // on: the second level of the run.
    EXPECT_EQ(randomState(), readLevel("level-state1-2").start);
    ASSERT_TRUE(scene.generateLevel());
    EXPECT_TRUE(ui.boxes.empty());
    expectLevel(scene.levelMap, readLevel("level-state1-2"));
    EXPECT_EQ(randomState(), readLevel("level-state1-3").start);
    // Different flags show that the second level really replaced the first one's blocks.
    EXPECT_NE(gridFlags(scene), flags);
}

TEST_F(LevelScene, TheSameLevelIsSavedByteForByteByTwoFreshRunsAndLoadsBack) {
    TempFolder folder;
    for (const char* run : {"one.", "two."}) {
        // Both runs must start from the same state; otherwise the second would save the second
        // level of the sequence.
        randomReset();
        Cscene scene;
        ASSERT_TRUE(scene.generateLevel());
        ASSERT_TRUE(scene.saveRoom(folder.file(run)));
    }
    for (const char* extension : {"e3d", "erm"}) {
        SCOPED_TRACE(extension);
        const auto one = readFile(folder.file(std::string("one.") + extension));
        // Two empty files would also compare equal.
        EXPECT_FALSE(one.empty());
        EXPECT_EQ(one, readFile(folder.file(std::string("two.") + extension)));
    }
    // A third generation from the reset state stands in for the saved scene, which no longer
    // exists here.
    Cscene generated, loaded;
    randomReset();
    ASSERT_TRUE(generated.generateLevel());
    ASSERT_TRUE(loaded.loadRoom(folder.file("one.")));
    EXPECT_EQ(gridFlags(loaded), gridFlags(generated));
    EXPECT_EQ(countInstances(loaded), countInstances(generated));
}

TEST_F(LevelScene, PlacedInstancesAreErasedOnlyWhenTheUserAgrees) {
    Cscene scene;
    hooks.attachTo(scene);
    CsceneInstance* crate =
        scene.newModelInstance(Cvector3(0, 256, 0), CsceneObject::MODEL, "crate");
    CsceneInstance* lamp = scene.newModelInstance(Cvector3(512, 256, 0), CsceneObject::LIGHT, "+1");
    // The block brings an instance of its own, the third one counted below.
    scene.addBlock(1024, 0, 0, CblockCell::FLOOR);

    // No: nothing changes and nothing is drawn.
    ASSERT_FALSE(scene.generateLevel());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].buttons, platform::Buttons::yesNo);
    EXPECT_EQ(ui.boxes[0].icon, platform::Icon::question);
    EXPECT_NE(ui.boxes[0].text.find("instances"), std::string::npos);
    // The state is still the reset value, so the accepted run further down yields the first level.
    EXPECT_EQ(randomState(), 1u);
    EXPECT_EQ(countInstances(scene), 3);
    // New instances go to the head of the list: block, lamp, crate.
    EXPECT_EQ(scene.instances->next->next, crate);
    EXPECT_EQ(scene.instances->next, lamp);
    EXPECT_TRUE(ui.progress.empty());
    EXPECT_FALSE(hooks.called("room mode"));

    // Yes: the level of the first generation, the ordinary object kept without its instance.
    ui.answers.push_back(platform::Answer::yes);
    ASSERT_TRUE(scene.generateLevel());
    // The refusal left the instances in place, so the question comes a second time.
    EXPECT_EQ(ui.boxes.size(), 2u);
    expectLevel(scene.levelMap, readLevel("level-state1-1"));
    CsceneObject* kept = scene.findObject("crate");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->instanceCount, 0);
    // Unlike the crate's object, the lamp's goes away with its instance, and the hook reports it.
    EXPECT_EQ(scene.findObject("+1"), nullptr);
    EXPECT_FALSE(scene.holdsPlacedInstances());
    EXPECT_TRUE(hooks.called("deleted +1"));
}
