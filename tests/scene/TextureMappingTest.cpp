// Editing a face's texture coordinates for the Texture window, and its polygons on the page.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "scene/FaceUvDrawing.h"
#include "scene/TextureWindowLink.h"
#include "tests/scene/ModelerFixture.h"

using namespace testing_support;

namespace {

// The Texture window as the scene model sees it: its bank, and the banks it was asked to show.
class FakeTextureWindow : public CtextureWindowLink {
public:
    // The bank is read afresh on each call, so a test that assigns shownBank directly changes what
    // later callers are told.
    int bank() override { return shownBank; }
    // Switching the bank as well as recording it means bank() agrees with the last request, while
    // shown keeps the requests in order, repeats included.
    void showBank(int b) override {
        shown.push_back(b);
        shownBank = b;
    }
    int shownBank = 7;
    std::vector<int> shown;
};

using Uvs = std::vector<std::array<float, 2>>;

// Gives each test four vertices, the corners of a 10 by 10 square, and links g_scene to a fake
// window that starts on bank 7. Faces from addMapped use vertices 0, 1, 2 and so on, so a mapping
// here has at most four pairs.
class TextureMapping : public ModelerTest {
protected:
    TextureMapping() {
        g_scene.setTextureWindowLink(&window);
        setVertices({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
    }
    // This body runs before the window member is destroyed, so g_scene is unlinked while the
    // window still exists.
    ~TextureMapping() override { g_scene.setTextureWindowLink(nullptr); }
    // A textured face on the window's bank with these coordinates.
    int addMapped(const Uvs& uvs, int bank = 7) {
        std::vector<int> corners;
        for (size_t k = 0; k < uvs.size(); ++k) corners.push_back(int(k));
        Cface& face = addFace(corners, kFaceTextured);
        face.texture = uint16_t(bank);
        for (size_t k = 0; k < uvs.size(); ++k) {
            face.uv[k][0] = uvs[k][0];
            face.uv[k][1] = uvs[k][1];
        }
        // Relies on addFace putting the new face last; tests assign this number to
        // textureWindowFace or previousTextureWindowFace.
        return model.mesh.faceCount - 1;
    }
    Uvs uvsOf(int f) const {
        const Cface& face = model.mesh.faces[f];
        Uvs out;
        // Only the face's own corners are read, so comparing the result with a list checks the
        // number of corners too.
        for (int k = 0; k < face.corners(); ++k) out.push_back({face.uv[k][0], face.uv[k][1]});
        return out;
    }

    FakeTextureWindow window;
};

const Uvs kTriangle = {{10, 10}, {100, 10}, {100, 100}};
const Uvs kQuad = {{10, 10}, {200, 10}, {200, 100}, {10, 100}};

}  // namespace

// Setting takes an absolute position and moving a point takes an offset: (100, 10) moved by (200,
// -20) would be (300, -10) and is held at (255, 0). Moving a polygon names the place its given
// corner should reach, and one shortened offset serves all corners, so the shape survives. Corner
// 2 of the quad sent from (200, 100) to (150, -40) asks for (-50, -140), but the corner at (10,
// 10) allows only (-10, -10).
TEST_F(TextureMapping, CoordinateOperationsKeepTheSquare) {
    struct Case {
        const char* name;
        Uvs before;
        // In the expected results, rotateUvs gives each corner the pair of the next one, the last
        // taking the first's. rotateUvsBack swaps the given corner's pair with that of the corner
        // before it: corner 0 of a triangle with corner 2, corner 2 of a quad with corner 1.
        std::function<void(CsceneModel&)> operation;
        Uvs after;
    } cases[] = {
        {"set clamps",
         kTriangle,
         [](CsceneModel& m) { m.setUvPoint(0, -5, 300); },
         {{0, 255}, {100, 10}, {100, 100}}},
        {"move clamps",
         kTriangle,
         [](CsceneModel& m) { m.moveUvPoint(1, 200, -20); },
         {{10, 10}, {255, 0}, {100, 100}}},
        // The corner at u 200 stops the polygon at 255: du 55, not 90.
        {"polygon stops at the edge",
         kQuad,
         [](CsceneModel& m) { m.moveUvPolygon(0, 100, 5); },
         {{65, 5}, {255, 5}, {255, 95}, {65, 95}}},
        {"polygon stops at zero",
         kQuad,
         [](CsceneModel& m) { m.moveUvPolygon(2, 150, -40); },
         {{0, 0}, {190, 0}, {190, 90}, {0, 90}}},
        {"rotate triangle",
         kTriangle,
         [](CsceneModel& m) { m.rotateUvs(); },
         {{100, 10}, {100, 100}, {10, 10}}},
        {"rotate quad",
         kQuad,
         [](CsceneModel& m) { m.rotateUvs(); },
         {{200, 10}, {200, 100}, {10, 100}, {10, 10}}},
        {"back from corner 0",
         kTriangle,
         [](CsceneModel& m) { m.rotateUvsBack(0); },
         {{100, 100}, {100, 10}, {10, 10}}},
        {"back from corner 2",
         kQuad,
         [](CsceneModel& m) { m.rotateUvsBack(2); },
         {{10, 10}, {200, 100}, {200, 10}, {10, 100}}},
        // Corners outside the face change nothing.
        {"set corner 3 of a triangle", kTriangle, [](CsceneModel& m) { m.setUvPoint(3, 1, 1); },
         kTriangle},
        {"negative corner", kQuad, [](CsceneModel& m) { m.moveUvPolygon(-1, 0, 0); }, kQuad},
        {"back from corner 4", kQuad, [](CsceneModel& m) { m.rotateUvsBack(4); }, kQuad},
    };
    for (const Case& c : cases) {
        // Emptying the mesh makes the next face number 0 again, the one that uvsOf reads below.
        model.mesh.faceCount = 0;
        model.textureWindowFace = addMapped(c.before);
        c.operation(model);
        EXPECT_EQ(uvsOf(0), c.after) << c.name;
    }
}

TEST_F(TextureMapping, AFaceNumberOutsideTheMeshChangesNothing) {
    addMapped(kQuad);
    // The mesh has one face, so 1 is the first number past its end.
    for (int f : {-1, 1, 5000}) {
        model.textureWindowFace = f;
        // The previous face is a real one, so copying can only be refused because of the current
        // face.
        model.previousTextureWindowFace = 0;
        model.setUvPoint(0, 50, 50);
        model.moveUvPoint(0, 5, 5);
        model.moveUvPolygon(0, 50, 50);
        model.rotateUvs();
        model.rotateUvsBack(1);
        model.copyPreviousFaceUvs();
        model.setFaceTexture(3);
        // Corner 0 of face 0 lies exactly here, so a search that fell back to that face would find
        // it.
        EXPECT_EQ(model.findUvPoint(10, 10), -1);
        EXPECT_EQ(uvsOf(0), kQuad) << f;
        EXPECT_EQ(model.mesh.faces[0].texture, 7);
    }
    EXPECT_TRUE(window.shown.empty());
}

TEST_F(TextureMapping, FindsTheNearestCornerCloserThan64Texels) {
    // Corners 0 and 1 coincide, which makes every search near them a tie.
    model.textureWindowFace = addMapped({{100, 100}, {100, 100}, {200, 200}});
    struct Case {
        // The distance is a straight line and must be below 64. (160, 160) is about 57 from corner
        // 2 and 85 from corner 0, so corner 2 wins; (150, 150) is about 71 from all three, so none
        // is found.
        int x, y, corner;
    } cases[] = {
        {100, 163, 0},  // 63 away: corner 0, the tie going to the lower corner
        {100, 164, -1}, {100 - 64, 100, -1}, {190, 190, 2}, {160, 160, 2}, {150, 150, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.findUvPoint(c.x, c.y), c.corner) << c.x << "," << c.y;
}

TEST_F(TextureMapping, CopyingThePreviousFaceTakesItsFirstPairsAndTexture) {
    model.previousTextureWindowFace = addMapped(kTriangle, 12);
    model.textureWindowFace = addMapped({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    model.copyPreviousFaceUvs();
    // The triangle has three pairs to give, so the quad's fourth keeps its own (7, 8).
    EXPECT_EQ(uvsOf(1), (Uvs{{10, 10}, {100, 10}, {100, 100}, {7, 8}}));
    EXPECT_EQ(model.mesh.faces[1].texture, 12);
    EXPECT_EQ(window.shown, std::vector<int>{12});

    // A quad onto a triangle: three pairs.
    model.mesh.faceCount = 0;
    model.previousTextureWindowFace = addMapped(kQuad, 3);
    model.textureWindowFace = addMapped({{1, 2}, {3, 4}, {5, 6}});
    model.copyPreviousFaceUvs();
    EXPECT_EQ(uvsOf(1), (Uvs{{10, 10}, {200, 10}, {200, 100}}));
}

TEST_F(TextureMapping, ShowingAnUntexturedFaceGivesItTheDefaultMapping) {
    setFaces({{0, 1, 2}});
    model.selectedFace = 0;
    model.showFaceTexture();
    const Cface& face = model.mesh.faces[0];
    EXPECT_EQ(face.attributes, 0x25u);
    // The bank the fake window starts on.
    EXPECT_EQ(face.texture, 7);
    EXPECT_EQ(uvsOf(0), (Uvs{{20, 20}, {120, 20}, {120, 120}}));
    EXPECT_EQ(window.shown, std::vector<int>{7});
    // A textured face keeps what it has.
    model.mesh.faces[0].texture = 9;
    // Moves the first pair off its default (20, 20), so that applying the default mapping a second
    // time would show.
    model.setUvPoint(0, 1, 2);
    model.showFaceTexture();
    EXPECT_EQ(face.texture, 9);
    EXPECT_EQ(uvsOf(0)[0], (std::array<float, 2>{1, 2}));
    EXPECT_EQ(model.previousTextureWindowFace, 0);
}

TEST_F(TextureMapping, PolygonsAreDrawnAtTheScale) {
    // The faces are numbered in the order they are added: 0 is an ordinary one on bank 7, 1 is on
    // bank 8, 2 is the previous face and 3 the current one.
    const int other = addMapped({{0, 0}, {50, 0}, {50, 50}});
    addMapped({{0, 0}, {1, 1}, {2, 2}}, 8);  // another bank: not drawn
    model.previousTextureWindowFace = addMapped({{10, 10}, {20, 10}, {20, 20}});
    model.textureWindowFace = addMapped({{10.7f, 20}, {255, 20}, {255, 255}, {10.7f, 255}});
    (void)other;

    renderer.calls.clear();
    CfaceUvDrawing(model, window.shownBank).drawFaceUv(2);
    const std::vector<RenderCall> markers = renderer.callsOf(RenderCall::marker);
    ASSERT_EQ(markers.size(), 4u);
    // Scaling comes before the conversion to whole pixels: 10.7 x 2 = 21.4 gives 21, where
    // converting first would give 20 or 22.
    const int expected[4][2] = {{21, 40}, {510, 40}, {510, 510}, {21, 510}};
    const Ccolour colours[4] = {makeColour(248, 0, 0), makeColour(0, 248, 0), makeColour(0, 0, 248),
                                makeColour(248, 248, 0)};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(markers[k].x, expected[k][0]) << k;
        EXPECT_EQ(markers[k].y, expected[k][1]) << k;
        EXPECT_EQ(markers[k].colour, colours[k]) << k;
    }
    const std::vector<RenderCall> lines = renderer.callsOf(RenderCall::line);
    ASSERT_EQ(lines.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(lines[k].colour, makeColour(255, 255, 0));
        EXPECT_EQ(lines[k].vertices[0].screen(), (Cpoint2{expected[k][0], expected[k][1]}));
        EXPECT_EQ(lines[k].vertices[1].screen(),
                  (Cpoint2{expected[(k + 1) % 4][0], expected[(k + 1) % 4][1]}));
    }

    renderer.calls.clear();
    CfaceUvDrawing(model, window.shownBank).drawPreviousFaceUv(2);
    ASSERT_EQ(renderer.callsOf(RenderCall::marker).size(), 3u);
    EXPECT_EQ(renderer.callsOf(RenderCall::marker)[0].colour, makeColour(192, 0, 0));
    EXPECT_EQ(renderer.callsOf(RenderCall::line)[0].colour, makeColour(192, 192, 0));
    // Only on the bank it uses.
    window.shownBank = 8;
    renderer.calls.clear();
    CfaceUvDrawing(model, window.shownBank).drawPreviousFaceUv(2);
    EXPECT_TRUE(renderer.calls.empty());

    // Other faces: grey lines of the window's bank only, no markers.
    window.shownBank = 7;
    renderer.calls.clear();
    CfaceUvDrawing(model, window.shownBank).drawOtherFacesUv(1);
    EXPECT_TRUE(renderer.callsOf(RenderCall::marker).empty());
    const std::vector<RenderCall> grey = renderer.callsOf(RenderCall::line);
    // Only face 0 is left to draw: face 1 is on another bank, and faces 2 and 3 are the previous
    // and current ones. Its three edges give three lines, the second starting at corner 1, (50, 0)
    // at scale 1.
    ASSERT_EQ(grey.size(), 3u);
    EXPECT_EQ(grey[1].colour, makeColour(128, 128, 128));
    EXPECT_EQ(grey[1].vertices[0].screen(), (Cpoint2{50, 0}));
}
