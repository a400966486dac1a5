/*
 * Checks how a scene writes its models out and takes models in: the placement text, the dump
 * folder, the bank report and remapping, and single files imported, loaded, merged or saved. The
 * tests build models and instances in memory through the fixture, call the scene, then compare the
 * files on disk, the message boxes and the recorded editor calls. New objects and instances go to
 * the head of their lists, so expected texts run from newest to oldest. Refused calls are checked
 * for what they leave untouched as well as for their result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/HeadlessUi.h"
#include "scene/SafeFileName.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"
#include "tests/scene/SceneBytes.h"

using namespace testing_support;
using namespace scene_bytes;

namespace {

// Members are destroyed in reverse order, so the scene goes first, while the hooks it points to
// and the temporary folder still exist. Keep the scene declared last.
struct SceneExports : ::testing::Test {
    SceneExports() { hooks.attachTo(scene); }

    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    RecordingHooks hooks;
    Cscene scene;

    CsceneModel* model(const std::string& name) { return namedModel(scene, name); }
    // The heading is the rotation about y, and the height is fixed at 256, since these tests look
    // only at x, z and the heading.
    CsceneInstance* place(CsceneObject* object, float x, float z, float heading = 0) {
        return scene.newInstance(object, x, 256, z, Cvector3(0, heading, 0));
    }
    // Textured faces of the given banks, one per entry.
    static void texture(CsceneModel* m, std::initializer_list<int> banks, uint32_t attributes = 1) {
        // The faces below use corners 0, 1 and 2, so three vertices must count as present.
        m->mesh.vertexCount = 3;
        // Faces are appended without growing the array, so the mesh of a new model must already
        // have room for one face per bank; the longest list here has seventeen.
        for (int bank : banks) {
            Cface face = Cface::makeTriangle(attributes, {}, 0, 1, 2);
            face.texture = uint16_t(bank);
            m->mesh.faces[m->mesh.faceCount++] = face;
        }
    }
};

TEST_F(SceneExports, PlacementTextListsModelInstancesAndSavesTheirModels) {
    CsceneModel* hut = model("hut");
    CsceneModel* well = model("well");
    CsceneObject* light = scene.newObject(CsceneObject::LIGHT);
    // Instances are listed from the head: make them in reverse.
    place(light, 0, 0);
    // The expected cells fit a step of 512 with the fraction dropped towards zero: 700 / 512 =
    // 1.37 gives 1, 1030 / 512 = 2.01 gives 2, and -511 / 512 gives 0 rather than -1. The heading
    // comes out negated, 0.5 as -0.500000.
    place(hut, 700, 1030, 0.5f);
    place(well, 0, -511);
    place(hut, -700, 0);
    ASSERT_EQ(scene.exportPlacementText("places.txt", Cvector3(0, 0, 0)), 1);
    EXPECT_EQ(readText("places.txt"),
              "Nb Instances:3\r\n"
              "{IDTOWN_hut,-1,0,0.000000},\r\n"
              "{IDTOWN_well,0,0,0.000000},\r\n"
              "{IDTOWN_hut,1,2,-0.500000},\r\n"
              "Xmin,max(-1,1), Zmin,max(0,2)hut\r\n"
              "well\r\n");
    EXPECT_TRUE(fileExists("hut.o3d"));
    EXPECT_TRUE(fileExists("well.o3d"));
    ASSERT_EQ(ui.progress.size(), 1u);  // the .o3d saves show none
    // The light is left out of the range: three of the four instances place models. The steps
    // match the range although hut, placed twice, is saved under one name.
    EXPECT_EQ(ui.progress[0].range, 3);
    EXPECT_EQ(ui.progress[0].steps, 3);

    // Measured from the focus point.
    ASSERT_EQ(scene.exportPlacementText("focus.txt", Cvector3(-1024, 0, 0)), 1);
    // The focus is subtracted before the division: -700 + 1024 = 324, which is less than one step
    // of 512, so the newest hut moves from cell -1 to cell 0.
    EXPECT_NE(readText("focus.txt").find("{IDTOWN_hut,0,0,"), std::string::npos);
}

TEST_F(SceneExports, PlacementTextWithoutModelInstances) {
    place(scene.newObject(CsceneObject::LIGHT), 0, 0);
    ASSERT_EQ(scene.exportPlacementText("none.txt", Cvector3()), 1);
    // With no model to measure, the limits keep their starting values, the minimum above the
    // maximum, and no model name follows them.
    EXPECT_EQ(readText("none.txt"), "Nb Instances:0\r\nXmin,max(9999,-9999), Zmin,max(9999,-9999)");
}

TEST_F(SceneExports, ModelNamesCannotLeaveTheFolderTheyAreSavedIn) {
    // Working one folder down gives a name that climbs out a parent folder to land in, where the
    // check for ../up.o3d would find it.
    std::filesystem::create_directory("work");
    std::filesystem::current_path("work");
    // Names made from dropped files' full paths.
    place(model("/tmp/x"), 0, 0);
    // Both pairs of dots and both backslashes are replaced, one underscore per character, which
    // makes the six underscores before "up".
    place(model("..\\..\\up"), 0, 0);
    place(model("c:\\drive"), 0, 0);
    ASSERT_EQ(scene.exportPlacementText("p.txt", Cvector3()), 1);
    for (const char* name : {"_tmp_x.o3d", "______up.o3d", "c__drive.o3d"})
        EXPECT_TRUE(fileExists(name)) << name;
    EXPECT_FALSE(fileExists("../up.o3d"));

    std::filesystem::create_directory("TarvelDump");
    // The light shows that the dump counts models only: four objects exist, yet three are counted
    // and three written.
    scene.newObject(CsceneObject::LIGHT);
    const Cscene::DumpCount dumped = scene.dumpModels();
    EXPECT_EQ(dumped.models, 3);
    EXPECT_EQ(dumped.written, 3);
    for (const char* name :
         {"TarvelDump/_tmp_x.o3d", "TarvelDump/______up.o3d", "TarvelDump/c__drive.o3d"})
        EXPECT_TRUE(fileExists(name)) << name;
    // Counting the folder's entries also catches a stray file that the checks by name would miss.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("TarvelDump"), {}), 3);
    EXPECT_TRUE(ui.boxes.empty());
    std::filesystem::current_path("..");
    EXPECT_EQ(safeFileName(""), "_");
    // Two dots in a row become two underscores, while the single dot before the c stays.
    EXPECT_EQ(safeFileName("a..b.c"), "a__b.c");
}

// Names that would land on one file (the same once made safe, or the same but for case, which the
// path resolver takes for one file) are refused before anything is written, and named.
TEST_F(SceneExports, ModelsThatWouldShareAFileAreRefusedByName) {
    for (const char* name : {"crate", "CRATE", "a/b", "a_b", "well"}) {
        CsceneModel* m = model(name);
        // The vertex count sets the size of each saved file, which the last loop of this test
        // relies on.
        m->mesh.vertexCount = 3;
        place(m, 0, 0);
    }
    std::filesystem::create_directory("TarvelDump");
    // An existing file under one of the clashing names shows whether a refused export has
    // overwritten anything.
    writeText("crate.o3d", "old crate");
    const std::string message =
        "Rien n'a \xE9t\xE9 export\xE9 : des mod\xE8les seraient enregistr\xE9s dans un m\xEAme "
        "fichier, leurs noms ne diff\xE9rant que par la casse ou par des caract\xE8res qu'un nom "
        "de fichier ne peut pas contenir. Renommez-les :\n";
    EXPECT_EQ(scene.exportPlacementText("places.txt", Cvector3()), 0);
    EXPECT_EQ(scene.dumpModels().written, 0);
    ASSERT_EQ(ui.boxes.size(), 2u);
    // Instances from the head, objects from the head: both newest first.
    EXPECT_EQ(ui.boxes[0].text, message + "a_b, a/b: a_b.o3d\nCRATE, crate: CRATE.o3d\n");
    // The dump refuses with the very same text, although it collects its names from the objects
    // and the placement text from the instances. The newest name of a clash comes first and gives
    // the file name shown, so CRATE stands before crate.
    EXPECT_EQ(ui.boxes[1].text, ui.boxes[0].text);
    EXPECT_EQ(readText("crate.o3d"), "old crate");
    EXPECT_FALSE(fileExists("places.txt"));
    EXPECT_FALSE(fileExists("well.o3d"));
    EXPECT_TRUE(std::filesystem::is_empty("TarvelDump"));

    // The text's own name counts among the files.
    ui.boxes.clear();
    // One name of each clashing pair goes, leaving crate, a/b and well. What remains can clash
    // only with the name chosen for the text itself, and Well.o3d differs from well.o3d just by
    // case.
    scene.deleteObject(scene.findObject("CRATE"));
    scene.deleteObject(scene.findObject("a_b"));
    EXPECT_EQ(scene.exportPlacementText("Well.o3d", Cvector3()), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, message + "the text, well: Well.o3d\n");
    // Names of their own: each model in its file.
    ui.boxes.clear();
    EXPECT_EQ(scene.exportPlacementText("places.txt", Cvector3()), 1);
    EXPECT_EQ(scene.dumpModels().written, 3);
    EXPECT_TRUE(ui.boxes.empty());
    for (const char* file : {"well.o3d", "a_b.o3d", "crate.o3d", "TarvelDump/well.o3d",
                             "TarvelDump/a_b.o3d", "TarvelDump/crate.o3d"})
        EXPECT_EQ(readFile(file).size(), 16u + 36) << file;
}

TEST_F(SceneExports, FailedPlacementTextSavesNoModel) {
    place(model("hut"), 0, 0);
    // A folder that already has the text's name makes opening the file fail. The text is opened
    // before any model is saved, so hut.o3d must not appear.
    std::filesystem::create_directory("places.txt");
    EXPECT_EQ(scene.exportPlacementText("places.txt", Cvector3()), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Can't open file places.txt, error = 5\n");
    EXPECT_FALSE(fileExists("hut.o3d"));
}

TEST_F(SceneExports, BankUsageReport) {
    CsceneModel* plain = model("plain");
    // Bank 3 on an untextured face must not count: the total shows 3*2, one from walls and one
    // from many, and plain gets an empty line.
    texture(plain, {3}, 0);  // not textured
    CsceneModel* walls = model("walls");
    // Bank 12 is used twice and reads 12*2. Bank 2048 appears neither in this model's line nor in
    // the totals.
    texture(walls, {12, 3, 12, 2048});
    CsceneModel* many = model("many");
    // Seventeen banks stay on one line in the part for each object, whereas the totals break after
    // sixteen entries, so 16 and 17 move to a second line. Bank 12 is skipped here so that its
    // total comes from walls alone.
    texture(many, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17});
    scene.newObject(CsceneObject::LIGHT);
    EXPECT_EQ(scene.bankUsageReport(),
              "LISTE DES BANQUES UTILISEES OBJET PAR OBJET:\r\n" + std::string(43, '-') +
                  "\r\n"
                  "many\r\n"
                  "  0*1   1*1   2*1   3*1   4*1   5*1   6*1   7*1   8*1   9*1  10*1  11*1  13*1 "
                  " 14*1  15*1  16*1  17*1 \r\n"
                  "walls\r\n"
                  "  3*1  12*2 \r\n"
                  "plain\r\n"
                  "\r\n"
                  "\r\n"
                  "BANQUES UTILISEES PAR CE ERM:\r\n" +
                  std::string(29, '-') +
                  "\r\n"
                  "  0*1   1*1   2*1   3*2   4*1   5*1   6*1   7*1   8*1   9*1  10*1  11*1  12*2 "
                  " 13*1  14*1  15*1 \r\n"
                  " 16*1  17*1 \r\n");
}

TEST_F(SceneExports, RemapBankChangesEveryModelAndRebuildsTheCharacters) {
    CsceneModel* a = model("a");
    texture(a, {5, 6, 5});
    CsceneModel* b = model("b");
    texture(b, {5});
    scene.remapBank(5, 900);
    EXPECT_EQ(a->mesh.faces[0].texture, 900);
    EXPECT_EQ(a->mesh.faces[1].texture, 6);
    EXPECT_EQ(a->mesh.faces[2].texture, 900);
    EXPECT_EQ(b->mesh.faces[0].texture, 900);
    // The members are rebuilt before the pose and the redraw comes last. Two models changed, yet
    // each call is made once.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"members", "pose", "redraw 3"}));
}

// --- Single objects

Cmesh triangleMesh(float x) {
    // Only the x of vertex 1 depends on the argument, so tests read it back to tell which mesh a
    // model holds.
    Cmesh mesh;
    // Allocation only makes room for three vertices and one face; the counts are set separately,
    // and the writes below need that room first.
    mesh.allocate(3, 1);
    mesh.vertexCount = 3;
    mesh.vertices[1].x = x;
    mesh.faceCount = 1;
    mesh.faces[0] = Cface::makeTriangle(0, {}, 0, 1, 2);
    return mesh;
}

TEST_F(SceneExports, ImportAddsAModelNamedByThePath) {
    ASSERT_EQ(triangleMesh(5).saveO3d("chair"), 1);
    ASSERT_TRUE(scene.importObjectFile("chair.O3D"));
    auto* chair = static_cast<CsceneModel*>(scene.findObject("chair"));
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(chair->mesh.vertices[1].x, 5);
    // An import adds the object alone: nothing is placed in the room.
    EXPECT_EQ(scene.instances, nullptr);

    EXPECT_FALSE(scene.importObjectFile("chair.o3d"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cet objet existe d\xE9ja.");

    // Another extension gives an empty model of that name.
    ASSERT_TRUE(scene.importObjectFile("thing.txt"));
    // No thing.txt was ever written, so the extension alone decides here and no file needs to be
    // opened.
    EXPECT_EQ(static_cast<CsceneModel*>(scene.findObject("thing"))->mesh.vertexCount, 0);

    // Files of one deep folder are named after their own names, cut to the name field.
    const std::string folderPath = std::string(60, 'd');
    std::filesystem::create_directory(folderPath);
    const std::string longName = std::string(50, 'n');
    for (const std::string& file : {std::string("first"), std::string("second"), longName}) {
        ASSERT_EQ(triangleMesh(1).saveO3d(folderPath + "/" + file), 1);
        ASSERT_TRUE(scene.importObjectFile(folderPath + "/" + file + ".o3d")) << file;
    }
    EXPECT_NE(scene.findObject("first"), nullptr);
    EXPECT_NE(scene.findObject("second"), nullptr);
    // The field keeps 47 of the 50 characters, leaving one byte for the terminator.
    EXPECT_NE(scene.findObject(longName.substr(0, 47)), nullptr);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(SceneExports, FailedImportAddsNothing) {
    writeFile("broken.o3d", Bytes{1, 0, 0});
    EXPECT_FALSE(scene.importObjectFile("broken.o3d"));
    EXPECT_FALSE(scene.importObjectFile("absent.o3d"));
    EXPECT_EQ(scene.objects, nullptr);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_F(SceneExports, LoadSaveAndMergeTheCurrentModel) {
    ASSERT_EQ(triangleMesh(7).saveO3d("seven"), 1);
    writeFile("broken.o3d", Bytes{1, 0, 0});
    CsceneModel* m = model("m");
    m->mesh = triangleMesh(1);
    m->selectedFace = 0;
    // Load, merge and save work on the model of the current instance, so the model has to be
    // placed and made current first.
    scene.current = place(m, 0, 0);

    EXPECT_EQ(scene.loadCurrentObject("seven.bmp"), 0);
    EXPECT_EQ(scene.loadCurrentObject("broken.o3d"), 0);
    EXPECT_EQ(m->mesh.vertices[1].x, 1);  // a file that fails leaves the model as it was
    EXPECT_EQ(scene.loadCurrentObject("seven.o3d"), 1);
    EXPECT_EQ(m->mesh.vertices[1].x, 7);
    // Loading replaces the mesh but not the name: the model stays "m" rather than becoming
    // "seven".
    EXPECT_EQ(m->nameView(), "m");

    EXPECT_EQ(scene.mergeCurrentObject("seven.asc"), 0);
    EXPECT_EQ(scene.mergeCurrentObject("broken.o3d"), 0);
    EXPECT_EQ(scene.mergeCurrentObject("seven.o3d"), 1);
    EXPECT_EQ(m->mesh.vertexCount, 6);
    // Merged faces are renumbered behind the vertices already there: corner 0 of the added
    // triangle becomes 0 + 3 = 3.
    EXPECT_EQ(m->mesh.faces[1].index[0], 3);

    EXPECT_EQ(scene.saveCurrentObject("saved.O3D"), 1);
    EXPECT_TRUE(fileExists("saved.o3d"));
    EXPECT_EQ(scene.saveCurrentObject("saved.bmp"), 0);

    // The same file loaded and merged under the name "m", so these refusals come from the model's
    // name alone.
    for (const char* name : {"!BAAA", "+gen"}) {
        scene.nameObject(m, name);
        EXPECT_EQ(scene.loadCurrentObject("seven.o3d"), 0) << name;
        EXPECT_EQ(scene.mergeCurrentObject("seven.o3d"), 0) << name;
    }
    scene.current = nullptr;
    EXPECT_EQ(scene.saveCurrentObject("saved.o3d"), 0);
}

TEST_F(SceneExports, ForeignFormatsReplaceTheCurrentModelOnlyWhenRead) {
    CsceneModel* m = model("m");
    m->mesh = triangleMesh(3);
    scene.current = place(m, 0, 0);

    // .asc out and back in, as a new object and into the current one.
    ASSERT_EQ(scene.saveCurrentObject("copy.ASC"), 1);
    ASSERT_TRUE(scene.importObjectFile("copy.asc"));
    auto* copy = static_cast<CsceneModel*>(scene.findObject("copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mesh.faceCount, 1);
    EXPECT_EQ(copy->mesh.vertexCount, 3);
    EXPECT_FALSE(scene.importObjectFile("absent.asc"));
    EXPECT_EQ(scene.findObject("absent"), nullptr);
    EXPECT_EQ(scene.loadCurrentObject("copy.asc"), 1);
    EXPECT_EQ(m->mesh.vertexCount, 3);

    // A .3df square of two triangles with its .map: the first face takes bank 9.
    ByteWriter shape;
    shape.u16(0).i16(4);
    // Twelve floats make the four corners announced above: (0,0,0), (0,0,64), (0,64,64) and
    // (0,64,0). The two faces, 0 1 2 and 0 2 3, share the diagonal from 0 to 2.
    for (float v : {0.f, 0.f, 0.f, 0.f, 0.f, 64.f, 0.f, 64.f, 64.f, 0.f, 64.f, 0.f}) shape.f32(v);
    shape.u16(3).u16(0).u16(0).u16(1).u16(2).u16(3).u16(0).u16(0).u16(2).u16(3).u16(0);
    writeFile("shape.3df", shape.bytes);
    // A face file: its header, then per face a textured triangle of a bank.
    auto mapFile = [](std::initializer_list<uint16_t> banks) {
        ByteWriter map;
        // The header takes 2 + 510 = 512 bytes. Each face record takes 2 + 70 + 2 + 4 + 2 + 48 =
        // 128, with the bank at offset 72, so changing a run of zeros shifts the later records.
        map.u16(0x8000).zeros(510);
        for (uint16_t bank : banks) map.u16(3).zeros(70).u16(bank).zeros(4).u16(0).zeros(48);
        return map.bytes;
    };
    writeFile("shape.map", mapFile({9, 4}));
    // Only the .3df is named; the .map with the same stem is picked up along with it, which is
    // where bank 9 comes from.
    ASSERT_EQ(scene.loadCurrentObject("shape.3df"), 1);
    EXPECT_EQ(m->mesh.vertexCount, 4);
    EXPECT_EQ(m->mesh.faceCount, 2);
    EXPECT_EQ(m->mesh.faces[0].texture, 9);

    // A .3df that cannot be opened leaves the model untouched (no mirrored copy of it).
    const float before = m->mesh.vertices[2].x;
    EXPECT_EQ(scene.loadCurrentObject("absent.3df"), 0);
    EXPECT_EQ(m->mesh.vertices[2].x, before);
    EXPECT_EQ(m->mesh.faceCount, 2);

    // A .map alone applies to the faces the model has.
    writeFile("other.map", mapFile({21, 22}));
    EXPECT_EQ(scene.loadCurrentObject("other.MAP"), 1);
    EXPECT_EQ(m->mesh.faces[0].texture, 21);
    EXPECT_EQ(m->mesh.faces[1].texture, 22);
    // A .map changes the faces and leaves the vertices where the .3df put them.
    EXPECT_EQ(m->mesh.vertices[2].x, before);
}

}  // namespace
