// A whole frame through the pipeline, the face queue and the software renderer into memory.
#include <gtest/gtest.h>

#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "engine/SoftRenderer.h"
#include "foundation/Mesh.h"

#include <vector>

namespace {

// A square facing the eye, its corners clockwise on the screen.
void addSquare(Cmesh& mesh, float halfSide, float depth, uint16_t bank, Ccolour colour) {
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const uint16_t first = uint16_t(mesh.vertexCount);
    for (const auto& c : corners) {
        Cvertex& v = mesh.vertices[mesh.vertexCount++];
        v.x = c[0] * halfSide;
        v.y = c[1] * halfSide;
        v.z = depth;
    }
    Cface& face = mesh.faces[mesh.faceCount++];
    face = Cface::makeQuad(kFaceGouraud, colour, first, first + 1, first + 2, first + 3);
    face.texture = bank;
}

}  // namespace

class SceneImage : public ::testing::Test {
protected:
    static constexpr int kWidth = 64, kHeight = 48;

    SceneImage() {
        device.SetFormat(kWidth, kHeight);
        renderer.init(kWidth, kHeight, device.pitch());
        renderer.setDevice(&device);
        renderer.setPixelFormat(device.redMask(), device.greenMask(), device.blueMask());
        pipeline.setRenderer(&renderer);
        pipeline.setFocal(64.0f, 64.0f);
        pipeline.setNearPlane(8.0f);
        pipeline.setScreenSize(kWidth, kHeight);
    }

    // One frame of the mesh seen from the origin along +z, as a view draws it.
    std::vector<uint16_t> draw(const Cmesh& mesh) {
        pipeline.setViewport(0, 0, kWidth - 1, kHeight - 1);
        pipeline.fillRect(0, 0, kWidth, kHeight, makeColour(0, 0, 0));
        pipeline.beginFrame(1);
        Cmatrix34 view;
        view.setIdentity();
        pipeline.queueMesh(mesh, view, nullptr);
        pipeline.faceQueue().flush();
        pipeline.endFrame();
        const uint16_t* pixels = device.Lock();
        device.unlock();
        std::vector<uint16_t> image;
        for (int y = 0; y < kHeight; ++y)
            image.insert(image.end(), pixels + y * device.pitch() / 2,
                         pixels + y * device.pitch() / 2 + kWidth);
        return image;
    }

    Cdd device;
    CsoftRenderer renderer;
    Cpipeline3d pipeline;
};

// The software renderer keeps the first colour a pixel gets, so the near face must be drawn
// first although its bank comes later.
TEST_F(SceneImage, ANearFaceHidesAFarOneWhateverTheirBanks) {
    Cmesh farOnly, nearOnly, both;
    for (Cmesh* mesh : {&farOnly, &nearOnly, &both}) mesh->allocate(8, 2);
    const Ccolour red = makeColour(255, 0, 0), green = makeColour(0, 255, 0);
    addSquare(farOnly, 150, 200, 0, red);    // fills the view
    addSquare(nearOnly, 25, 100, 5, green);  // 16 pixels each side of the centre
    addSquare(both, 150, 200, 0, red);
    addSquare(both, 25, 100, 5, green);

    const std::vector<uint16_t> farImage = draw(farOnly);
    const std::vector<uint16_t> nearImage = draw(nearOnly);
    const std::vector<uint16_t> image = draw(both);
    auto at = [](const std::vector<uint16_t>& im, int x, int y) { return im[y * kWidth + x]; };
    ASSERT_NE(at(farImage, 32, 24), at(nearImage, 32, 24));
    ASSERT_EQ(at(nearImage, 2, 2), 0);
    int nearPixels = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inNear = x >= 17 && x <= 47 && y >= 9 && y <= 39;
            const bool outsideNear = x < 15 || x > 49 || y < 7 || y > 41;
            if (inNear) {
                EXPECT_EQ(at(image, x, y), at(nearImage, x, y)) << x << ", " << y;
            } else if (outsideNear) {
                EXPECT_EQ(at(image, x, y), at(farImage, x, y)) << x << ", " << y;
            }
            nearPixels += at(image, x, y) == at(nearImage, 32, 24);
        }
    EXPECT_GE(nearPixels, 31 * 31);
}
