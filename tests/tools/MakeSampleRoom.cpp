// tarvel-make-sample-room: builds the sample rooms of data/rooms through the editor's own
// operations, as a user would: "demo", a room of blocks made in the room mode, and "figure", a
// character with a walk. Run it from the repository's top folder.
#include <cstdio>

#include "character/MemberUpkeep.h"
#include "character/RoomLists.h"
#include "foundation/Face.h"
#include "platform/HeadlessUi.h"
#include "scene/BlockCell.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "tests/tools/SampleFigure.h"

namespace {

// Texture banks of the sample set.
constexpr uint16_t kBrick = 2;
constexpr uint16_t kTiles = 4;
constexpr uint16_t kPlaster = 7;
constexpr uint16_t kWood = 3;

// A textured, Gouraud-lit box centred on the origin: up face bankUp, sides bankSides, down face
// bankDown.
void makeBox(Cmesh& mesh, float half, uint16_t bankUp, uint16_t bankSides, uint16_t bankDown) {
    const float c[8][3] = {{-half, -half, -half}, {half, -half, -half}, {half, -half, half},
                           {-half, -half, half},  {-half, half, -half}, {half, half, -half},
                           {half, half, half},    {-half, half, half}};
    mesh.clear();
    mesh.allocate(8, 6);
    for (int i = 0; i < 8; ++i) {
        mesh.vertices[i].x = c[i][0];
        mesh.vertices[i].y = c[i][1];
        mesh.vertices[i].z = c[i][2];
    }
    mesh.vertexCount = 8;
    const float uv[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
    // Corners wound so that (B - A) x (C - B) points out of the box.
    const struct {
        uint16_t i0, i1, i2, i3, bank;
    } faces[6] = {
        {7, 6, 5, 4, bankUp},    {0, 1, 2, 3, bankDown},  {4, 5, 1, 0, bankSides},
        {6, 7, 3, 2, bankSides}, {5, 6, 2, 1, bankSides}, {7, 4, 0, 3, bankSides},
    };
    for (const auto& f : faces)
        mesh.faces[mesh.faceCount++] =
            Cface().makeTexQuad(kFaceTextured | kFaceGouraud, f.i0, f.i1, f.i2, f.i3, uv, f.bank);
}

}  // namespace

int main(int argc, char** argv) {
    const char* prefix = argc > 1 ? argv[1] : "data/rooms/demo.";
    const char* figurePrefix = argc > 2 ? argv[2] : "data/rooms/figure.";
    platform::HeadlessUi ui;
    ui.echoToStderr = true;
    platform::setUi(&ui);
    addCharacterLists(g_scene.roomFiles);
    CmemberUpkeep members;
    members.install(g_scene);

    // The model whose textures the blocks take: brick walls, tiled floors, plaster ceilings.
    CsceneInstance* base =
        g_scene.newModelInstance(Cvector3(0, 256 + 128, 0), CsceneObject::MODEL, "briques");
    auto* baseModel = static_cast<CsceneModel*>(base->object);
    makeBox(baseModel->mesh, 128, kTiles, kBrick, kPlaster);
    // A crate in a corner.
    CsceneInstance* crate =
        g_scene.newModelInstance(Cvector3(1024, 128, 1024), CsceneObject::MODEL, "caisse");
    makeBox(static_cast<CsceneModel*>(crate->object)->mesh, 128, kWood, kWood, kWood);

    // A room of 7 x 7 blocks: floors everywhere, walls along the edge, then the textures.
    constexpr int kHalf = 3;
    for (int x = -kHalf; x <= kHalf; ++x)
        for (int z = -kHalf; z <= kHalf; ++z) {
            int32_t sides = CblockCell::FLOOR;
            if (x == -kHalf || x == kHalf || z == -kHalf || z == kHalf) sides |= CblockCell::WALL;
            g_scene.addBlock(x * 512.0f, 0, z * 512.0f, sides);
        }
    for (int x = -kHalf; x <= kHalf; ++x)
        for (int z = -kHalf; z <= kHalf; ++z)
            g_scene.setBlockBase(x * 512.0f, 0, z * 512.0f, baseModel);

    // A warm lamp of moderate power: lit, the room falls off toward its walls and a lamp that
    // the user adds still shows.
    CsceneInstance* lamp =
        g_scene.newModelInstance(Cvector3(0, 256 + 384, 0), CsceneObject::LIGHT, "+1");
    static_cast<CsceneLight*>(lamp->object)->setColour(20, 16, 12);

    const bool saved = g_scene.saveRoom(prefix) && makeSampleFigure(figurePrefix);
    members.remove();
    platform::setUi(nullptr);
    if (!saved) return 1;
    std::printf("wrote %s{e3d,erm,mdl,mbr,ska,anb} and %s{...}\n", prefix, figurePrefix);
    return 0;
}
