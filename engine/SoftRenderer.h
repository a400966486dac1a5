#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/BandPool.h"
#include "engine/Renderer.h"
#include "engine/RowCoverage.h"
#include "engine/SpanFillerTable.h"
#include "foundation/PixelMask.h"
#include "foundation/SwTexture.h"

// The software renderer: writes 16-bit pixels straight into the display device's back buffer.
//
// Visibility is exact: every pixel keeps the depth (1/z) of what was drawn there, and an opaque
// face is drawn only where it is nearer. Faces still arrive nearest first, and every row of the
// clip rectangle knows which pixels were drawn: an opaque span where none was is filled without
// a test and only notes its depth plane (the depths are not even cleared at frame start); only
// pixels already drawn are compared. Spans that do not hide what lies behind them (translucent
// faces, colour-keyed textures) are drawn when the frame ends, over everything opaque nearer than
// nothing in front of them, in the order their faces came.
//
// Drawing calls only record commands. The commands are run over horizontal bands of the clip
// rectangle by a pool of worker threads while more are recorded; endFrame waits until every band
// has run them all. A band runs the commands in order and every pixel's result depends only on
// the commands, never on where the bands are cut, so any number of threads draws the same bytes.
//
// Every table is sized by init from the target; nothing is allocated while a frame is drawn.
class CsoftRenderer : public Crenderer, private CbandWork {
public:
    static constexpr int kTextureSlots = 32;
    static constexpr int kShadeColours = 4096;
    static constexpr int kShadeLevels = 32;
    // Translucent and colour-keyed triangles wait for the frame end; past this many in one frame
    // the surplus is not drawn.
    static constexpr int kDeferredTriangles = 32768;
    static constexpr int kMaxTargetSide = 8192;

    // threads: 0 for one a core.
    explicit CsoftRenderer(int threads = 0);
    ~CsoftRenderer() override;

    uint16_t* clipOrigin() const override { return clipOrigin_; }
    const uint16_t* texturePixels(int slot) const override;
    int pitch() const override { return pitch_; }
    void show() override;
    void setFogEnable(int on) override { fogEnable_ = on; }
    int fogEnable() const override { return fogEnable_; }
    void setDither(int) override {}
    int dither() const override { return 0; }
    void setTextureFiltering(int) override {}
    int textureFiltering() const override { return 0; }
    void setFogColour(Ccolour) override {}
    Ccolour fogColour() const override { return Ccolour{0, 0, 0, 64}; }
    int drawsFrontToBack() const override { return 1; }
    void fillRectangle(int x0, int y0, int x1, int y1, Ccolour colour) override;
    void beginFrame(int clearDepth) override;
    void setTarget(uint16_t* pixels) override;
    void setDevice(Cdd* device) override { device_ = device; }
    void init(int width, int height, int pitchBytes) override;
    void setClip(int x0, int y0, int x1, int y1) override;
    int endFrame() override;
    void suspendScene() override {}
    void resumeScene() override {}
    void drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                      const CrenderVertex& c, int slot, Ccolour colour) override;
    void drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                  const CrenderVertex& c, const CrenderVertex& d, int slot,
                  Ccolour colour) override;
    void drawLine(uint32_t flags, CrenderVertex a, CrenderVertex b, Ccolour colour) override;
    void setPixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) override;
    int loadTexture(int slot, std::string_view path) override;
    int textureSlotCount() const override { return kTextureSlots; }
    int isHardware() const override { return 0; }
    int usesReducedTextures() const override { return 0; }
    void drawPoint(CrenderVertex v, Ccolour colour) override;
    void drawMarker(int x, int y, Ccolour colour) override;
    void putPixel(int x, int y, uint16_t pixel) override;
    // Images stay in their slots until loaded again or the renderer goes.
    void freeTexture(int) override {}
    void freeAllTextures() override {}

    // A line whose colour runs from one end's vertex colour to the other's.
    virtual void drawGouraudLine(const CrenderVertex& a, const CrenderVertex& b);
    // A one-colour line between two points relative to the clip rectangle.
    virtual void drawFlatLine(uint32_t flags, Cpoint2 p, Cpoint2 q, Ccolour colour);

    // Restarts the worker threads: n threads in all (0: one a core, of which a frame uses those
    // that the machine has free and its size keeps busy). The pixels do not change.
    void setThreadCount(int n);
    int threadCount() const { return pool_->threadCount(); }
    // Waits until every command recorded so far has been drawn.
    void finish();
    // The span fillers of an instruction set, or of the widest one that runs below it where it
    // does not run (the default: the widest that runs). Every set draws the same pixels: tests and
    // benchmarks compare them.
    void setInstructionSet(spanfill::InstructionSet set);
    spanfill::InstructionSet instructionSet() const { return instructionSet_; }

    // The colour as a target pixel (flat lines, untextured unshaded faces).
    uint16_t packColour(Ccolour colour) const;
    const uint16_t* shadeTable() const { return shade_.get(); }
    uint16_t blendMask() const { return blendMask_; }
    int clipWidth() const { return clipWidth_; }
    int clipHeight() const { return clipHeight_; }

    // The ten ways of filling a triangle, chosen by its flags.
    enum class SpanKind : uint8_t {
        flat,
        flatBlend,
        gouraud,
        gouraudBlend,
        textured,
        texturedKey,
        texturedBlend,
        texturedLit,
        texturedLitKey,
        texturedLitBlend,
    };

    // The depth that a triangle's pixel (x, y) of the clip rectangle gets: 1/z on the plane of its
    // three corners, row first then column, in floats: base(y) = c + dy * y, then base + dx * x.
    // Larger is nearer. Tests work out the visible face of a pixel from it.
    struct DepthPlane {
        float dx, dy, c;
        float rowBase(int y) const { return c + dy * float(y); }
        float at(int x, int y) const { return rowBase(y) + dx * float(x); }
    };
    // The plane through three screen vertices, positions relative to the clip rectangle; a flat
    // plane at the first corner's depth where they make none.
    static DepthPlane depthPlane(const CrenderVertex& a, const CrenderVertex& b,
                                 const CrenderVertex& c);

private:
    template <SpanKind>
    struct Traits;

    // A triangle corner relative to the clip rectangle, in 64 bits so that far-off corners
    // cannot overflow the edge arithmetic.
    struct RasterVertex {
        int64_t x, y;
        float u256, v256;  // texels * 256
        float uz, vz, wz;  // u256 / z, v256 / z, 1 / z
        int32_t shade;     // brightness
    };
    // What a span carries from its start: brightness and affine 8.8 texture coordinates in
    // wrapping words, and the perspective quotients.
    struct Interpolants {
        uint32_t shade;
        uint32_t u, v;
        float uz, vz, wz;
    };
    // One edge of a triangle: its upper row and x (24.8) and its step a row.
    struct Edge {
        int64_t row, x, step;
        int64_t at(int64_t y) const { return x + step * (y - row); }
    };
    // An edge that carries the interpolants: their values at its upper row and their steps.
    struct LeftEdge {
        Edge edge;
        Interpolants at, rowStep;
    };
    // Everything a band needs to walk one triangle.
    struct Triangle {
        // The image its kind reads, in one of two forms: 12-bit texels (lit kinds) or the same at
        // the plain level as target pixels (the other textured kinds).
        const uint16_t* texels;
        const uint16_t* pixels;
        uint32_t colourValue;
        int64_t top, middle, bottom;  // rows of A, the bend and the lowest corner
        LeftEdge left[2];             // above and below the bend
        Edge right[2];
        Interpolants perPixel;
        float uz16, vz16, wz16;
        DepthPlane depth;
        spanfill::GouraudStep shadeStep;  // Gouraud: perPixel.shade, ready for its runs
    };
    // A triangle as it is recorded: its corners as the caller gave them, reduced to what its kind
    // reads. Its set-up is a pure function of these bytes, so every band the triangle reaches
    // works it out again and finds the same values; the recording thread writes 96 bytes instead
    // of the set-up's 250, and the set-up is spread over the threads.
    struct Corner {
        int32_t x, y;   // the target's pixels, not yet relative to the clip rectangle
        float u, v;     // texels
        float wz;       // 1 / z
        int32_t shade;  // brightness
    };
    struct RecordedTriangle {
        Corner corners[3];
        const uint16_t* image;  // texels (lit kinds) or target pixels (the other textured kinds)
        uint32_t colourValue;
        SpanKind kind;
    };
    // An opaque quad as one command: the triangles (A, B, C) and (A, C, D), set up and drawn in
    // that order, as two triangle commands would be. Meshes come mostly as quads: half the
    // commands to record and to read, and four corners written instead of six.
    struct RecordedQuad {
        RecordedTriangle first;
        Corner fourth;
    };
    // Rows [top, bottom) of the clip rectangle that a command may touch.
    struct RowSpan {
        int32_t top, bottom;
    };
    struct Line {
        // Flat: both ends, already clipped, and the pixel. Gouraud: the start, the steps and
        // the colour channels.
        int32_t px, py, qx, qy, dx, dy, rowStep;
        uint16_t pixel;
        bool gouraud;
        uint16_t colour[3], step[3];
        int greenShift, redShift;
    };
    enum class CommandType : uint8_t { triangle, quad, line, pixel, reset, frameEnd };
    struct Command {
        union {
            RecordedTriangle triangle;
            RecordedQuad quad;
            Line line;
            struct {
                int32_t x, y;
                uint16_t value;
            } pixel;
            int32_t deferredCount;  // frameEnd: the deferred triangles to draw
        };
        CommandType type;
    };
    // What only the thread running a band touches: its share of a frame-end count, and how far
    // it has read its list of commands.
    struct alignas(64) BandState {
        int spans;
        int64_t read;
    };

    void runBand(int band, int64_t from, int64_t to) override;
    int bandRows(int band, int& end) const;

    // Recording.
    Command& nextCommand();
    // Hands the commands recorded so far to the bands.
    void publish();
    // Lists for as many bands as the pool can have.
    void makeLists();
    // Asks for the cache lines of a record written a little later, for writing: the bands read
    // them last, and fetching them one at a time as they are written keeps the recording thread
    // waiting.
    void claimAhead(const void* record, size_t bytes) const;
    void submit(int32_t top, int32_t bottom);
    void setBandsForClip();
    // The threads the next frame uses.
    void chooseFrameThreads();
    void recordReset();
    // The set-up of the triangle (a, b, c) (prepareCorner) with the image and colour of `face`.
    template <SpanKind K>
    bool setup(Triangle& t, const RecordedTriangle& face, const RasterVertex& a,
               const RasterVertex& b, const RasterVertex& c) const;
    // The rows a triangle covers; false when its set-up would draw nothing.
    bool coveredRows(SpanKind kind, const CrenderVertex* const* corners, RowSpan& rows) const;
    // The same for a flat triangle whose corners' heights run from top to lowest.
    bool flatRows(int64_t top, int64_t lowest, RowSpan& rows) const;
    // The rows of both halves of an opaque quad together; false when either would draw nothing.
    bool quadRows(SpanKind kind, const CrenderVertex* const* first,
                  const CrenderVertex* const* second, RowSpan& rows) const;
    // What a face's flags, slot and colour make of it: its kind, the image it reads (null for the
    // untextured kinds) and its colour value.
    struct Face {
        SpanKind kind;
        const uint16_t* image;
        uint32_t colourValue;
    };
    // Kept for the last face asked (forgotten when an image or the pixel format changes).
    const Face& faceOf(uint32_t flags, int slot, Ccolour colour);
    // Records a triangle of the given face.
    void rasterise(uint32_t flags, const CrenderVertex* const* corners, const Face& face);
    void rasteriseQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                       const CrenderVertex& c, const CrenderVertex& d, int slot, Ccolour colour);
    // The fill kind of a face, and the image it reads (null for the untextured kinds).
    SpanKind kindOf(uint32_t flags, int slot, const uint16_t*& image) const;
    // Writes a face's image, colour and kind where it is recorded.
    void recordFace(RecordedTriangle& t, const Face& face);
    // Writes a corner field by field where it is recorded.
    static void recordCorner(Corner& out, uint32_t flags, const CrenderVertex& in);
    template <SpanKind K>
    void prepareCorner(RasterVertex& out, const Corner& in) const;
    void recordLine(const Line& line, int top, int bottom);

    // Running, within rows [r0, r1) of the clip rectangle.
    // What a band's row walk keeps at hand: the target, the coverage and its scratch rows.
    struct BandView {
        CrowCoverage::Cursor coverage;
        uint16_t* origin;
        ptrdiff_t pitch;
        int32_t width;
        const uint16_t* shade;
        const uint16_t* channels;  // the shade table by channel (spanfill::kChannelLevels)
        uint32_t blendMask;
        uint8_t* mask;            // depth-test results of a span
        const uint8_t* allShown;  // the same for a span that shows whole
        int* spans;               // deferred spans drawn
        const spanfill::FillerTable* fillers;
        // The opaque face walkRows walks: its plane in the band's table (CrowCoverage::addPlane).
        uint32_t plane;
        uint16_t* row(int y) const { return origin + ptrdiff_t(y) * pitch; }
    };
    // How many rows ahead a walk asks for the pixels of its spans: the rows lie a pitch apart,
    // further than the processor's own prefetching looks.
    static constexpr int kAhead = 3;
    BandView bandView(int band) const;
    void runTriangle(const RecordedTriangle& recorded, const BandView& view, int r0, int r1);
    void runQuad(const RecordedQuad& recorded, const BandView& view, int r0, int r1);
    // Asks for what row y's span between the edges left and right (24.8) will touch.
    template <SpanKind K>
    static void prefetchRow(const BandView& view, int64_t y, int64_t left, int64_t right);
    template <SpanKind K>
    void walk(const Triangle& t, const BandView& band, int r0, int r1);
    // Rows [y0, y1) of one part of the triangle, from the edges' positions at y0 (24.8), its
    // spans clamped to the clip.
    template <SpanKind K>
    void walkRows(const Triangle& t, const BandView& view, const LeftEdge& left, int64_t y0,
                  int64_t y1, int64_t leftX, int64_t rightX, int64_t rightStep);
    // Rows [y0, y1) of flat and Gouraud triangles whose spans lie within the clip.
    static constexpr int kNarrow = CrowCoverage::RowWalk::kNarrow;
    template <SpanKind K, bool Narrow>
    void plainRows(const Triangle& t, const BandView& view, const LeftEdge& left, int64_t y0,
                   int64_t y1, int64_t leftX, int64_t rightX, int64_t rightStep, uint32_t plane);
    // Rows [y0, y1) of lit affine triangles whose spans lie within the clip, and one of their spans
    // that is not the usual case.
    void litRows(const Triangle& t, const BandView& view, const LeftEdge& left, int64_t y0,
                 int64_t y1, int64_t leftX, int64_t rightX, int64_t rightStep, uint32_t plane);
    void litRow(const Triangle& t, const BandView& view, int y, int32_t from, int32_t to,
                const Interpolants& at, uint32_t plane);
    // One of their spans that is not the usual case, through opaqueRow.
    template <SpanKind K>
    void plainRow(const Triangle& t, const BandView& view, int y, int32_t from, int32_t to,
                  uint32_t shade, uint32_t plane);
    template <SpanKind K>
    // plane: the face's in the band's table (CrowCoverage::addPlane).
    void opaqueRow(const Triangle& t, const BandView& view, int y, int64_t left, int32_t from,
                   int32_t to, const Interpolants& atLeft, uint32_t plane);
    template <SpanKind K, bool Masked>
    void opaqueFill(const Triangle& t, const BandView& view, int y, int64_t spanLeft, int32_t start,
                    int32_t end, const Interpolants& atLeft);
    template <SpanKind K>
    void deferredRow(const Triangle& t, const BandView& view, int y, int64_t left, int32_t from,
                     int32_t to, const Interpolants& atLeft);
    // Keyed spans of a few rows of one triangle, drawn by one call of the filler.
    static constexpr int kKeyedBatch = 8;
    template <SpanKind K>
    static spanfill::KeyedShared keyedShared(const Triangle& t, const BandView& view);
    template <SpanKind K>
    void keyedBatch(const Triangle& t, const BandView& view, const spanfill::KeyedSpan* spans,
                    int count);
    // Rows [y0, y1) of keyed triangles whose spans lie within the clip and whose rows lie less
    // than kKeyedRowsExact below the left edge's top.
    static constexpr int64_t kKeyedRowsExact = int64_t(1) << 24;
    template <SpanKind K>
    void keyedRows(const Triangle& t, const BandView& view, const LeftEdge& left, int64_t y0,
                   int64_t y1, int64_t leftX, int64_t rightX, int64_t rightStep);
    void runFrameEnd(int count, const BandView& view, int r0, int r1);
    void runLine(const Line& line, int r0, int r1);
    template <SpanKind K>
    static Interpolants advance(const Triangle& t, const Interpolants& at, int64_t pixels);

    uint16_t* rowPixels(int y) const { return clipOrigin_ + ptrdiff_t(y) * pitch_; }
    void updateClipOrigin();
    // The slot's image at the plain level, as target pixels.
    void shadeTexture(int slot);

    Cdd* device_ = nullptr;
    uint16_t* target_ = nullptr;
    uint16_t* clipOrigin_ = nullptr;
    int clipX0_ = 0, clipY0_ = 0;
    int clipWidth_ = 0, clipHeight_ = 0;
    int maxX_ = -1, maxY_ = -1;
    int targetWidth_ = 0, targetHeight_ = 0;
    int pitch_ = 0;  // pixels
    int fogEnable_ = 0;
    spanfill::InstructionSet instructionSet_ = spanfill::widest();
    const spanfill::FillerTable* fillers_ = &spanfill::fillersFor(instructionSet_);
    // The coverage lists and depths belong to the clip rectangle: from beginFrame until the clip
    // rectangle or the target changes.
    bool coverageValid_ = false;

    ChannelMask red_, green_, blue_;
    uint16_t blendMask_ = 0;
    std::unique_ptr<uint16_t[]> shade_;
    // The shade table split by channel, which the wide fillers read (spanfill::kChannelLevels).
    std::unique_ptr<uint16_t[]> channels_;

    CswTexture textures_[kTextureSlots];
    // Each slot's image at the plain level as target pixels (65536 of them), beside its texels.
    std::unique_ptr<uint16_t[]> shaded_[kTextureSlots];
    // Images replaced while deferred triangles that read them wait: kept until the frame ends.
    struct Retired {
        std::unique_ptr<Ctga> image;
        std::unique_ptr<uint16_t[]> shaded;
    };
    std::vector<Retired> retired_;

    CrowCoverage coverage_;
    // A row of depth-test results for each band.
    int scratchPitch_ = 0;
    std::unique_ptr<uint8_t[]> scratchMask_;
    std::unique_ptr<uint8_t[]> allShown_;  // one row of ones, read by every band
    int64_t scratchCapacity_ = 0;

    // Commands wait in a ring until every band has run them.
    static constexpr int kRingSize = 4096;
    static_assert((kRingSize & (kRingSize - 1)) == 0, "ring positions wrap as 32-bit numbers");
    // Published in batches: each one sends every band through it and hands bands between
    // threads; batches of 32 cost more than early drawing saved.
    static constexpr int kPublishEvery = 256;
    std::unique_ptr<Command[]> ring_;
    // Each band's list of the commands that reach its rows (their numbers, as 32 bits that wrap),
    // filled as they are recorded, so that a band reads its own commands only: reading every
    // command's rows cost each band a cache miss for every eight commands.
    std::unique_ptr<uint32_t[]> lists_;                      // kRingSize for each band
    int listBands_ = 0;                                      // bands lists_ holds
    std::unique_ptr<std::atomic<int64_t>[]> listPublished_;  // each list's published length
    std::unique_ptr<uint8_t[]> bandOfGroup_;                 // the band of each group of rows
    std::unique_ptr<RecordedTriangle[]> deferred_;
    std::unique_ptr<RowSpan[]> deferredRows_;
    std::unique_ptr<BandState[]> bandState_;
    std::unique_ptr<CbandPool> pool_;
    bool adaptiveThreads_ = false;  // the pool has one thread a core; frames use the free ones

    // What the recording thread changes at every command, on a cache line of its own: the bands
    // read the members above all the time, and sharing a line with them made every command wait
    // for it to come back from their cores.
    alignas(64) int64_t recorded_ = 0;
    int64_t knownDone_ = 0;  // commands every band had run when last asked
    int deferredCount_ = 0;
    static constexpr uint32_t kNoFace = ~0u;  // no face has every flag
    uint32_t lastFlags_ = kNoFace;
    int lastSlot_ = 0;
    uint32_t lastRgb_ = 0;
    Face lastFace_{};
    std::unique_ptr<int64_t[]> listEnd_;  // each list's length
    alignas(64) char endOfRecording_[1] = {};
    bool claims_ = false;  // the processor can fetch lines for writing
};
