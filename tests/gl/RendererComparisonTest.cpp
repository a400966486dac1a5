// One small scene drawn by the software renderer into memory and by the Direct3D-style renderer
// through OpenGL: the two pictures agree within a small tolerance on every channel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Cdd.h"
#include "engine/D3dRenderer.h"
#include "engine/SoftRenderer.h"
#include "platform/HeadlessUi.h"
#include "platform/qt/GlHardware3d.h"
#include "tests/gl/GlTest.h"
#include "tests/gl/PictureComparison.h"
#include "tests/support/TestFiles.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr Ccolour kBackground{0x20, 0x40, 0x60, 64};

// A 256 x 256 image of four cells: orange, sky blue, black (keyed out), olive; channels in
// multiples of 16, which the software renderer's texels hold exactly.
testing_support::Bytes checkerImage() {
    testing_support::ByteWriter out;
    out.u8(0).u8(0).u8(2).zeros(5).u16(0).u16(0).u16(256).u16(256).u8(24).u8(0);
    for (int row = 255; row >= 0; --row)  // the file's first row is the bottom one
        for (int column = 0; column < 256; ++column) {
            const int cell = (row >= 128 ? 2 : 0) + (column >= 128 ? 1 : 0);
            static const uint8_t kBgr[4][3] = {
                {0x40, 0x80, 0xF0}, {0xF0, 0xC0, 0x40}, {0, 0, 0}, {0x20, 0xA0, 0xA0}};
            out.u8(kBgr[cell][0]).u8(kBgr[cell][1]).u8(kBgr[cell][2]);
        }
    return out.bytes;
}

CrenderVertex corner(int x, int y, float z, float u, float v, Ccolour colour, int fog = -1) {
    CrenderVertex r{};
    r.z = z;
    r.x = float(x) * z;
    r.y = float(y) * z;
    r.reciprocalDepth = 1.0f / z;
    r.setScreen(x, y);
    r.u = u;
    r.v = v;
    r.colour = colour;
    r.fogAlpha = fog;
    return r;
}

// The scene, clockwise squares of 16 pixels: a flat square, a Gouraud-lit textured one, a plain
// textured one; a colour-keyed one, a fogged one, and a translucent keyed textured one in front
// of a flat one; a line between the rows.
void drawScene(Crenderer& r) {
    auto square = [&](uint32_t flags, int x, int y, float z, Ccolour left, Ccolour right,
                      Ccolour face, int fog = -1) {
        r.drawQuad(flags, corner(x, y, z, 0, 0, left, fog),
                   corner(x + 16, y, z, 256, 0, right, fog),
                   corner(x + 16, y + 16, z, 256, 256, right, fog),
                   corner(x, y + 16, z, 0, 256, left, fog), 0, face);
    };
    const Ccolour neutral{0x80, 0x80, 0x80, 0xFF}, dark{0x40, 0x40, 0x40, 0xFF};
    const Ccolour half{0x80, 0x80, 0x80, 0x80};
    const Ccolour blue{0xE0, 0x90, 0x30, 64}, red{0x20, 0x30, 0xD0, 64};
    square(0, 4, 4, 100, neutral, neutral, blue);
    square(kFaceTextured | kFaceGouraud, 24, 4, 100, dark, neutral, blue);
    square(kFaceTextured, 44, 4, 100, neutral, neutral, blue);
    square(kFaceTextured | kFaceTransparent, 4, 26, 100, neutral, neutral, blue);
    square(kFaceTextured | kFaceGouraud, 24, 26, 100, neutral, neutral, blue, 128);
    square(0, 44, 26, 100, neutral, neutral, red);
    square(kFaceTextured | kFaceTranslucent | kFaceTransparent, 38, 30, 50, half, half, blue);
    r.drawLine(0, corner(4, 23, 1, 0, 0, neutral), corner(60, 23, 1, 0, 0, neutral),
               makeColour(0xFF, 0xFF, 0x00));
    // A slanting line, a marker and a row of single pixels over everything.
    r.drawLine(0, corner(2, 1, 1, 0, 0, neutral), corner(61, 44, 1, 0, 0, neutral),
               makeColour(0x00, 0xFF, 0xFF));
    r.drawMarker(30, 44, makeColour(0xFF, 0x00, 0xFF));
    for (int x = 1; x < kWidth; x += 3) r.putPixel(x, 2, 0xF79E);
}

// Where the scene's textures show: inside the textured squares.
bool isTextured(int x, int y) {
    const struct { int x, y; } squares[] = {{24, 4}, {44, 4}, {4, 26}, {24, 26}, {38, 30}};
    for (const auto& s : squares)
        if (x >= s.x && x < s.x + 16 && y >= s.y && y < s.y + 16) return true;
    return false;
}

struct Rgb {
    int r, g, b;
};
Rgb rgb(uint16_t p) {
    return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3};
}

std::vector<uint16_t> picture(Cdd& device) {
    const uint16_t* pixels = device.Lock();
    device.unlock();
    std::vector<uint16_t> out;
    for (int y = 0; y < kHeight; ++y)
        out.insert(out.end(), pixels + y * device.pitch() / 2,
                   pixels + y * device.pitch() / 2 + kWidth);
    return out;
}

// The picture as a PPM file in the folder $TARVEL_SAVE_PICTURES, for a look when the two
// disagree.
void save(const std::vector<uint16_t>& image, const char* name) {
    const char* folder = std::getenv("TARVEL_SAVE_PICTURES");
    if (!folder) return;
    std::FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6 %d %d 255\n", kWidth, kHeight);
    for (uint16_t p : image) {
        const Rgb c = rgb(p);
        const unsigned char bytes[3] = {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b};
        std::fwrite(bytes, 1, 3, f);
    }
    std::fclose(f);
}

template <class Renderer>
std::vector<uint16_t> drawWith(Cdd& device) {
    Renderer renderer;
    renderer.init(kWidth, kHeight, device.pitch());
    renderer.setDevice(&device);
    renderer.setPixelFormat(device.redMask(), device.greenMask(), device.blueMask());
    EXPECT_EQ(renderer.loadTexture(0, "checker.tga"), 1);
    renderer.setClip(0, 0, kWidth - 1, kHeight - 1);
    renderer.setFogEnable(1);
    renderer.fillRectangle(0, 0, kWidth, kHeight, kBackground);
    renderer.beginFrame(1);
    drawScene(renderer);
    renderer.endFrame();
    return picture(device);
}

}  // namespace

TEST(RendererComparison, BothRenderersDrawTheSceneAlike) {
    testing_support::TempFolder folder;
    platform::ScopedHeadlessUi ui;
    testing_support::writeFile(folder.file("checker.tga"), checkerImage());

    Cdd memory;
    memory.SetFormat(kWidth, kHeight);
    const std::vector<uint16_t> soft = drawWith<CsoftRenderer>(memory);

    platform::GlHardware3d opengl(true);
    Cdd device(opengl);
    device.SetFormat(nullptr, kWidth, kHeight, 16, 0, 0);
    SKIP_WITHOUT_OPENGL(device.has3d());
    const std::vector<uint16_t> hard = drawWith<Cd3dRenderer>(device);
    save(soft, "soft.ppm");
    save(hard, "hard.ppm");

    // Sample points inside every part of the scene, away from edges and texture cell borders.
    struct Point {
        const char* what;
        int x, y;
    } points[] = {
        {"flat", 12, 12},
        {"lit orange", 27, 7},
        {"lit sky", 37, 7},
        {"lit olive", 37, 17},
        {"orange", 47, 7},
        {"sky", 57, 7},
        {"olive", 57, 17},
        {"keyed sky", 13, 29},
        {"fogged orange", 27, 29},
        {"fogged olive", 37, 39},
        {"red behind", 58, 28},
        {"translucent over red", 48, 33},
        {"translucent alone", 51, 44},
        {"line", 30, 23},
        {"background", 2, 45},
    };
    constexpr int kTolerance = 24;
    for (const Point& p : points) {
        const Rgb a = rgb(soft[p.y * kWidth + p.x]), b = rgb(hard[p.y * kWidth + p.x]);
        EXPECT_LE(std::abs(a.r - b.r), kTolerance) << p.what;
        EXPECT_LE(std::abs(a.g - b.g), kTolerance) << p.what;
        EXPECT_LE(std::abs(a.b - b.b), kTolerance) << p.what;
    }
    // The keyed texels show the background exactly.
    const uint16_t background = uint16_t(memory.packColour(kBackground));
    for (auto [x, y] : {std::pair{6, 38}, std::pair{10, 36}, std::pair{8, 40}}) {
        EXPECT_EQ(soft[y * kWidth + x], background);
        EXPECT_EQ(hard[y * kWidth + x], background);
    }
    // Wherever no texture shows, the pictures agree within the one step that the hardware's
    // dithering may add, edges, lines, markers and single pixels included; where one does,
    // closely on the mean (texel edges and filtering differ).
    picture_comparison::Picture a(kWidth, kHeight), b(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            a.at(x, y) = soft[y * kWidth + x];
            b.at(x, y) = hard[y * kWidth + x];
        }
    const auto plain =
        picture_comparison::agreement(a, b, [](int x, int y) { return !isTextured(x, y); });
    EXPECT_EQ(plain.beyondOneStep, 0) << "mean " << plain.meanSteps;
    const auto textured = picture_comparison::agreement(a, b, isTextured);
    EXPECT_LE(textured.meanSteps, 4.0);
    for (int x = 1; x < kWidth; x += 3) EXPECT_EQ(hard[2 * kWidth + x], 0xF79E) << x;
    for (uint16_t overlay : {uint16_t(memory.packColour(makeColour(0, 255, 255))),
                             uint16_t(memory.packColour(makeColour(255, 0, 255)))}) {
        const auto found = picture_comparison::foundAlike(a, b, overlay);
        EXPECT_GT(found.pixels, 4);
        EXPECT_EQ(found.share, 1.0) << std::hex << overlay;
    }
}
