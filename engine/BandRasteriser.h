#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/BandPool.h"
#include "engine/RowCoverage.h"
#include "engine/SoftCommands.h"
#include "engine/SpanFillerTable.h"

class CcommandRecorder;
class CsoftRenderState;

// The software renderer's drawing side: runs the recorded commands over one band of the clip
// rectangle's rows at a time. Every triangle a band meets is set up again from its recorded
// corners and walked over the band's rows alone: every row's span is drawn where nothing was yet
// and where it is nearer than what was (opaque kinds), or at frame end where nothing opaque is
// nearer (translucent and keyed kinds). A pixel's result depends only on the commands, never on
// where the bands are cut.
class CbandRasteriser final : public CbandWork {
public:
    using SpanKind = softraster::SpanKind;
    using DepthPlane = softraster::DepthPlane;

    CbandRasteriser(const CsoftRenderState& state, const CcommandRecorder& recorder);
    ~CbandRasteriser();
    CbandRasteriser(const CbandRasteriser&) = delete;
    CbandRasteriser& operator=(const CbandRasteriser&) = delete;

    // The coverage and scratch rows for a target of that size.
    void resize(int width, int height);
    // The bands are cut anew: every command published so far has been run.
    void startBands();
    // Rows [begin, end) of the clip rectangle that band of `bands` draws: whole groups of rows,
    // as the coverage hands out its stretches by groups.
    int bandRows(int band, int bands, int& end) const;
    // Deferred spans drawn by the frame end, counted over bands [0, bands).
    void clearSpans(int bands);
    int spansDrawn(int bands) const;

    void runBand(int band, int bands, int64_t from, int64_t to) override;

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
    // What only the thread running a band touches: its share of a frame-end count, and how far
    // it has read its list of commands.
    struct alignas(64) BandState {
        int spans;
        int64_t read;
    };

    // The set-up of the triangle (a, b, c) (prepareCorner) with the image and colour of `face`.
    template <SpanKind K>
    bool setup(Triangle& t, const softraster::RecordedTriangle& face, const RasterVertex& a,
               const RasterVertex& b, const RasterVertex& c) const;
    template <SpanKind K>
    void prepareCorner(RasterVertex& out, const softraster::Corner& in) const;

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
    BandView bandView(int band, int r0, int r1) const;
    void runTriangle(const softraster::RecordedTriangle& recorded, const BandView& view, int r0,
                     int r1);
    void runQuad(const softraster::RecordedQuad& recorded, const BandView& view, int r0, int r1);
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
    // Rows [y0, y1) of plain textured triangles whose spans lie within the clip and whose rows
    // lie less than kKeyedRowsExact below the left edge's top; and one of their spans that is not
    // the usual case, covered and, where it shows in part, drawn: whether it shows whole.
    void texturedRows(const Triangle& t, const BandView& view, const LeftEdge& left, int64_t y0,
                      int64_t y1, int64_t leftX, int64_t rightX, int64_t rightStep, uint32_t plane);
    bool texturedRow(const Triangle& t, const BandView& view, const LeftEdge& left, int y,
                     int32_t from, int32_t to, uint32_t plane);
    // The same for translucent textured triangles (lit or not), and one of their spans that shows
    // in part.
    template <SpanKind K>
    void blendRows(const Triangle& t, const BandView& view, const LeftEdge& left, int64_t y0,
                   int64_t y1, int64_t leftX, int64_t rightX, int64_t rightStep);
    template <SpanKind K>
    void blendRow(const Triangle& t, const BandView& view, const LeftEdge& left, int y,
                  int32_t from, int32_t to);
    // The values at row y's start on the left edge, as walkRows has them.
    static Interpolants rowStart(const LeftEdge& left, int y);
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
    // Its fill, with the span's depth-test results (or none for an untextured span that shows
    // whole).
    template <SpanKind K>
    void deferredFill(const Triangle& t, const BandView& view, int y, int64_t left, int32_t from,
                      int32_t to, const Interpolants& atLeft, const uint8_t* mask);
    // Keyed spans of a few rows of one triangle, drawn by one call of the filler.
    static constexpr int kKeyedBatch = 8;
    class SpanBatch;
    template <SpanKind K>
    static spanfill::PerspectiveShared perspectiveShared(const Triangle& t, const BandView& view);
    // The filler that takes a batch of rows of the kind.
    template <SpanKind K>
    static spanfill::FillerTable::Spans batchFiller(const BandView& view);
    template <SpanKind K>
    void keyedBatch(const Triangle& t, const BandView& view, const spanfill::PerspectiveSpan* spans,
                    int count);
    // Rows [y0, y1) of keyed triangles whose spans lie within the clip and whose rows lie less
    // than kKeyedRowsExact below the left edge's top.
    static constexpr int64_t kKeyedRowsExact = int64_t(1) << 24;
    template <SpanKind K>
    void keyedRows(const Triangle& t, const BandView& view, const LeftEdge& left, int64_t y0,
                   int64_t y1, int64_t leftX, int64_t rightX, int64_t rightStep);
    void runFrameEnd(int count, const BandView& view, int r0, int r1);
    void runLine(const softraster::Line& line, int r0, int r1);
    template <SpanKind K>
    static Interpolants advance(const Triangle& t, const Interpolants& at, int64_t pixels);

    const CsoftRenderState& state_;
    const CcommandRecorder& recorder_;
    CrowCoverage coverage_;
    // A row of depth-test results for each band.
    int scratchPitch_ = 0;
    std::unique_ptr<uint8_t[]> scratchMask_;
    std::unique_ptr<uint8_t[]> allShown_;  // one row of ones, read by every band
    int64_t scratchCapacity_ = 0;
    std::unique_ptr<BandState[]> bandState_;
};
