/*
 * Drives the scene's block grid through series of edits and checks what each leaves behind. An
 * edit at a position changes one cell, renames its block and the neighbouring ones, and makes,
 * shares or drops the models those names stand for. The tests therefore look at cell flags, model
 * names and the kept counts of the object and instance lists together. Steps within a test build
 * on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "platform/HeadlessUi.h"
#include "scene/BlockName.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"
#include "tests/scene/SceneBytes.h"

using namespace scene_bytes;
using testing_support::TempFolder;
using testing_support::writeFile;

namespace {

constexpr int32_t WALL = CblockCell::WALL, FLOOR = CblockCell::FLOOR, CEILING = CblockCell::CEILING;
// 29 characters: '!', the block's own letter, then 27 letters for the 3x3x3 neighbourhood, with
// the block itself in the middle at index 15. A is an empty cell, B a wall, C a floor, D wall and
// floor together. The neighbour one column down in x is at index 14, the one up at 16.
const std::string kLoneWall = "!BAAAAAAAAAAAAABAAAAAAAAAAAAA";

struct BlockGrid : ::testing::Test {
    BlockGrid() { hooks.attachTo(scene); }

    // Declaration order matters: members are destroyed in reverse, so scene goes while the hooks
    // attached to it and the headless ui still exist.
    platform::ScopedHeadlessUi ui;
    RecordingHooks hooks;
    Cscene scene;

    // Cells by grid coordinates; the room mode hands over the cell's floor-level position.
    static Cvector3 floorOf(int x, int y, int z) {
        // Cell 32 lies at the origin and cells are 512 wide, so column 33 gives 512 and column 31
        // gives -512. Blocks stand half a cell above this floor level, at y = 256 for row 32.
        return Cvector3(float((x - 32) * 512), float((y - 32) * 512), float((z - 32) * 512));
    }
    void add(int x, int y, int z, int32_t bits) {
        Cvector3 p = floorOf(x, y, z);
        scene.addBlock(p.x, p.y, p.z, bits);
    }
    void clearBits(int x, int y, int z, int32_t bits) {
        Cvector3 p = floorOf(x, y, z);
        scene.clearBlockBits(p.x, p.y, p.z, bits);
    }
    const CblockCell& cell(int x, int y, int z) { return scene.cellAt({x, y, z}); }
    std::string modelName(int x, int y, int z) {
        const CsceneModel* model = instanceModel(cell(x, y, z).instance);
        return model ? std::string(model->nameView()) : "";
    }
    int countObjects() {
        int n = 0;
        for (const CsceneObject* o = scene.objects; o; o = o->next) ++n;
        return n;
    }
    int countInstances() {
        int n = 0;
        for (const CsceneInstance* i = scene.instances; i; i = i->next) ++n;
        return n;
    }
    // Every object's kept counts against a walk of the instances.
    void expectExactCounts() {
        // One instance can count towards two objects, the one it places and the base it is
        // textured from, so the two totals are kept apart.
        for (const CsceneObject* o = scene.objects; o; o = o->next) {
            int placing = 0, basing = 0;
            for (const CsceneInstance* i = scene.instances; i; i = i->next) {
                placing += i->object == o;
                basing += i->baseModel == o;
            }
            EXPECT_EQ(o->instanceCount, placing) << o->nameView();
            EXPECT_EQ(o->baseUseCount, basing) << o->nameView();
        }
    }
    // Every cell's flags and the name of the model it shows.
    std::map<int, std::pair<int32_t, std::string>> gridContents() {
        std::map<int, std::pair<int32_t, std::string>> contents;
        for (int i = 0; i < kGridCellCount; ++i) {
            const CblockCell& c = scene.grid[i];
            // A cell with flags but no instance is recorded too, with "?" for its model, so a grid
            // that lost a block but kept its flags compares unequal.
            if (c.flags || c.instance) {
                const CsceneModel* m = instanceModel(c.instance);
                contents[i] = {c.flags, m ? std::string(m->nameView()) : "?"};
            }
        }
        return contents;
    }
    // A model whose faces all show one texture over the texels 0..64.
    CsceneModel* texturedModel(const std::string& name, uint16_t texture) {
        CsceneModel* model = namedModel(scene, name);
        // The lone wall's name serves only to get a mesh with faces; the wanted name is set after
        // the build so that the model ends up under it.
        model->buildAutoBlock(kLoneWall);
        model->setName(name);
        for (int f = 0; f < model->mesh.faceCount; ++f) {
            Cface& face = model->mesh.faces[f];
            const float uv[4][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
            std::copy(&uv[0][0], &uv[0][0] + 8, &face.uv[0][0]);
            face.texture = texture;
        }
        return model;
    }
};

}  // namespace

TEST_F(BlockGrid, LoneWallStandsAtItsCellCentreAndBecomesCurrent) {
    // Positions round to the nearest cell: 255 and -255 are less than half a cell from 0 and stay
    // at 32, while -256 is exactly half and goes to 31.
    scene.addBlock(255, -255, -256, WALL);  // cell (32, 32, 31)
    const CblockCell& c = cell(32, 32, 31);
    EXPECT_EQ(c.flags, WALL);
    ASSERT_NE(c.instance, nullptr);
    EXPECT_EQ(c.instance->position, Cvector3(0, 256, -512));
    EXPECT_EQ(c.instance->rotation, Cvector3());
    EXPECT_EQ(scene.current, c.instance);
    EXPECT_EQ(modelName(32, 32, 31), kLoneWall);
    EXPECT_EQ(scene.findObject(kLoneWall), c.instance->object);
    EXPECT_EQ(instanceModel(c.instance)->mesh.faceCount, 6);
    EXPECT_EQ(scene.makeCellName(32, 32, 31), kLoneWall);
    EXPECT_EQ(scene.makeCellName(32, 32, 32), "!NULL");
}

TEST_F(BlockGrid, NeighboursAreRenamedAndEqualNeighbourhoodsShareModels) {
    add(32, 32, 32, WALL);
    add(33, 32, 32, WALL);
    const std::string west = modelName(32, 32, 32), east = modelName(33, 32, 32);
    EXPECT_NE(west, east);
    EXPECT_EQ(west[16], 'B');  // the east neighbour's letter
    EXPECT_EQ(east[14], 'B');
    // The lone wall's model had to make way for a new one: it stays, placed by nothing.
    CsceneObject* lone = scene.findObject(kLoneWall);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(scene.countInstancesOf(lone), 0);
    EXPECT_EQ(countObjects(), 3);

    // The same pair again: the lone model is used, then dropped once its new name is found.
    add(32, 32, 36, WALL);
    EXPECT_EQ(cell(32, 32, 36).instance->object, lone);
    add(33, 32, 36, WALL);
    // The block in column 32 now needs the name held in west, which already has a model. It moves
    // to that one, and the lone model, left without a block, goes.
    EXPECT_EQ(scene.findObject(kLoneWall), nullptr);
    EXPECT_EQ(countObjects(), 2);
    EXPECT_EQ(cell(32, 32, 36).instance->object, cell(32, 32, 32).instance->object);
    EXPECT_EQ(scene.countInstancesOf(scene.findObject(west)), 2);

    // Removing one of two blocks that share a model keeps the model.
    scene.removeBlock(0, 0, 0);
    EXPECT_EQ(cell(32, 32, 32).instance, nullptr);
    EXPECT_EQ(cell(32, 32, 32).flags, 0);
    EXPECT_EQ(scene.countInstancesOf(scene.findObject(west)), 1);
    // Alone again, this block needs the lone wall's model, which was dropped above and has to be
    // built anew.
    EXPECT_EQ(modelName(33, 32, 32), kLoneWall);
    EXPECT_EQ(countInstances(), 3);
    expectExactCounts();
}

TEST_F(BlockGrid, ClearingBitsRenamesTheBlockThenRemovesIt) {
    add(32, 32, 32, WALL | FLOOR);
    add(33, 32, 32, WALL);
    CsceneObject* both = cell(32, 32, 32).instance->object;

    clearBits(32, 32, 32, WALL);
    EXPECT_EQ(cell(32, 32, 32).flags, FLOOR);
    EXPECT_EQ(modelName(32, 32, 32).substr(0, 2), "!C");
    EXPECT_EQ(modelName(33, 32, 32)[14], 'C');
    EXPECT_EQ(scene.countInstancesOf(both), 0);  // kept: its new name had to be built

    const std::string floorOnly = modelName(32, 32, 32);
    clearBits(32, 32, 32, FLOOR | CEILING);
    EXPECT_EQ(cell(32, 32, 32).instance, nullptr);
    EXPECT_EQ(cell(32, 32, 32).flags, 0);
    EXPECT_EQ(modelName(33, 32, 32), kLoneWall);
    EXPECT_EQ(countInstances(), 1);
    EXPECT_EQ(scene.findObject(floorOnly), nullptr);
    // The one instance left is the wall in column 33, so current may no longer point at the
    // removed block.
    EXPECT_EQ(scene.current, scene.instances);

    // Nothing to clear: an empty cell, a cell outside.
    clearBits(40, 32, 32, WALL);
    clearBits(65, 32, 32, WALL);
    scene.removeBlock(0, 0, 0);
    EXPECT_EQ(countInstances(), 1);
    expectExactCounts();
}

TEST_F(BlockGrid, CellsLeftWithoutSidesGetNoBlock) {
    add(32, 32, 32, 0);
    add(32, 32, 32, 0x8);  // no side among the bits
    EXPECT_EQ(scene.objects, nullptr);
    EXPECT_EQ(scene.instances, nullptr);
    EXPECT_EQ(cell(32, 32, 32).flags, 0);

    // A wall range on a horizontal plane: the inner cells get the mask 0.
    for (int x = 31; x <= 33; ++x)
        for (int z = 31; z <= 33; ++z) add(x, 32, z, x == 32 && z == 32 ? 0 : WALL);
    EXPECT_EQ(countInstances(), 8);
    EXPECT_EQ(cell(32, 32, 32).instance, nullptr);
    // The parsed values are not looked at; what counts is that the parser accepts the generated
    // names.
    int32_t flags;
    CblockNeighbourhood around;
    for (const CsceneObject* o = scene.objects; o; o = o->next)
        EXPECT_TRUE(parseBlockName(o->nameView(), flags, around)) << o->nameView();
}

TEST_F(BlockGrid, OutsideAndFarOffPositionsChangeNothing) {
    add(64, 32, 32, WALL);
    const std::string edge = modelName(64, 32, 32);
    // NaN and the largest float have no int value, and converting them is undefined in C++, so
    // these positions need the range settled on the floats.
    const float nan = std::nanf(""), huge = std::numeric_limits<float>::max();
    for (Cvector3 p : {floorOf(65, 32, 32), floorOf(32, -1, 32), Cvector3(huge, 0, 0),
                       Cvector3(-huge, huge, -huge), Cvector3(nan, 0, 0), Cvector3(0, nan, nan)}) {
        scene.addBlock(p.x, p.y, p.z, WALL);
        scene.clearBlockBits(p.x, p.y, p.z, WALL);
        scene.removeBlock(p.x, p.y, p.z);
        EXPECT_FALSE(scene.setBlockBase(p.x, p.y, p.z, namedModel(scene, "b")));
    }
    EXPECT_EQ(countInstances(), 1);
    EXPECT_EQ(modelName(64, 32, 32), edge);
    // Stepping to a neighbour of INT32_MAX or INT32_MIN would overflow, so the extremes are tried
    // here.
    scene.refreshNeighbours(INT32_MAX, INT32_MIN, 0);
    EXPECT_EQ(scene.makeCellName(INT32_MAX, 0, 0), "!NULL");
    EXPECT_EQ(scene.setCellObject(kLoneWall, 65, 0, 0), 0);
    EXPECT_EQ(scene.setCellObject(kLoneWall, 40, 32, 32), 0);  // inside, but no block
}

TEST_F(BlockGrid, BaseModelTexturesItsBlocksAndTravelsInTheirNames) {
    CsceneModel* stone = texturedModel("stone", 5);
    add(32, 32, 32, WALL);
    // Two columns apart, the blocks lie outside each other's neighbourhood, and both have the lone
    // wall's name.
    add(34, 32, 32, WALL);
    EXPECT_TRUE(scene.setBlockBase(0, 0, 0, stone));
    EXPECT_EQ(modelName(32, 32, 32), kLoneWall + "@stone");
    EXPECT_EQ(modelName(34, 32, 32), kLoneWall);
    // This pointer is read again after reapplyBase, which has to remap the faces of the existing
    // model and not build another.
    const CsceneModel* block = instanceModel(cell(32, 32, 32).instance);
    ASSERT_EQ(block->mesh.faceCount, 6);
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(block->mesh.faces[f].texture, 5);
        EXPECT_EQ(block->mesh.faces[f].attributes, 0x25u);
    }
    // A second block on the same base and neighbourhood shares the mapped model.
    EXPECT_TRUE(scene.setBlockBase(floorOf(34, 32, 32).x, 0, 0, stone));
    EXPECT_EQ(cell(34, 32, 32).instance->object, cell(32, 32, 32).instance->object);
    EXPECT_EQ(stone->baseUseCount, 2);

    // Edits of the base reach the blocks when it is the current instance's model.
    for (int f = 0; f < stone->mesh.faceCount; ++f) stone->mesh.faces[f].texture = 6;
    // reapplyBase works from scene.current, so stone itself is placed first, at depth 40 and away
    // from the blocks.
    scene.current = scene.newInstance(stone, 0, 256, 4096, Cvector3());
    scene.reapplyBase();
    EXPECT_EQ(block->mesh.faces[0].texture, 6);

    // A name that block names cannot carry is refused, with a message.
    CsceneModel* longName = namedModel(scene, std::string(kMaxBlockBaseNameLength + 1, 'x'));
    EXPECT_FALSE(scene.setBlockBase(0, 0, 0, longName));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The text is in a single-byte encoding where E8 is an e with a grave accent. A hex escape
    // takes in the hex digits that follow it, and here it ends because l and r are not hex digits.
    EXPECT_EQ(ui.boxes[0].text,
              "Le nom du mod\xE8le de base doit compter de 1 \xE0 17 caract\xE8res.");
    EXPECT_EQ(cell(32, 32, 32).instance->baseModel, stone);
    EXPECT_FALSE(scene.setBlockBase(
        0, 0, 0, static_cast<CsceneModel*>(scene.newObject(CsceneObject::MODEL))));
    EXPECT_TRUE(
        scene.setBlockBase(0, 0, 0, namedModel(scene, std::string(kMaxBlockBaseNameLength, 'y'))));
    // 29 for the block, 1 for the @ and 17 for the longest base name.
    EXPECT_EQ(modelName(32, 32, 32).size(), 47u);

    // Deleting a base leaves its blocks without one.
    scene.setBlockBase(0, 0, 0, stone);
    scene.deleteObject(stone);
    EXPECT_EQ(cell(32, 32, 32).instance->baseModel, nullptr);
    EXPECT_EQ(cell(34, 32, 32).instance->baseModel, nullptr);
    expectExactCounts();
    add(33, 32, 32, WALL);  // renames both without a base
    EXPECT_EQ(blockBaseName(modelName(32, 32, 32)), "");
}

TEST_F(BlockGrid, RoomSavedLoadedAndRebuiltToTheSameGrid) {
    TempFolder folder;
    texturedModel("stone", 3);
    for (int x = 30; x <= 34; ++x)
        for (int z = 30; z <= 34; ++z) {
            // The room is 5 by 5 cells: 16 edge cells with wall and floor around 9 with floor
            // alone, over a layer of 25 ceilings one row down. The two blocks added after it sit
            // in opposite corners of the grid.
            bool edge = x == 30 || x == 34 || z == 30 || z == 34;
            add(x, 32, z, edge ? WALL | FLOOR : FLOOR);
            add(x, 31, z, CEILING);
        }
    add(64, 64, 64, WALL);
    add(0, 0, 0, FLOOR | CEILING);
    auto* stone = static_cast<CsceneModel*>(scene.findObject("stone"));
    for (Cvector3 p : {floorOf(0, 0, 0), floorOf(31, 32, 31)})
        ASSERT_TRUE(scene.setBlockBase(p.x, p.y, p.z, stone));
    const auto before = gridContents();
    const int objectsBefore = countObjects();
    ASSERT_TRUE(scene.saveRoom("blocks."));

    scene.resetAll();
    EXPECT_TRUE(gridContents().empty());
    ASSERT_TRUE(scene.loadRoom("blocks."));
    EXPECT_EQ(gridContents(), before);
    EXPECT_EQ(countObjects(), objectsBefore);
    // The reset and the load replaced the objects, so the pointer from before is looked up again
    // by name.
    stone = static_cast<CsceneModel*>(scene.findObject("stone"));
    EXPECT_EQ(cell(31, 32, 31).instance->baseModel, stone);
    EXPECT_EQ(cell(0, 0, 0).instance->baseModel, stone);
    EXPECT_EQ(cell(32, 32, 32).instance->baseModel, nullptr);
    expectExactCounts();

    // The grid carries on from the loaded room.
    add(32, 32, 32, WALL);
    // The added wall joins the floor already in the cell, and the neighbour's name shows both as
    // D.
    EXPECT_EQ(modelName(31, 32, 32)[16], 'D');
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(BlockGrid, RebuildSnapsBlocksAndLeavesOutWhatMakesNoCell) {
    TempFolder folder;
    const std::string badLetter = "!BAAAAAAAAAAAAABAAAAAAAAAAAAI";
    const std::string missingBase = "!B" + std::string(27, 'A') + "@missing";
    writeFile("odd.e3d", objectFile({{1, triangleModel(kLoneWall)},
                                     {1, triangleModel("!NULL")},
                                     {1, triangleModel(badLetter)},
                                     {1, triangleModel(missingBase)},
                                     {1, triangleModel("+generated")}}));
    // Eight instances, of which three make cells. 40000 would be column 110, NaN is no position,
    // and !NULL, the bad letter and +generated describe no block. A missing base costs only the
    // link to the base, not the cell.
    writeFile("odd.erm",
              roomFile({instanceChunk(kLoneWall, 700, -700), instanceChunk(kLoneWall, 40000, 0),
                        instanceChunk(kLoneWall, 0, std::nanf("")),
                        instanceChunk(kLoneWall, -16384, 16384 + 511), instanceChunk("!NULL", 0, 0),
                        instanceChunk(badLetter, 0, 0), instanceChunk(missingBase, 512, 512),
                        instanceChunk("+generated", 0, 0)}));
    ASSERT_TRUE(scene.loadRoom("odd."));
    EXPECT_EQ(countInstances(), 8);

    // 700 is cut to 512 (column 33), -700 to -512.
    ASSERT_NE(cell(33, 32, 31).instance, nullptr);
    EXPECT_EQ(cell(33, 32, 31).instance->position, Cvector3(512, 256, -512));
    EXPECT_EQ(cell(33, 32, 31).flags, WALL);
    // Rebuilding cuts toward zero, where adding a block rounds: 16895 / 512 is 32.998, cut to 32
    // and so depth 64. Rounded, it would be 65 and outside the grid.
    EXPECT_EQ(cell(0, 32, 64).flags, WALL);
    EXPECT_EQ(cell(33, 32, 33).instance->baseModel, nullptr);
    EXPECT_EQ(cell(33, 32, 33).flags, WALL);
    const auto contents = gridContents();
    EXPECT_EQ(contents.size(), 3u);
    // What was left out keeps its place in the list and its position.
    int leftOut = 0;
    for (const CsceneInstance* i = scene.instances; i; i = i->next)
        leftOut += i->position.x == 40000 || std::isnan(i->position.z);
    EXPECT_EQ(leftOut, 2);
    expectExactCounts();
}

TEST_F(BlockGrid, ClearsEmptyTheGrid) {
    add(32, 32, 32, WALL);
    CsceneModel* plain = namedModel(scene, "plain");
    scene.newInstance(plain, 0, 256, 0, Cvector3());
    // The block and its model go while the object plain stays, although its instance was placed at
    // the very position of the block.
    scene.clearGenerated();
    EXPECT_TRUE(gridContents().empty());
    EXPECT_EQ(scene.findObject(kLoneWall), nullptr);
    EXPECT_EQ(scene.findObject("plain"), plain);
    expectExactCounts();
    add(32, 32, 32, WALL);
    EXPECT_EQ(modelName(32, 32, 32), kLoneWall);
    scene.clear();
    EXPECT_TRUE(gridContents().empty());
}

TEST_F(BlockGrid, InstanceCountsStayExactThroughTheRegistry) {
    TempFolder folder;
    CsceneModel* crate = namedModel(scene, "crate");
    CsceneModel* barrel = namedModel(scene, "barrel");
    scene.current = scene.newInstance(crate, 0, 256, 0, Cvector3());
    scene.newInstance(crate, 512, 256, 0, Cvector3());
    add(32, 32, 32, WALL);
    add(33, 32, 32, WALL | FLOOR);
    expectExactCounts();

    // The rename dialog places another object on the current instance.
    scene.current = scene.instances->next->next->next;
    ASSERT_EQ(scene.current->object, crate);
    hooks.dialogOk = true;
    hooks.choice.selected = "barrel";
    scene.renameCurrentObject(hooks);
    EXPECT_EQ(scene.countInstancesOf(barrel), 1);
    EXPECT_EQ(scene.countInstancesOf(crate), 1);
    expectExactCounts();

    ASSERT_TRUE(scene.saveRoom("counted."));
    ASSERT_TRUE(scene.loadRoom("counted."));
    expectExactCounts();
    // The crate and barrel pointers predate the load, so from here on the objects are found by
    // name.
    scene.deleteInstance(scene.instances);
    scene.deleteObject(scene.findObject("crate"));
    expectExactCounts();
    scene.clearGenerated();
    expectExactCounts();
    EXPECT_EQ(scene.countInstancesOf(scene.findObject("barrel")), 0);
}
