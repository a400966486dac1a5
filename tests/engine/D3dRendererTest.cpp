// The Direct3D-style renderer and the display device's drawing, on the recording hardware 3D
// device: clipping, the render states sent per primitive, the vertex records, lines and textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Cdd.h"
#include "engine/D3dRenderer.h"
#include "foundation/Face.h"
#include "platform/HeadlessUi.h"
#include "platform/RecordingHardware3d.h"
#include "tests/support/TestFiles.h"

namespace {

using platform::Primitive3d;
using platform::TlVertex;

// A screen vertex at (x, y) and view depth z.
CrenderVertex at(int x, int y, float z = 100.0f, Ccolour colour = {0x80, 0x80, 0x80, 0xFF},
                 float u = 0, float v = 0) {
    CrenderVertex r{};
    r.z = z;
    r.reciprocalDepth = 1.0f / z;
    r.setScreen(x, y);
    r.u = u;
    r.v = v;
    r.colour = colour;
    r.fogAlpha = -1;
    return r;
}

// A TGA of w x h pixels, bottom row first, each pixel B, G, R (and A).
testing_support::Bytes tga(int w, int h, int bits, const std::vector<uint8_t>& pixels) {
    testing_support::ByteWriter out;
    out.u8(0).u8(0).u8(2).zeros(5).u16(0).u16(0).u16(uint16_t(w)).u16(uint16_t(h));
    out.u8(uint8_t(bits)).u8(0);
    out.bytes.insert(out.bytes.end(), pixels.begin(), pixels.end());
    return out.bytes;
}

class D3d : public ::testing::Test {
protected:
    static constexpr int kWidth = 64, kHeight = 48;

    D3d() {
        display.SetFormat(nullptr, kWidth, kHeight, 16, 0, 0);
        renderer.init(kWidth, kHeight, display.pitch());
        renderer.setDevice(&display);
        renderer.beginFrame(1);
        backend.calls.clear();
        backend.draws.clear();
    }

    // The log lines since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out = std::move(backend.calls);
        backend.calls.clear();
        return out;
    }
    std::vector<std::string> states() {
        std::vector<std::string> out;
        for (const std::string& call : take())
            if (call.rfind("state ", 0) == 0) out.push_back(call.substr(6));
        return out;
    }
    // Loads a 2 x 2 image into a slot: 32-bit images carry alpha.
    void loadImage(int slot, int bits) {
        const std::string name = "image" + std::to_string(slot) + ".tga";
        std::vector<uint8_t> pixels(size_t(4 * bits / 8), 0x60);
        testing_support::writeFile(folder.file(name), tga(2, 2, bits, pixels));
        ASSERT_EQ(renderer.loadTexture(slot, name), 1);
    }

    testing_support::TempFolder folder;
    platform::ScopedHeadlessUi ui;
    platform::RecordingHardware3d backend;
    Cdd display{backend};
    Cd3dRenderer renderer;
};

}  // namespace

TEST_F(D3d, TrianglesAreClippedToTheClipRectangleAndDrawnAsFans) {
    renderer.setClip(8, 8, 55, 39);
    struct Case {
        const char* what;
        CrenderVertex a, b, c;
        std::vector<std::vector<std::pair<float, float>>> triangles;
    } cases[] = {
        {"inside: unchanged", at(10, 10), at(20, 10), at(10, 20), {{{10, 10}, {20, 10}, {10, 20}}}},
        {"left edge: new corners on x0",
         at(0, 10),
         at(20, 10),
         at(0, 30),
         {{{8, 10}, {20, 10}, {8, 22}}}},
        {"right edge: new corners on x1 + 1",
         at(50, 10),
         at(70, 10),
         at(50, 30),
         {{{50, 10}, {56, 10}, {56, 24}}, {{50, 10}, {56, 24}, {50, 30}}}},
        {"top and bottom",
         at(20, 0),
         at(30, 20),
         at(20, 50),
         {{{24, 8}, {30, 20}, {23, 40}},
          {{24, 8}, {23, 40}, {20, 40}},
          {{24, 8}, {20, 40}, {20, 8}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.draws.clear();
        renderer.drawTriangle(0, c.a, c.b, c.c, -1, makeColour(1, 2, 3));
        ASSERT_EQ(backend.draws.size(), c.triangles.size());
        for (size_t t = 0; t < c.triangles.size(); ++t) {
            const auto& draw = backend.draws[t];
            EXPECT_EQ(draw.type, Primitive3d::triangleList);
            ASSERT_EQ(draw.vertices.size(), 3u);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(draw.vertices[size_t(k)].sx, c.triangles[t][size_t(k)].first) << t << k;
                EXPECT_EQ(draw.vertices[size_t(k)].sy, c.triangles[t][size_t(k)].second) << t << k;
            }
        }
    }
    // A large triangle over three sides: every pass adds corners, n - 2 triangles come out.
    backend.draws.clear();
    renderer.drawTriangle(0, at(-40, 20), at(30, -30), at(100, 60), -1, makeColour(1, 2, 3));
    EXPECT_EQ(backend.draws.size(), 3u);
    for (const auto& draw : backend.draws)
        for (const TlVertex& v : draw.vertices) {
            EXPECT_TRUE(v.sx >= 8 && v.sx <= 56 && v.sy >= 8 && v.sy <= 40) << v.sx << "," << v.sy;
        }
    // Quads that need no clipping go to the device as fans of four.
    backend.draws.clear();
    renderer.drawQuad(0, at(10, 10), at(20, 10), at(20, 20), at(10, 20), -1, makeColour(1, 2, 3));
    ASSERT_EQ(backend.draws.size(), 1u);
    EXPECT_EQ(backend.draws[0].type, Primitive3d::triangleFan);
}

TEST_F(D3d, AClippedCornerIsInterpolatedInReciprocalDepth) {
    loadImage(0, 24);
    renderer.setClip(8, 8, 55, 39);
    backend.draws.clear();
    // a lies outside at depth 100, b inside at depth 50; the left boundary is 60% of the way
    // from b to a on the screen. 1/z there is 0.02 + 0.6 * (0.01 - 0.02) = 0.014; texture u is
    // (0.6 * 0.01 * 256) / 0.014 = 109.71 texels, blue (0.6 * 0.01 * 255) / 0.014 = 109.29 -> 109.
    const CrenderVertex a = at(0, 10, 100.0f, {255, 0x80, 0x80, 255}, 256, 0);
    const CrenderVertex b = at(20, 10, 50.0f, {0, 0x80, 0x80, 255}, 0, 0);
    const CrenderVertex c = at(20, 30, 50.0f, {0, 0x80, 0x80, 255}, 0, 0);
    renderer.drawTriangle(kFaceTextured | kFaceGouraud, a, b, c, 0, makeColour(1, 2, 3));
    // The polygon is (8, 10), b, c, (8, 18): two triangles, the made corner first.
    ASSERT_EQ(backend.draws.size(), 2u);
    const TlVertex& made = backend.draws[0].vertices[0];
    EXPECT_EQ(made.sx, 8.0f);
    EXPECT_EQ(made.sy, 10.0f);
    EXPECT_NEAR(made.rhw, 0.014f, 1e-6f);
    EXPECT_NEAR(made.tu, 109.714f / 256.0f, 1e-5f);
    EXPECT_NEAR(made.sz, 1.0f - 0.014f, 1e-6f);
    // Its colour (109, 128, 128) lights the texel at level 15: 15/16 of it.
    EXPECT_EQ(made.diffuse & 0xFF, 240u);
}

TEST_F(D3d, StatesAreSentOnlyWhenTheyChange) {
    loadImage(0, 24);
    take();
    const CrenderVertex a = at(10, 10), b = at(20, 10), c = at(10, 20);
    const Ccolour colour = makeColour(1, 2, 3);
    renderer.drawTriangle(0, a, b, c, -1, colour);
    EXPECT_EQ(states(), (std::vector<std::string>{"specularEnable 1"}));
    renderer.drawTriangle(0, a, b, c, -1, colour);
    EXPECT_EQ(states(), std::vector<std::string>{});
    renderer.drawTriangle(kFaceTextured | kFaceTransparent, a, b, c, 0, colour);
    const std::string handle = std::to_string(display.textureSlot(0).handle);
    EXPECT_EQ(states(), (std::vector<std::string>{"colourKeyEnable 1", "textureHandle " + handle,
                                                  "textureMag 1", "textureMin 1"}));
    renderer.drawTriangle(kFaceTextured | kFaceGouraud, a, b, c, 0, colour);
    EXPECT_EQ(states(), (std::vector<std::string>{"shadeMode 2", "colourKeyEnable 0",
                                                  "textureMag 2", "textureMin 2"}));
    renderer.drawTriangle(kFaceTranslucent, a, b, c, 0, colour);
    EXPECT_EQ(states(), (std::vector<std::string>{"shadeMode 1", "zWriteEnable 0",
                                                  "alphaBlendEnable 1", "srcBlend 5", "destBlend 6",
                                                  "textureMapBlend 4", "textureHandle 0"}));
    renderer.drawTriangle(kFaceHalvedColours, a, b, c, 0, colour);
    EXPECT_EQ(states(),
              (std::vector<std::string>{"zWriteEnable 1", "alphaBlendEnable 0", "srcBlend 2",
                                        "destBlend 1", "textureMapBlend 2", "specularEnable 0"}));
    // Every scene begins with the default states and forgets what was sent.
    renderer.endFrame();
    renderer.beginFrame(1);
    const std::vector<std::string> defaults = states();
    EXPECT_EQ(defaults.size(), 20u);
    EXPECT_EQ(defaults.front(), "textureHandle 0");
    EXPECT_EQ(defaults.back(), "zFunc 2");
    renderer.drawTriangle(0, a, b, c, -1, colour);
    EXPECT_EQ(states(), (std::vector<std::string>{"specularEnable 1"}));
}

TEST_F(D3d, ShadedVerticesAreLitAsTheSoftwareRendererLightsThem) {
    loadImage(0, 24);
    loadImage(1, 32);
    // Brightness 35700: level 17, one step toward white; halved, level 8.
    const Ccolour vertex{0x40, 0x80, 0xC0, 0x90};
    const Ccolour face{0x10, 0x20, 0x30, 0x50};
    struct Case {
        const char* what;
        uint32_t flags;
        int slot;
        uint32_t diffuse, specular;  // 0xAARRGGBB
    } cases[] = {
        {"shaded textured: 15/16 of the texel and 16 of white", kFaceGouraud | kFaceTextured, 0,
         0x90F0F0F0, 0x64101010},
        {"shaded textured doubled, no specular: the texel at most",
         kFaceGouraud | kFaceTextured | kFaceHalvedColours | kFaceDoubledColour, 0, 0x90FFFFFF,
         0x64000000},
        {"shaded textured halved: half the texel",
         kFaceGouraud | kFaceTextured | kFaceHalvedColours, 0, 0x90808080, 0x64000000},
        // The face colour's 4-bit channels 3, 2, 1 at level 17 (61, 46, 31), as 5-6-5 keeps them.
        {"shaded", kFaceGouraud, -1, 0x90382C18, 0x64000000},
        {"translucent, alpha texture", kFaceTextured | kFaceTranslucent, 1, 0xFFFFFFFF, 0x64000000},
        {"translucent texture", kFaceTextured | kFaceTranslucent, 0, 0x90FFFFFF, 0x64000000},
        {"opaque texture", kFaceTextured, 0, 0xFFFFFFFF, 0x64000000},
        // Flat colours as 5-6-5 keeps them, so that the dithering leaves them be.
        {"face colour", 0, -1, 0x50302010, 0x64000000},
        {"textured from an empty slot: face colour", kFaceTextured, 5, 0x50302010, 0x64000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend.draws.clear();
        CrenderVertex v = at(10, 10, 100.0f, vertex, 64, 128);
        v.fogAlpha = 100;
        renderer.drawTriangle(c.flags, v, at(20, 10), at(10, 20), c.slot, face);
        ASSERT_EQ(backend.draws.size(), 1u);
        const TlVertex& out = backend.draws[0].vertices[0];
        EXPECT_EQ(out.diffuse, c.diffuse) << std::hex << out.diffuse;
        EXPECT_EQ(out.specular, c.specular) << std::hex << out.specular;
        const bool textured = (c.flags & kFaceTextured) && c.slot >= 0 && c.slot < 2;
        EXPECT_EQ(out.tu, textured ? 0.25f : 0.0f);
        EXPECT_EQ(out.tv, textured ? 0.5f : 0.0f);
    }
    // Fog not computed (-1) reaches the device as no fog.
    backend.draws.clear();
    renderer.drawTriangle(0, at(10, 10), at(20, 10), at(10, 20), -1, face);
    EXPECT_EQ(backend.draws[0].vertices[0].specular >> 24, 255u);
    EXPECT_EQ(backend.draws[0].vertices[0].sz, 1.0f - 0.01f);
    EXPECT_EQ(backend.draws[0].vertices[0].rhw, 0.01f);
}

TEST_F(D3d, CornerAlphaBelow255MakesTheQuadTranslucent) {
    take();
    Ccolour solid{0x80, 0x80, 0x80, 255};
    renderer.drawQuad(kFaceCornerAlpha, at(10, 10, 100, solid), at(20, 10, 100, solid),
                      at(20, 20, 100, solid), at(10, 20, 100, solid), -1, makeColour(1, 2, 3));
    for (const std::string& s : states()) EXPECT_NE(s, "alphaBlendEnable 1");
    Ccolour almost = solid;
    almost.a = 254;
    renderer.drawQuad(kFaceCornerAlpha, at(10, 10, 100, solid), at(20, 10, 100, solid),
                      at(20, 20, 100, almost), at(10, 20, 100, solid), -1, makeColour(1, 2, 3));
    const std::vector<std::string> sent = states();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "alphaBlendEnable 1"), sent.end());
}

TEST_F(D3d, LinesAreClippedAndDrawnOpaque) {
    renderer.setClip(8, 8, 55, 39);  // extents 47 x 31; line ends are relative to (8, 8)
    struct Case {
        CrenderVertex a, b;
        bool drawn;
        float x0, y0, x1, y1;  // target pixels
    } cases[] = {
        {at(5, 5), at(20, 10), true, 13, 13, 28, 18},
        {at(-10, 5), at(20, 5), true, 8, 13, 28, 13},
        {at(-10, 0), at(10, 20), true, 8, 18, 18, 28},
        {at(10, 40), at(30, 50), false, 0, 0, 0, 0},
        {at(-20, -1), at(-1, 30), false, 0, 0, 0, 0},
        {at(20, 20), at(20, 20), true, 28, 28, 28, 28},
    };
    for (const Case& c : cases) {
        backend.draws.clear();
        renderer.drawLine(0, c.a, c.b, makeColour(0x10, 0x20, 0x30));
        ASSERT_EQ(backend.draws.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        const auto& v = backend.draws[0].vertices;
        EXPECT_EQ(backend.draws[0].type, Primitive3d::lineList);
        EXPECT_EQ(v[0].sx, c.x0);
        EXPECT_EQ(v[0].sy, c.y0);
        // The far end goes on by 0.6 of a pixel along the longer axis, so that the hardware
        // takes the last pixel too (a line of no length goes right).
        const float dx = c.x1 - c.x0, dy = c.y1 - c.y0;
        const float longer = std::max(std::fabs(dx), std::fabs(dy));
        EXPECT_FLOAT_EQ(v[1].sx, c.x1 + (longer > 0 ? 0.6f * dx / longer : 0.6f));
        EXPECT_FLOAT_EQ(v[1].sy, c.y1 + (longer > 0 ? 0.6f * dy / longer : 0.0f));
        EXPECT_EQ(v[0].diffuse, 0xFF102030u);
    }
    // An empty clip rectangle draws nothing at all.
    renderer.setClip(30, 30, 20, 40);
    backend.draws.clear();
    renderer.drawLine(0, at(1, 1), at(5, 5), makeColour(1, 2, 3));
    renderer.drawTriangle(0, at(10, 10), at(20, 10), at(10, 20), -1, makeColour(1, 2, 3));
    EXPECT_TRUE(backend.draws.empty());
}

TEST_F(D3d, ALineAfterATranslucentQuadIsOpaqueAndTheNextQuadSendsItsStatesAgain) {
    loadImage(1, 32);
    display.setFogEnable(1);
    renderer.beginFrame(1);
    take();
    const uint32_t translucent = kFaceTextured | kFaceTranslucent;
    auto quad = [&] {
        renderer.drawQuad(translucent, at(10, 10), at(20, 10), at(20, 20), at(10, 20), 1,
                          makeColour(1, 2, 3));
    };
    quad();
    take();
    renderer.drawLine(0, at(1, 1), at(30, 5), makeColour(0x10, 0x20, 0x30));
    EXPECT_EQ(states(), (std::vector<std::string>{"textureHandle 0", "zWriteEnable 1",
                                                  "alphaBlendEnable 0", "srcBlend 2", "destBlend 1",
                                                  "textureMapBlend 2", "fogEnable 0", "zFunc 4"}));
    EXPECT_EQ(backend.draws.back().vertices[0].diffuse >> 24, 255u);
    quad();
    const std::string handle = std::to_string(display.textureSlot(1).handle);
    EXPECT_EQ(states(), (std::vector<std::string>{"fogEnable 1", "zFunc 2", "zWriteEnable 0",
                                                  "alphaBlendEnable 1", "srcBlend 5", "destBlend 6",
                                                  "textureMapBlend 4", "textureHandle " + handle}));
}

TEST_F(D3d, MarkersArePlainLinesInFrontAndPixelsSinglePoints) {
    renderer.drawMarker(20, 20, makeColour(1, 2, 3));
    ASSERT_EQ(backend.draws.size(), 4u);
    EXPECT_EQ(backend.draws[0].vertices[0].sx, 18.0f);
    EXPECT_EQ(backend.draws[0].vertices[0].sy, 18.0f);
    EXPECT_EQ(backend.draws[0].vertices[0].sz, 0.0f);

    // A pixel lies over what came before and writes no depth, so that what follows covers it;
    // its colour keeps the pixel's bits exactly.
    renderer.setClip(10, 10, 40, 30);
    backend.draws.clear();
    take();
    struct Case {
        int x, y;
        bool drawn;
    } cases[] = {{0, 0, true}, {30, 20, true}, {-1, 0, false}, {31, 0, false}, {0, 21, false}};
    for (const Case& c : cases) renderer.putPixel(c.x, c.y, 0xF81F);
    ASSERT_EQ(backend.draws.size(), 2u);
    for (const auto& draw : backend.draws) {
        EXPECT_EQ(draw.type, Primitive3d::pointList);
        EXPECT_EQ(draw.vertices.size(), 1u);
        EXPECT_EQ(draw.vertices[0].sz, 0.0f);
        EXPECT_EQ(draw.vertices[0].diffuse, 0xFFF800F8u);
    }
    EXPECT_EQ(backend.draws[0].vertices[0].sx, 10.0f);
    EXPECT_EQ(backend.draws[1].vertices[0].sx, 40.0f);
    EXPECT_EQ(backend.draws[1].vertices[0].sy, 30.0f);
    EXPECT_EQ(states(), std::vector<std::string>{"zWriteEnable 0"});
    renderer.drawTriangle(0, at(10, 10), at(20, 10), at(10, 20), -1, makeColour(1, 2, 3));
    EXPECT_EQ(states(),
              (std::vector<std::string>{"zWriteEnable 1", "zFunc 2", "specularEnable 1"}));
}

TEST_F(D3d, TexturesFromTgaFiles) {
    // Missing: the slot's name is emptied.
    EXPECT_EQ(renderer.loadTexture(0, "missing.tga"), 0);
    EXPECT_TRUE(display.textureSlot(0).file.empty());
    // A file that opens but holds no image is no texture either.
    testing_support::writeText(folder.file("junk.tga"), "not an image");
    EXPECT_EQ(renderer.loadTexture(0, "junk.tga"), 0);
    EXPECT_EQ(display.textureSlot(0).handle, 0u);
    // Outside the slots.
    EXPECT_EQ(renderer.loadTexture(64, "junk.tga"), 0);
    EXPECT_EQ(renderer.loadTexture(-1, "junk.tga"), 0);

    // 24 bits: rows turned top first, black to 0, every other pixel with its lowest bit set.
    testing_support::writeFile(folder.file("rgb.tga"),
                               tga(2, 2, 24,
                                   {0, 0, 0, 0xFF, 0xFF, 0xFF,  // bottom row
                                    0x00, 0x00, 0xF8, 0x00, 0xFC, 0x00}));
    take();
    EXPECT_EQ(renderer.loadTexture(3, "rgb.tga"), 1);
    EXPECT_EQ(take().back(), "createTexture 2x2 f800/7e0/1f/0 -> " +
                                 std::to_string(display.textureSlot(3).handle));
    EXPECT_EQ(backend.lastTexture, (std::vector<uint16_t>{0xF801, 0x07E1, 0x0000, 0xFFFF}));
    EXPECT_EQ(display.textureSlot(3).alpha, 0);
    EXPECT_EQ(display.textureSlot(3).file, "rgb.tga");

    // 32 bits: the alpha format; black with alpha stays visible.
    testing_support::writeFile(folder.file("rgba.tga"),
                               tga(2, 2, 32,
                                   {0, 0, 0, 0, 0, 0, 0, 0xFF,  // bottom row
                                    0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(renderer.loadTexture(4, "rgba.tga"), 1);
    EXPECT_EQ(take().back(), "createTexture 2x2 f00/f0/f/f000 -> " +
                                 std::to_string(display.textureSlot(4).handle));
    EXPECT_EQ(backend.lastTexture, (std::vector<uint16_t>{0x8FFF, 0xFF01, 0x0000, 0xF001}));
    EXPECT_EQ(display.textureSlot(4).alpha, 1);

    // A new set-up loads the bound files again.
    display.SetFormat(nullptr, 32, 32, 16, 0, 0);
    EXPECT_NE(display.textureSlot(4).handle, 0u);
    EXPECT_NE(display.textureSlot(3).handle, 0u);
    EXPECT_EQ(renderer.textureSlotCount(), 64);
}

TEST_F(D3d, FillAndReadBack) {
    // A fill on the 3D path is a clear of the device's target; reading the back buffer brings
    // the picture into memory.
    renderer.fillRectangle(2, 3, 6, 5, makeColour(0xFF, 0, 0));
    EXPECT_EQ(backend.callsStartingWith("clear 2 3 6 5").size(), 1u);
    const uint16_t* pixels = display.Lock();
    display.unlock();
    const int stride = display.pitch() / 2;
    EXPECT_EQ(pixels[3 * stride + 2], 0xF800);
    EXPECT_EQ(pixels[4 * stride + 5], 0xF800);
    EXPECT_EQ(pixels[5 * stride + 5], 0x0000);
    EXPECT_EQ(backend.callsStartingWith("readBack").size(), 1u);
    // Nothing drawn since: no second read.
    display.Lock();
    display.unlock();
    EXPECT_EQ(backend.callsStartingWith("readBack").size(), 1u);
}

TEST_F(D3d, WhatTheDeviceDrawsIsReadBackBeforeTheBufferIsRead) {
    const struct Case {
        const char* name;
        void (*draw)(Cdd&);
    } cases[] = {
        {"triangle", [](Cdd& d) { d.drawTriangle(0, at(1, 1), at(9, 1), at(1, 9), -1, {}); }},
        {"quad", [](Cdd& d) { d.drawQuad(0, at(1, 1), at(9, 1), at(9, 9), at(1, 9), -1, {}); }},
        {"wireframe",
         [](Cdd& d) { d.drawTriangle(kFaceWireframe, at(1, 1), at(9, 1), at(1, 9), -1, {}); }},
        {"line", [](Cdd& d) { d.drawLine(0, at(1, 1), at(9, 9), {}); }},
        {"pixel", [](Cdd& d) { d.putPixel(4, 4, 0xFFFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.Lock();
        display.unlock();
        backend.calls.clear();
        c.draw(display);
        display.Lock();
        display.unlock();
        EXPECT_EQ(backend.callsStartingWith("readBack").size(), 1u);
    }
    // Without a 3D device nothing is drawn, so nothing is read back.
    display.SetFormat(kWidth, kHeight);
    backend.calls.clear();
    for (const Case& c : cases) c.draw(display);
    display.Lock();
    display.unlock();
    EXPECT_TRUE(backend.calls.empty());
}

TEST_F(D3d, ATextureTheDeviceRefusesTwiceEndsTheProgram) {
    struct Exited {
        int code;
    };
    struct ExitGuard {
        ExitGuard() {
            Cdd::setExitFunction([](int code) { throw Exited{code}; });
        }
        ~ExitGuard() { Cdd::setExitFunction(nullptr); }
    } guard;
    loadImage(0, 24);
    backend.textureLimit = backend.liveTextures;
    take();
    int code = -1;
    try {
        loadImage(1, 24);
    } catch (const Exited& e) {
        code = e.code;
    }
    EXPECT_EQ(code, Cdd::kFailureExitCode);
    EXPECT_EQ(backend.callsStartingWith("createTexture 2x2").size(), 2u);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes.back().text,
              "DirectDraw error\n(Err 0x8876017c) DirectDraw does not have enough display memory "
              "to perform the operation.\n");
    // Every texture and the device were released before the box.
    EXPECT_EQ(backend.liveTextures, 0);
    EXPECT_EQ(backend.liveDevices, 0);
}
