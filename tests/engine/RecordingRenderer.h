/*
 * Stands in for Crenderer in tests and keeps a log in place of a picture. Drawing, clip, load,
 * suspend, resume and free-all requests go through record(), which appends a RenderCall to `calls`
 * in the order they arrive. Fog, dither and filtering setters just store a value for their
 * getters, and the remaining overrides do nothing or return a fixed answer. The log is not cleared
 * by beginFrame or endFrame, so it grows over the life of the object unless a test empties it.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Renderer.h"

// A renderer that draws nothing and records what the pipeline, the face queue and the bank cache
// ask of it.
namespace testing_support {

// One record serves all kinds of call, and fields that a kind does not use keep their defaults. A
// pixel's 16-bit value travels in `flags`.
struct RenderCall {
    enum Kind {
        triangle,
        quad,
        line,
        point,
        marker,
        pixel,
        load,
        suspend,
        resume,
        freeAll,
        clip,
        fill
    };
    Kind kind = triangle;
    uint32_t flags = 0;
    // Copies of the vertices, so a record stays as it was when the pipeline later reuses its pool.
    // The pointers inside them still refer to the original objects.
    std::vector<CrenderVertex> vertices;
    // Stays -1 for calls that have no texture slot. A triangle or quad can also carry -1 when its
    // caller passes it.
    int slot = -1;
    Ccolour colour;
    std::string path;    // load
    int x = 0, y = 0;    // marker, pixel; clip and fill x0, y0
    int x1 = 0, y1 = 0;  // fill
};

class RecordingRenderer : public Crenderer {
public:
    // frontToBack also decides isHardware(), which gives the opposite answer, so the two cannot be
    // set apart.
    explicit RecordingRenderer(int frontToBack = 1, int slots = 32)
        : frontToBack_(frontToBack), slots_(slots) {}

    std::vector<RenderCall> calls;
    int fog = 0;
    // What loadTexture answers. A test can change it at any time, and the load is recorded
    // whatever the value.
    int loadResult = 1;
    Ccolour fogColourValue{10, 20, 30, 40};

    // The recorded calls of one kind.
    std::vector<RenderCall> callsOf(RenderCall::Kind kind) const {
        // The matches are copied in call order, so the result stays valid when more calls are
        // recorded.
        std::vector<RenderCall> out;
        for (const RenderCall& call : calls)
            if (call.kind == kind) out.push_back(call);
        return out;
    }

    uint16_t* clipOrigin() const override { return nullptr; }
    const uint16_t* texturePixels(int) const override { return nullptr; }
    int pitch() const override { return 0; }
    void show() override {}
    void setFogEnable(int on) override { fog = on; }
    int fogEnable() const override { return fog; }
    void setDither(int on) override { dither_ = on; }
    int dither() const override { return dither_; }
    void setTextureFiltering(int on) override { filtering_ = on; }
    int textureFiltering() const override { return filtering_; }
    void setFogColour(Ccolour colour) override { fogColourValue = colour; }
    Ccolour fogColour() const override { return fogColourValue; }
    int drawsFrontToBack() const override { return frontToBack_; }
    void fillRectangle(int x0, int y0, int x1, int y1, Ccolour colour) override {
        // The reference is filled in at once, before another call can be recorded and move the
        // vector's elements.
        RenderCall& call = record(RenderCall::fill, 0, {}, -1, colour);
        call.x = x0;
        call.y = y0;
        call.x1 = x1;
        call.y1 = y1;
    }
    void beginFrame(int) override {}
    void setTarget(uint16_t*) override {}
    void setDevice(Cdd*) override {}
    void init(int, int, int) override {}
    // Keeps the first corner of the clip rectangle and ignores the other one. calls.back() is the
    // record just appended.
    void setClip(int x0, int y0, int, int) override {
        record(RenderCall::clip).x = x0;
        calls.back().y = y0;
    }
    int endFrame() override { return 0; }
    void suspendScene() override { record(RenderCall::suspend); }
    void resumeScene() override { record(RenderCall::resume); }
    void drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                      const CrenderVertex& c, int slot, Ccolour colour) override {
        record(RenderCall::triangle, flags, {a, b, c}, slot, colour);
    }
    void drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                  const CrenderVertex& c, const CrenderVertex& d, int slot,
                  Ccolour colour) override {
        record(RenderCall::quad, flags, {a, b, c, d}, slot, colour);
    }
    void drawLine(uint32_t flags, CrenderVertex a, CrenderVertex b, Ccolour colour) override {
        record(RenderCall::line, flags, {a, b}, -1, colour);
    }
    void setPixelFormat(uint32_t, uint32_t, uint32_t) override {}
    int loadTexture(int slot, std::string_view path) override {
        // The path arrives as a view, so it is copied into a string that outlives the caller's
        // buffer.
        record(RenderCall::load, 0, {}, slot).path = std::string(path);
        return loadResult;
    }
    int textureSlotCount() const override { return slots_; }
    int isHardware() const override { return !frontToBack_; }
    int usesReducedTextures() const override { return 0; }
    void drawPoint(CrenderVertex v, Ccolour colour) override {
        record(RenderCall::point, 0, {v}, -1, colour);
    }
    void drawMarker(int x, int y, Ccolour colour) override {
        RenderCall& call = record(RenderCall::marker, 0, {}, -1, colour);
        call.x = x;
        call.y = y;
    }
    void putPixel(int x, int y, uint16_t pixel) override {
        // The pixel value widens to 32 bits in the flags argument: 0xBEEF is recorded as
        // 0x0000BEEF.
        RenderCall& call = record(RenderCall::pixel, pixel);
        call.x = x;
        call.y = y;
    }
    void freeTexture(int) override {}
    // Freeing all textures leaves a record, while freeing a single slot leaves none.
    void freeAllTextures() override { record(RenderCall::freeAll); }

private:
    // Appends a call and returns it so that the caller can add fields such as x, y or path. The
    // reference points into `calls` and may dangle after the next append, so it must not be kept.
    RenderCall& record(RenderCall::Kind kind, uint32_t flags = 0,
                       std::vector<CrenderVertex> vertices = {}, int slot = -1,
                       Ccolour colour = {}) {
        RenderCall& call = calls.emplace_back();
        call.kind = kind;
        call.flags = flags;
        // The list was taken by value, so moving it here saves a second copy of the vertices.
        call.vertices = std::move(vertices);
        call.slot = slot;
        call.colour = colour;
        return call;
    }

    int frontToBack_;
    int slots_;
    int dither_ = 0;
    int filtering_ = 0;
};

}  // namespace testing_support
