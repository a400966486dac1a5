/*
 * Loads the demo room with a headless user interface and counts what its grid cells hold, so a
 * room that loads only in part fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/HeadlessUi.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

// The sample room shipped in data/rooms loads whole and gives back its grid.
TEST(SampleRoom, LoadsWithItsTexturedBlocks) {
    platform::ScopedHeadlessUi ui;
    Cscene scene;
    ASSERT_TRUE(scene.loadRoom(std::string(TARVEL_SOURCE_DIR) + "/data/rooms/demo."));
    EXPECT_TRUE(ui.boxes.empty());

    int floors = 0, walls = 0, textured = 0;
    for (int x = 29; x <= 35; ++x)
        for (int z = 29; z <= 35; ++z) {
            const CblockCell& cell = scene.cellAt({x, 32, z});
            // Each comparison adds 0 or 1, so a cell counts once per flag. Seven by seven cells
            // make 49 floors; 24 is the number of cells on that square's edge, 49 - 25.
            floors += (cell.flags & CblockCell::FLOOR) != 0;
            walls += (cell.flags & CblockCell::WALL) != 0;
            const CsceneModel* block = instanceModel(cell.instance);
            textured += block && block->mesh.faceCount > 0 &&
                        (block->mesh.faces[0].attributes & kFaceTextured);
        }
    EXPECT_EQ(floors, 49);
    EXPECT_EQ(walls, 24);
    EXPECT_EQ(textured, 49);
    EXPECT_NE(scene.findObject("briques"), nullptr);
    EXPECT_NE(scene.findObject("caisse"), nullptr);
}
