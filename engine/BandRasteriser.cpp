// The bands' side of the software renderer: each band sets up the triangles that reach its rows
// from their recorded corners and walks them over those rows alone.
#include "engine/BandRasteriser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/CommandRecorder.h"
#include "engine/FloatToInt.h"
#include "engine/SoftRenderState.h"
#include "engine/SpanFillers.h"
#include "engine/TriangleOutline.h"

using namespace softraster;

template <CbandRasteriser::SpanKind K>
struct CbandRasteriser::Traits {
    static constexpr bool defers = K == SpanKind::flatBlend || K == SpanKind::gouraudBlend ||
                                   K == SpanKind::texturedKey || K == SpanKind::texturedBlend ||
                                   K == SpanKind::texturedLitKey || K == SpanKind::texturedLitBlend;
    // Flat triangles skip the winding test: the other winding gives empty spans.
    static constexpr bool testsArea = K != SpanKind::flat && K != SpanKind::flatBlend;
    static constexpr bool shades = K == SpanKind::gouraud || K == SpanKind::gouraudBlend ||
                                   K == SpanKind::texturedLit || K == SpanKind::texturedLitKey ||
                                   K == SpanKind::texturedLitBlend;
    static constexpr bool affine = K == SpanKind::texturedLit;
    // Kinds whose spans read the pixels (or depths) they write: the rows ahead are asked for.
    static constexpr bool reads = defers && K != SpanKind::flatBlend;
    static constexpr bool perspective =
        K == SpanKind::textured || K == SpanKind::texturedKey || K == SpanKind::texturedBlend ||
        K == SpanKind::texturedLitKey || K == SpanKind::texturedLitBlend;
};

namespace {

// Where the lit affine filler's dither starts on each row: four phases down the rows, so that
// rows of one level do not all step up at the same columns.
constexpr uint32_t kDitherSeed[4] = {0, 1024, 512, 1536};

// Calls f.template operator()<K>() for the kind K given at run time.
template <class F>
auto withKind(CbandRasteriser::SpanKind kind, F&& f) {
    using K = CbandRasteriser::SpanKind;
    switch (kind) {
        case K::flatBlend:
            return f.template operator()<K::flatBlend>();
        case K::gouraud:
            return f.template operator()<K::gouraud>();
        case K::gouraudBlend:
            return f.template operator()<K::gouraudBlend>();
        case K::textured:
            return f.template operator()<K::textured>();
        case K::texturedKey:
            return f.template operator()<K::texturedKey>();
        case K::texturedBlend:
            return f.template operator()<K::texturedBlend>();
        case K::texturedLit:
            return f.template operator()<K::texturedLit>();
        case K::texturedLitKey:
            return f.template operator()<K::texturedLitKey>();
        case K::texturedLitBlend:
            return f.template operator()<K::texturedLitBlend>();
        default:
            return f.template operator()<K::flat>();
    }
}

}  // namespace

CbandRasteriser::CbandRasteriser(const CsoftRenderState& state, const CcommandRecorder& recorder)
    : state_(state), recorder_(recorder), bandState_(new BandState[CbandPool::kMaxBands]) {}

CbandRasteriser::~CbandRasteriser() = default;

void CbandRasteriser::resize(int width, int height) {
    coverage_.init(width, height);
    // A band's scratch rows, one pixel longer than the widest span.
    scratchPitch_ = width + 16;
    const int64_t scratch = int64_t(CbandPool::kMaxBands) * scratchPitch_;
    if (scratch > scratchCapacity_) {
        scratchMask_.reset(new uint8_t[size_t(scratch)]);
        allShown_.reset(new uint8_t[size_t(scratchPitch_)]);
        std::fill_n(allShown_.get(), scratchPitch_, uint8_t(1));
        scratchCapacity_ = scratch;
    }
}

void CbandRasteriser::startBands() {
    for (int b = 0; b < CbandPool::kMaxBands; ++b) bandState_[b].read = 0;
    // Rows may still log spans on planes in the old bands' tables (bands cut anew within a
    // frame): no band adds planes until the next reset.
    coverage_.closePlaneTables();
}

int CbandRasteriser::bandRows(int band, int bands, int& end) const {
    const int64_t rows = std::min(state_.clipHeight(), state_.targetHeight());
    const int64_t groups = (rows + CrowCoverage::kGroupRows - 1) / CrowCoverage::kGroupRows;
    end = int(std::min(groups * (band + 1) / bands * CrowCoverage::kGroupRows, rows));
    return int(std::min(groups * band / bands * CrowCoverage::kGroupRows, rows));
}

void CbandRasteriser::clearSpans(int bands) {
    for (int b = 0; b < bands; ++b) bandState_[b].spans = 0;
}

int CbandRasteriser::spansDrawn(int bands) const {
    int drawn = 0;
    for (int b = 0; b < bands; ++b) drawn += bandState_[b].spans;
    return drawn;
}

void CbandRasteriser::runBand(int band, int bands, int64_t, int64_t to) {
    int r1;
    const int r0 = bandRows(band, bands, r1);
    const BandView view = bandView(band, r0, r1);
    BandState& state = bandState_[band];
    const uint32_t* list = recorder_.list(band);
    const int64_t listed = recorder_.listPublished(band);
    // The list may already hold commands published after `to`: they wait for the next run.
    int64_t at = state.read;
    for (; at < listed; ++at) {
        const uint32_t number = list[at % CcommandRecorder::kRingSize];
        if (int32_t(number - uint32_t(to)) >= 0) break;
        const Command& command = recorder_.command(number);
        switch (command.type) {
            case CommandType::triangle:
                runTriangle(command.triangle, view, r0, r1);
                break;
            case CommandType::quad:
                runQuad(command.quad, view, r0, r1);
                break;
            case CommandType::line:
                runLine(command.line, r0, r1);
                break;
            case CommandType::pixel:
                state_.rowPixels(command.pixel.y)[command.pixel.x] = command.pixel.value;
                break;
            case CommandType::reset:
                coverage_.reset(r0, r1, state_.clipWidth());
                break;
            case CommandType::frameEnd:
                runFrameEnd(command.deferredCount, view, r0, r1);
                break;
        }
    }
    state.read = at;
}

// Only what the kind's set-up reads: the flat and Gouraud kinds leave the texture's fields be.
template <CbandRasteriser::SpanKind K>
void CbandRasteriser::prepareCorner(RasterVertex& out, const Corner& in) const {
    using T = Traits<K>;
    out.x = int64_t(in.x) - state_.clipX0();
    out.y = int64_t(in.y) - state_.clipY0();
    out.wz = in.wz;
    if constexpr (T::affine || T::perspective) {
        out.u256 = in.u * 256.0f;
        out.v256 = in.v * 256.0f;
        out.uz = out.u256 * out.wz;
        out.vz = out.v256 * out.wz;
    }
    if constexpr (T::shades) out.shade = in.shade;
}

template <CbandRasteriser::SpanKind K>
[[gnu::always_inline]] inline bool CbandRasteriser::setup(Triangle& t, const RecordedTriangle& face,
                                                          const RasterVertex& a,
                                                          const RasterVertex& b,
                                                          const RasterVertex& c) const {
    using T = Traits<K>;
    Outline<RasterVertex> o;
    if (!outline(a, b, c, T::testsArea, state_.maxY(), o)) return false;
    const RasterVertex &A = *o.A, &B = *o.B, &C = *o.C;
    const float area = o.area;
    // One image a kind: the lit kinds read it as texels, the others as target pixels.
    t.texels = t.pixels = face.image;
    t.colourValue = face.colourValue;
    auto gradient = [&](float atA, float atB, float atC) {
        return (float(B.y - C.y) * (atA - atC) - float(A.y - C.y) * (atB - atC)) / area;
    };
    t.perPixel = Interpolants();
    if constexpr (T::shades) {
        int64_t numerator =
            (B.y - C.y) * int64_t(A.shade - C.shade) - (A.y - C.y) * int64_t(B.shade - C.shade);
        t.perPixel.shade = uint32_t(truncToInt(float(numerator) / area));
        if constexpr (K == SpanKind::gouraud) t.shadeStep = spanfill::GouraudStep(t.perPixel.shade);
    }
    if constexpr (T::affine) {
        t.perPixel.u = uint32_t(roundToInt(gradient(A.u256, B.u256, C.u256)));
        t.perPixel.v = uint32_t(roundToInt(gradient(A.v256, B.v256, C.v256)));
    }
    if constexpr (T::perspective) {
        t.perPixel.uz = gradient(A.uz, B.uz, C.uz);
        t.perPixel.vz = gradient(A.vz, B.vz, C.vz);
        t.perPixel.wz = gradient(A.wz, B.wz, C.wz);
        t.uz16 = t.perPixel.uz * 16.0f;
        t.vz16 = t.perPixel.vz * 16.0f;
        t.wz16 = t.perPixel.wz * 16.0f;
    }
    // In the corners' own order, as depthPlane takes them; when the first is the highest, that
    // is the outline's order and its area the same float.
    planeThrough(a, b, c, T::testsArea && o.A == &a ? area : areaOf(a, b, c), t.depth);

    // The edges too are written where they stay, and worked out again rather than copied: a
    // copy reads whole what was just written in pieces.
    auto edge = [](Edge& e, const RasterVertex& upper, const RasterVertex& lower) {
        const int64_t rows = lower.y - upper.y;
        e.row = upper.y;
        e.x = upper.x * 256;
        e.step = rows > 0 ? (lower.x - upper.x) * 256 / rows : 0;
    };
    auto leftEdge = [&](LeftEdge& e, const RasterVertex& upper, const RasterVertex& lower) {
        edge(e.edge, upper, lower);
        // Both at once: one wide store for every 16 bytes instead of one for each eight.
        static_assert(offsetof(LeftEdge, rowStep) == offsetof(LeftEdge, at) + sizeof(Interpolants));
        std::memset(&e.at, 0, 2 * sizeof(Interpolants));
        const int64_t rows = lower.y - upper.y;
        if constexpr (T::shades) {
            e.at.shade = uint32_t(upper.shade);
            if (rows > 0) e.rowStep.shade = uint32_t(int64_t(lower.shade - upper.shade) / rows);
        }
        if constexpr (T::affine) {
            e.at.u = uint32_t(roundToInt(upper.u256));
            e.at.v = uint32_t(roundToInt(upper.v256));
            if (rows > 0) {
                e.rowStep.u = uint32_t(roundToInt((lower.u256 - upper.u256) / float(rows)));
                e.rowStep.v = uint32_t(roundToInt((lower.v256 - upper.v256) / float(rows)));
            }
        }
        if constexpr (T::perspective) {
            e.at.uz = upper.uz;
            e.at.vz = upper.vz;
            e.at.wz = upper.wz;
            if (rows > 0) {
                e.rowStep.uz = (lower.uz - upper.uz) / float(rows);
                e.rowStep.vz = (lower.vz - upper.vz) / float(rows);
                e.rowStep.wz = (lower.wz - upper.wz) / float(rows);
            }
        }
    };
    leftEdge(t.left[0], A, C);
    edge(t.right[0], A, B);
    if (o.longLeft) {
        t.middle = B.y;
        leftEdge(t.left[1], A, C);
        edge(t.right[1], B, C);
    } else {
        t.middle = C.y;
        leftEdge(t.left[1], C, B);
        edge(t.right[1], A, B);
    }
    t.top = std::max<int64_t>(A.y, 0);
    t.bottom = std::min<int64_t>(o.lowest->y, state_.clipHeight());
    return t.top < t.bottom;
}

template <CbandRasteriser::SpanKind K>
CbandRasteriser::Interpolants CbandRasteriser::advance(const Triangle& t, const Interpolants& at,
                                                       int64_t pixels) {
    using T = Traits<K>;
    Interpolants out = at;
    const uint32_t n = uint32_t(pixels);  // wrapping, as the values are used
    if constexpr (T::shades) out.shade += t.perPixel.shade * n;
    if constexpr (T::affine) {
        out.u += t.perPixel.u * n;
        out.v += t.perPixel.v * n;
    }
    if constexpr (T::perspective) {
        out.uz += t.perPixel.uz * float(pixels);
        out.vz += t.perPixel.vz * float(pixels);
        out.wz += t.perPixel.wz * float(pixels);
    }
    return out;
}

CbandRasteriser::BandView CbandRasteriser::bandView(int band, int r0, int r1) const {
    BandView view;
    view.coverage = coverage_.cursor(r0, r1);
    view.plane = CrowCoverage::kNoPlane;
    view.origin = state_.clipOrigin();
    view.pitch = state_.pitch();
    view.width = state_.clipWidth();
    view.shade = state_.shadeTable();
    view.channels = state_.channels();
    view.blendMask = state_.blendMask();
    view.mask = scratchMask_.get() + ptrdiff_t(band) * scratchPitch_;
    view.allShown = allShown_.get();
    view.spans = &bandState_[band].spans;
    view.fillers = state_.fillers();
    return view;
}

void CbandRasteriser::runTriangle(const RecordedTriangle& recorded, const BandView& view, int r0,
                                  int r1) {
    withKind(recorded.kind, [&]<SpanKind K>() {
        RasterVertex p[3];
        for (int k = 0; k < 3; ++k) prepareCorner<K>(p[k], recorded.corners[k]);
        Triangle t;
        if (setup<K>(t, recorded, p[0], p[1], p[2])) walk<K>(t, view, r0, r1);
    });
}

void CbandRasteriser::runQuad(const RecordedQuad& recorded, const BandView& view, int r0, int r1) {
    withKind(recorded.first.kind, [&]<SpanKind K>() {
        // Only opaque kinds are recorded as quads; the deferred kinds keep one set-up and walk
        // each, inlined where their triangles run.
        if constexpr (!Traits<K>::defers) {
            // The two triangles share two corners, made ready once.
            RasterVertex p[4];
            for (int k = 0; k < 3; ++k) prepareCorner<K>(p[k], recorded.first.corners[k]);
            prepareCorner<K>(p[3], recorded.fourth);
            Triangle t;
            if (setup<K>(t, recorded.first, p[0], p[1], p[2])) walk<K>(t, view, r0, r1);
            if (setup<K>(t, recorded.first, p[0], p[2], p[3])) walk<K>(t, view, r0, r1);
        }
    });
}

// Always inlined: a call whose only effect is a prefetch is taken for one without any and dropped.
template <CbandRasteriser::SpanKind K>
[[gnu::always_inline]] inline void CbandRasteriser::prefetchRow(const BandView& view, int64_t y,
                                                                int64_t left, int64_t right) {
    // Where the row's span will read or write: its pixels, and the depths keyed spans take.
    const int64_t from = std::max<int64_t>(left >> 8, 0);
    const int64_t to = std::min<int64_t>(right >> 8, view.width);
    if (from >= to) return;
    const uint16_t* row = view.row(int(y));
    __builtin_prefetch(row + from);
    __builtin_prefetch(row + to - 1);
    if constexpr (K == SpanKind::texturedKey || K == SpanKind::texturedLitKey)
        view.coverage.prefetchDepths(int(y), int32_t(from), int32_t(to));
}

template <CbandRasteriser::SpanKind K>
void CbandRasteriser::walk(const Triangle& t, const BandView& band, int r0, int r1) {
    using T = Traits<K>;
    const int64_t first = std::max<int64_t>(t.top, r0);
    const int64_t last = std::min<int64_t>(t.bottom, r1);
    // Opaque spans drawn where nothing was are logged with the face's plane.
    uint32_t plane = CrowCoverage::kNoPlane;
    if constexpr (!T::defers)
        if (first < last) plane = band.coverage.addPlane(t.depth.c, t.depth.dy, t.depth.dx);
    // Above the bend, then below it.
    for (int part = 0; part < 2; ++part) {
        const int64_t y0 = std::max(first, part == 0 ? first : t.middle);
        const int64_t y1 = std::min(last, part == 0 ? t.middle : last);
        if (y0 >= y1) continue;
        const LeftEdge& left = t.left[part];
        const Edge& right = t.right[part];
        // Integer values are stepped row by row, which gives what the row itself would; the
        // floats are worked out for each row from the edge's top, so that a band that starts
        // mid-triangle finds the same values.
        int64_t leftX = left.edge.at(y0), rightX = right.at(y0);
        const int64_t leftStep = left.edge.step, rightStep = right.step;
        if constexpr (T::reads) {
            for (int64_t k = 0; k < kAhead && y0 + k < y1; ++k)
                prefetchRow<K>(band, y0 + k, leftX + k * leftStep, rightX + k * rightStep);
        }
        // Flat and Gouraud spans cost so little that clamping them to the clip shows; as the edges
        // move in straight lines, the spans lie within the clip when those of the first and last
        // rows do, as in most triangles, and then go through a loop of their own; so do lit affine
        // ones for the wide filler, which leaves the walk's cost showing, and keyed ones, whose
        // rows the filler takes a batch at a time. The other kinds would lose more by a second
        // copy of the loop.
        const int64_t lastLeft = leftX + leftStep * (y1 - 1 - y0);
        const int64_t lastRight = rightX + rightStep * (y1 - 1 - y0);
        const bool within =
            std::min(leftX, lastLeft) >= 0 && (std::max(rightX, lastRight) >> 8) <= band.width;
        if constexpr (K == SpanKind::flat || K == SpanKind::gouraud) {
            if (within && plane != CrowCoverage::kNoPlane) {
                // A span is at most a pixel longer than its edges lie apart, which changes in a
                // straight line down the rows too.
                if (std::max(rightX - leftX, lastRight - lastLeft) <= kNarrow * 256)
                    plainRows<K, true>(t, band, left, y0, y1, leftX, rightX, rightStep, plane);
                else
                    plainRows<K, false>(t, band, left, y0, y1, leftX, rightX, rightStep, plane);
                continue;
            }
        } else if constexpr (K == SpanKind::texturedLit) {
            if (within && plane != CrowCoverage::kNoPlane) {
                litRows(t, band, left, y0, y1, leftX, rightX, rightStep, plane);
                continue;
            }
        } else if constexpr (K == SpanKind::textured) {
            if (within && plane != CrowCoverage::kNoPlane &&
                y1 - left.edge.row <= kKeyedRowsExact) {
                texturedRows(t, band, left, y0, y1, leftX, rightX, rightStep, plane);
                continue;
            }
        } else if constexpr (K == SpanKind::texturedBlend || K == SpanKind::texturedLitBlend) {
            if (within && y1 - left.edge.row <= kKeyedRowsExact) {
                blendRows<K>(t, band, left, y0, y1, leftX, rightX, rightStep);
                continue;
            }
        } else if constexpr (K == SpanKind::texturedKey || K == SpanKind::texturedLitKey) {
            if (within && y1 - left.edge.row <= kKeyedRowsExact) {
                keyedRows<K>(t, band, left, y0, y1, leftX, rightX, rightStep);
                continue;
            }
        }
        // A copy the compiler can keep in registers, as nothing else points at it; made here, as
        // the rows above take the band's own.
        BandView view = band;
        view.plane = plane;
        walkRows<K>(t, view, left, y0, y1, leftX, rightX, rightStep);
    }
}

// Always inlined, as is opaqueRow: as calls, the compiler kept fewer of the loop's values in
// registers and the flat and Gouraud spans cost more.
template <CbandRasteriser::SpanKind K>
[[gnu::always_inline]] inline void CbandRasteriser::walkRows(const Triangle& t,
                                                             const BandView& view,
                                                             const LeftEdge& left, int64_t y0,
                                                             int64_t y1, int64_t leftX,
                                                             int64_t rightX, int64_t rightStep) {
    using T = Traits<K>;
    // Keyed rows go to the filler a few at a time (keyedBatch), their depth rows made here.
    constexpr bool keyed = K == SpanKind::texturedKey || K == SpanKind::texturedLitKey;
    struct NoBatch {};
    [[maybe_unused]] std::conditional_t<keyed, std::array<spanfill::PerspectiveSpan, kKeyedBatch>,
                                        NoBatch>
        batch;
    [[maybe_unused]] int batched = 0;
    const int64_t leftStep = left.edge.step;
    const uint32_t n0 = uint32_t(y0 - left.edge.row);
    uint32_t shade = left.at.shade + left.rowStep.shade * n0;
    uint32_t u = left.at.u + left.rowStep.u * n0, v = left.at.v + left.rowStep.v * n0;
    for (int64_t y = y0; y < y1; ++y) {
        Interpolants at = left.at;
        if constexpr (T::shades) at.shade = shade;
        if constexpr (T::affine) {
            at.u = u;
            at.v = v;
        }
        if constexpr (T::perspective) {
            const float rows = float(y - left.edge.row);
            at.uz = left.at.uz + left.rowStep.uz * rows;
            at.vz = left.at.vz + left.rowStep.vz * rows;
            at.wz = left.at.wz + left.rowStep.wz * rows;
        }
        const int64_t l = leftX >> 8, r = rightX >> 8;
        if (T::reads && y + kAhead < y1)
            prefetchRow<K>(view, y + kAhead, leftX + kAhead * leftStep,
                           rightX + kAhead * rightStep);
        leftX += leftStep;
        rightX += rightStep;
        shade += left.rowStep.shade;
        u += left.rowStep.u;
        v += left.rowStep.v;
        // Nothing when the other winding makes the span empty, or outside the clip.
        const int64_t clippedLeft = std::max<int64_t>(l, 0);
        const int64_t clippedRight = std::min<int64_t>(r, view.width);
        if (clippedLeft >= clippedRight) continue;
        const int32_t from = int32_t(clippedLeft), to = int32_t(clippedRight);
        if constexpr (keyed) {
            // Keyed texels take their pixels' depths, so their rows go over to depths pixel by
            // pixel.
            ++*view.spans;
            const Interpolants at0 = advance<K>(t, at, from - l);
            batch[size_t(batched++)] = {
                view.row(int(y)), view.coverage.depths(int(y)), at0.uz, at0.vz,
                at0.wz,           t.depth.rowBase(int(y)),      from,   to,
                at0.shade};
            if (batched == kKeyedBatch) {
                keyedBatch<K>(t, view, batch.data(), batched);
                batched = 0;
            }
        } else if constexpr (T::defers) {
            deferredRow<K>(t, view, int(y), l, from, to, at);
        } else {
            opaqueRow<K>(t, view, int(y), l, from, to, at, view.plane);
        }
    }
    if constexpr (keyed)
        if (batched > 0) keyedBatch<K>(t, view, batch.data(), batched);
}

template <CbandRasteriser::SpanKind K>
spanfill::PerspectiveShared CbandRasteriser::perspectiveShared(const Triangle& t,
                                                               const BandView& view) {
    constexpr bool lit = K == SpanKind::texturedLitKey || K == SpanKind::texturedLitBlend;
    return {lit ? t.texels : t.pixels,
            view.shade,
            view.channels,
            t.uz16,
            t.vz16,
            t.wz16,
            t.depth.dx,
            t.perPixel.shade,
            view.blendMask,
            view.allShown};
}

template <CbandRasteriser::SpanKind K>
spanfill::FillerTable::Spans CbandRasteriser::batchFiller(const BandView& view) {
    const spanfill::FillerTable& fillers = *view.fillers;
    if constexpr (K == SpanKind::textured) return fillers.texturedSpans;
    if constexpr (K == SpanKind::texturedKey) return fillers.keyedSpans;
    if constexpr (K == SpanKind::texturedLitKey) return fillers.litKeyedSpans;
    if constexpr (K == SpanKind::texturedBlend) return fillers.blendSpans;
    if constexpr (K == SpanKind::texturedLitBlend) return fillers.litBlendSpans;
}

template <CbandRasteriser::SpanKind K>
void CbandRasteriser::keyedBatch(const Triangle& t, const BandView& view,
                                 const spanfill::PerspectiveSpan* spans, int count) {
    batchFiller<K>(view)(spans, count, perspectiveShared<K>(t, view));
}

// A triangle's spans on their way to a filler that takes kKeyedBatch rows in one call. Each row's
// span starts at its left edge, and its perspective values and depth plane are worked out side by
// side in one vector, in the same floats as walkRows': the edge's value at its top plus its step
// times the rows from there (counted in floats, exact while the rows lie less than
// kKeyedRowsExact below the top), then advanced by no pixels (a step times zero, which is not
// always zero).
class CbandRasteriser::SpanBatch {
public:
    // Where the spans wait, with the filler and what it takes with them: apart from the batch's
    // own values, which the filler's call would otherwise force out of registers, as would
    // every store through the coverage's bytes.
    struct Held {
        Held(spanfill::FillerTable::Spans fill, const spanfill::PerspectiveShared& shared)
            : fill(fill), shared(shared) {}
        const spanfill::FillerTable::Spans fill;
        const spanfill::PerspectiveShared shared;
        std::array<spanfill::PerspectiveSpan, kKeyedBatch> spans;
    };

    SpanBatch(Held& held, const Triangle& t, const LeftEdge& left, int64_t y0)
        : held_(held),
          top_(_mm_setr_ps(left.at.uz, left.at.vz, left.at.wz, t.depth.c)),
          steps_(_mm_setr_ps(left.rowStep.uz, left.rowStep.vz, left.rowStep.wz, t.depth.dy)),
          // The plane's lane adds -0, which changes nothing.
          none_(
              _mm_setr_ps(t.perPixel.uz * 0.0f, t.perPixel.vz * 0.0f, t.perPixel.wz * 0.0f, -0.0f)),
          next_(held.spans.data()) {
        const float below = float(y0 - left.edge.row);
        counts_ = _mm_setr_ps(below, below, below, float(y0));
    }
    // The row's span [from, to), on the row's pixels and depths (indexed by x); brightness: lit
    // spans', at from.
    void add(uint16_t* pixels, float* depths, int64_t from, int64_t to, uint32_t brightness) {
        static_assert(offsetof(spanfill::PerspectiveSpan, vz) ==
                              offsetof(spanfill::PerspectiveSpan, uz) + 4 &&
                          offsetof(spanfill::PerspectiveSpan, wz) ==
                              offsetof(spanfill::PerspectiveSpan, uz) + 8 &&
                          offsetof(spanfill::PerspectiveSpan, base) ==
                              offsetof(spanfill::PerspectiveSpan, uz) + 12,
                      "a span's perspective values and plane are written as one vector");
        next_->row = pixels;
        next_->depth = depths;
        _mm_storeu_ps(&next_->uz, _mm_add_ps(_mm_add_ps(top_, _mm_mul_ps(steps_, counts_)), none_));
        next_->x0 = int32_t(from);
        next_->x1 = int32_t(to);
        next_->brightness = brightness;
        if (++next_ == held_.spans.data() + kKeyedBatch) {
            held_.fill(held_.spans.data(), kKeyedBatch, held_.shared);
            next_ = held_.spans.data();
            added_ += kKeyedBatch;
        }
    }
    // On to the next row.
    void nextRow() { counts_ = _mm_add_ps(counts_, _mm_set1_ps(1.0f)); }
    // Draws the spans still held; the spans added in all.
    int finish() {
        const int left = int(next_ - held_.spans.data());
        if (left > 0) held_.fill(held_.spans.data(), left, held_.shared);
        return added_ + left;
    }

private:
    Held& held_;
    const __m128 top_, steps_, none_;
    __m128 counts_;
    spanfill::PerspectiveSpan* next_;
    int added_ = 0;
};

// Keyed rows whose spans lie within the clip, as walkRows draws them, with the walk's own cost
// cut: every value of the triangle is read once, the pixel, depth and coverage rows are
// pointers stepped by a row, and the spans go to the filler a batch at a time (SpanBatch).
template <CbandRasteriser::SpanKind K>
[[gnu::noinline]] void CbandRasteriser::keyedRows(const Triangle& t, const BandView& view,
                                                  const LeftEdge& left, int64_t y0, int64_t y1,
                                                  int64_t leftX, int64_t rightX,
                                                  int64_t rightStep) {
    SpanBatch::Held held(batchFiller<K>(view), perspectiveShared<K>(t, view));
    SpanBatch batch(held, t, left, y0);
    const int64_t leftStep = left.edge.step;
    const int64_t leftAhead = kAhead * leftStep, rightAhead = kAhead * rightStep;
    CrowCoverage::RowWalk rows = view.coverage.rowsFrom(int(y0));
    uint16_t* pixels = view.row(int(y0));
    float* depths = view.coverage.depthRow(int(y0));
    const ptrdiff_t pitch = view.pitch, depthPitch = view.coverage.depthPitch();
    uint32_t brightness = left.at.shade + left.rowStep.shade * uint32_t(y0 - left.edge.row);
    const uint32_t brightnessStep = left.rowStep.shade;
    const ptrdiff_t pixelsAhead = kAhead * pitch, depthsAhead = kAhead * depthPitch;
    for (int64_t rowsLeft = y1 - y0; rowsLeft > 0; --rowsLeft) {
        const int64_t from = leftX >> 8, to = rightX >> 8;
        if (rowsLeft > kAhead) {
            const int64_t aheadFrom = (leftX + leftAhead) >> 8,
                          aheadTo = (rightX + rightAhead) >> 8;
            __builtin_prefetch(pixels + pixelsAhead + aheadFrom);
            __builtin_prefetch(pixels + pixelsAhead + aheadTo - 1);
            __builtin_prefetch(depths + depthsAhead + aheadFrom);
            __builtin_prefetch(depths + depthsAhead + aheadTo - 1);
        }
        leftX += leftStep;
        rightX += rightStep;
        if (from < to) {
            // Keyed texels take their pixels' depths, so their rows go over to depths pixel by
            // pixel.
            if (rows.logging()) view.coverage.depths(int(y1 - rowsLeft));
            batch.add(pixels, depths, from, to, brightness);
        }
        rows.next();
        pixels += pitch;
        depths += depthPitch;
        batch.nextRow();
        brightness += brightnessStep;
    }
    *view.spans += batch.finish();
}

// Plain textured rows whose spans lie within the clip: a span that shows whole (the usual one:
// short, over undrawn pixels, found so in line) goes to the filler with the triangle's other such
// rows (SpanBatch); one that shows in part is drawn out of line.
[[gnu::noinline]] void CbandRasteriser::texturedRows(const Triangle& t, const BandView& view,
                                                     const LeftEdge& left, int64_t y0, int64_t y1,
                                                     int64_t leftX, int64_t rightX,
                                                     int64_t rightStep, uint32_t face) {
    SpanBatch::Held held(batchFiller<SpanKind::textured>(view),
                         perspectiveShared<SpanKind::textured>(t, view));
    SpanBatch batch(held, t, left, y0);
    const int64_t leftStep = left.edge.step;
    CrowCoverage::RowWalk rows = view.coverage.rowsFrom(int(y0));
    const uint64_t plane = CrowCoverage::RowWalk::planeWord(face);
    uint16_t* pixels = view.row(int(y0));
    const ptrdiff_t pitch = view.pitch;
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t from = leftX >> 8, to = rightX >> 8;
        leftX += leftStep;
        rightX += rightStep;
        if (from < to) {
            if (rows.logShort(from, to, plane) ||
                texturedRow(t, view, left, int(y), int32_t(from), int32_t(to), face))
                batch.add(pixels, nullptr, from, to, 0);
        }
        rows.next();
        pixels += pitch;
        batch.nextRow();
    }
    batch.finish();
}

[[gnu::noinline]] bool CbandRasteriser::texturedRow(const Triangle& t, const BandView& view,
                                                    const LeftEdge& left, int y, int32_t from,
                                                    int32_t to, uint32_t plane) {
    switch (
        view.coverage.coverOpaque(y, from, to, plane, t.depth.rowBase(y), t.depth.dx, view.mask)) {
        case CrowCoverage::Shows::none:
            return false;
        case CrowCoverage::Shows::all:
            return true;
        case CrowCoverage::Shows::some:
            opaqueFill<SpanKind::textured, true>(t, view, y, from, from, to, rowStart(left, y));
            return false;
    }
    return false;
}

CbandRasteriser::Interpolants CbandRasteriser::rowStart(const LeftEdge& left, int y) {
    Interpolants at = left.at;
    const uint32_t n = uint32_t(y - left.edge.row);
    at.shade += left.rowStep.shade * n;
    at.u += left.rowStep.u * n;
    at.v += left.rowStep.v * n;
    const float rows = float(y - left.edge.row);
    at.uz = left.at.uz + left.rowStep.uz * rows;
    at.vz = left.at.vz + left.rowStep.vz * rows;
    at.wz = left.at.wz + left.rowStep.wz * rows;
    return at;
}

// Translucent textured rows whose spans lie within the clip, as walkRows draws them: a span that
// shows whole goes to the filler with the triangle's other such rows (SpanBatch); one that shows
// in part is drawn out of line with its depth-test results.
template <CbandRasteriser::SpanKind K>
[[gnu::noinline]] void CbandRasteriser::blendRows(const Triangle& t, const BandView& view,
                                                  const LeftEdge& left, int64_t y0, int64_t y1,
                                                  int64_t leftX, int64_t rightX,
                                                  int64_t rightStep) {
    SpanBatch::Held held(batchFiller<K>(view), perspectiveShared<K>(t, view));
    SpanBatch batch(held, t, left, y0);
    int spans = 0;
    const int64_t leftStep = left.edge.step;
    const int64_t leftAhead = kAhead * leftStep, rightAhead = kAhead * rightStep;
    uint16_t* pixels = view.row(int(y0));
    const ptrdiff_t pitch = view.pitch, pixelsAhead = kAhead * pitch;
    uint32_t brightness = left.at.shade + left.rowStep.shade * uint32_t(y0 - left.edge.row);
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t from = leftX >> 8, to = rightX >> 8;
        if (y + kAhead < y1) {
            __builtin_prefetch(pixels + pixelsAhead + ((leftX + leftAhead) >> 8));
            __builtin_prefetch(pixels + pixelsAhead + ((rightX + rightAhead) >> 8) - 1);
        }
        leftX += leftStep;
        rightX += rightStep;
        if (from < to) {
            ++spans;
            switch (view.coverage.atOrBefore(int(y), int32_t(from), int32_t(to),
                                             t.depth.rowBase(int(y)), t.depth.dx, view.mask)) {
                case CrowCoverage::Shows::none:
                    break;
                case CrowCoverage::Shows::all:
                    batch.add(pixels, nullptr, from, to, brightness);
                    break;
                case CrowCoverage::Shows::some:
                    blendRow<K>(t, view, left, int(y), int32_t(from), int32_t(to));
                    break;
            }
        }
        pixels += pitch;
        batch.nextRow();
        brightness += left.rowStep.shade;
    }
    batch.finish();
    *view.spans += spans;
}

template <CbandRasteriser::SpanKind K>
[[gnu::noinline]] void CbandRasteriser::blendRow(const Triangle& t, const BandView& view,
                                                 const LeftEdge& left, int y, int32_t from,
                                                 int32_t to) {
    deferredFill<K>(t, view, y, from, from, to, rowStart(left, y), view.mask);
}

// Flat and Gouraud spans cost so little that the loop around them shows. Theirs is written for
// them alone: every value of the triangle is read once (stores through the coverage's bytes
// could otherwise alias them), the colour is made into a vector once, the coverage and pixel
// rows are stepped by a row, and any span but the usual short one over undrawn pixels leaves
// the inner loop to be drawn out of line, so that the inner loop calls nothing. Narrow: no span
// is longer than kNarrow pixels, so that none needs its length tested.
template <CbandRasteriser::SpanKind K, bool Narrow>
[[gnu::noinline]] void CbandRasteriser::plainRows(const Triangle& t, const BandView& view,
                                                  const LeftEdge& left, int64_t y0, int64_t y1,
                                                  int64_t leftX, int64_t rightX, int64_t rightStep,
                                                  uint32_t face) {
    using namespace spanfill;
    const int64_t leftStep = left.edge.step;
    CrowCoverage::RowWalk rows = view.coverage.rowsFrom(int(y0));
    uint16_t* pixels = view.row(int(y0));
    const ptrdiff_t pitch = view.pitch;
    uint32_t shade = left.at.shade + left.rowStep.shade * uint32_t(y0 - left.edge.row);
    const uint32_t shadeStep = left.rowStep.shade;
    const GouraudStep slope = t.shadeStep;
    const uint16_t* palette = view.shade + (t.colourValue << 1);
    const uint64_t plane = CrowCoverage::RowWalk::planeWord(face);
    int64_t rowsLeft = y1 - y0;
    for (;;) {
        // The colour's vector is made again after each span drawn out of line, so that it does
        // not live across the call: the compiler would keep it in memory.
        const __m128i flat = _mm_set1_epi16(int16_t(t.colourValue));
        int64_t from = 0, to = 0;
        for (; rowsLeft > 0; --rowsLeft) {
            from = leftX >> 8;
            to = rightX >> 8;
            leftX += leftStep;
            rightX += rightStep;
            if (from < to) {
                // Flat spans take their bits from a table; Gouraud ones, with more values to
                // keep, lost by it.
                constexpr int known = !Narrow               ? 0
                                      : K == SpanKind::flat ? kNarrow
                                                            : CrowCoverage::RowWalk::kShortSpan;
                if (!rows.logShort<known>(from, to, plane)) break;
                if constexpr (K == SpanKind::flat)
                    fillFlatRun<Narrow ? kNarrow : 0>(pixels + from, int(to - from), flat);
                else
                    fillGouraud(pixels, int(from), int(to), palette, shade, slope);
            }
            rows.next();
            pixels += pitch;
            if constexpr (K == SpanKind::gouraud) shade += shadeStep;
        }
        if (rowsLeft == 0) return;
        plainRow<K>(t, view, int(y1 - rowsLeft), int32_t(from), int32_t(to), shade, face);
        rows.next();
        pixels += pitch;
        if constexpr (K == SpanKind::gouraud) shade += shadeStep;
        --rowsLeft;
    }
}

template <CbandRasteriser::SpanKind K>
[[gnu::noinline]] void CbandRasteriser::plainRow(const Triangle& t, const BandView& view, int y,
                                                 int32_t from, int32_t to, uint32_t shade,
                                                 uint32_t plane) {
    // Flat spans read no interpolant, Gouraud ones the brightness alone.
    Interpolants at{};
    at.shade = shade;
    opaqueRow<K>(t, view, y, from, from, to, at, plane);
}

// Lit affine rows whose spans lie within the clip. Their spans cost little enough that the
// general walk shows; the usual span (short, over undrawn pixels) starts at its
// left edge, so its values are the row's own and its dither remainder the row's seed, and it
// goes straight to the filler. Any other span is drawn out of line through opaqueRow.
[[gnu::noinline]] void CbandRasteriser::litRows(const Triangle& t, const BandView& view,
                                                const LeftEdge& left, int64_t y0, int64_t y1,
                                                int64_t leftX, int64_t rightX, int64_t rightStep,
                                                uint32_t face) {
    const int64_t leftStep = left.edge.step;
    CrowCoverage::RowWalk rows = view.coverage.rowsFrom(int(y0));
    uint16_t* pixels = view.row(int(y0));
    const uint64_t plane = CrowCoverage::RowWalk::planeWord(face);
    const uint32_t n0 = uint32_t(y0 - left.edge.row);
    Interpolants at = left.at;
    at.shade += left.rowStep.shade * n0;
    at.u += left.rowStep.u * n0;
    at.v += left.rowStep.v * n0;
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t from = leftX >> 8, to = rightX >> 8;
        if (from < to) {
            if (rows.logShort(from, to, plane))
                view.fillers->texturedLit(pixels, int(from), int(to), view.shade, t.texels, at.u,
                                          at.v, t.perPixel.u, t.perPixel.v, at.shade,
                                          t.perPixel.shade, kDitherSeed[y & 3], view.channels);
            else
                litRow(t, view, int(y), int32_t(from), int32_t(to), at, face);
        }
        rows.next();
        pixels += view.pitch;
        leftX += leftStep;
        rightX += rightStep;
        at.shade += left.rowStep.shade;
        at.u += left.rowStep.u;
        at.v += left.rowStep.v;
    }
}

[[gnu::noinline]] void CbandRasteriser::litRow(const Triangle& t, const BandView& view, int y,
                                               int32_t from, int32_t to, const Interpolants& at,
                                               uint32_t plane) {
    opaqueRow<SpanKind::texturedLit>(t, view, y, from, from, to, at, plane);
}

template <CbandRasteriser::SpanKind K>
[[gnu::always_inline]] inline void CbandRasteriser::opaqueRow(
    const Triangle& t, const BandView& view, int y, int64_t left, int32_t from, int32_t to,
    const Interpolants& atLeft, uint32_t plane) {
    switch (
        view.coverage.coverOpaque(y, from, to, plane, t.depth.rowBase(y), t.depth.dx, view.mask)) {
        case CrowCoverage::Shows::none:
            return;
        case CrowCoverage::Shows::all:
            opaqueFill<K, false>(t, view, y, left, from, to, atLeft);
            return;
        case CrowCoverage::Shows::some:
            // One fill over the whole span, so that every pixel's colour comes from the span's
            // start whatever hides its neighbours.
            opaqueFill<K, true>(t, view, y, left, from, to, atLeft);
            return;
    }
}

template <CbandRasteriser::SpanKind K, bool Masked>
void CbandRasteriser::opaqueFill(const Triangle& t, const BandView& view, int y, int64_t spanLeft,
                                 int32_t start, int32_t end, const Interpolants& atLeft) {
    using namespace spanfill;
    uint16_t* row = view.row(y);
    const uint8_t* mask = view.mask;
    const Interpolants at = advance<K>(t, atLeft, start - spanLeft);
    if constexpr (K == SpanKind::flat) {
        if constexpr (Masked)
            fillFlatMasked(row, start, end, uint16_t(t.colourValue), mask);
        else
            fillFlat(row, start, end, uint16_t(t.colourValue));
    } else if constexpr (K == SpanKind::gouraud) {
        if constexpr (Masked)
            fillGouraudMasked(row, start, end, view.shade, t.colourValue << 1, at.shade,
                              t.perPixel.shade, mask);
        else
            fillGouraud(row, start, end, view.shade + (t.colourValue << 1), at.shade, t.shadeStep);
    } else if constexpr (K == SpanKind::textured) {
        const Perspective p{at.uz, at.vz, at.wz, t.uz16, t.vz16, t.wz16};
        if constexpr (!Masked) {
            view.fillers->textured(row, start, end, p, t.pixels);
        } else {
            TexturedRule<Masked> rule{t.pixels, mask};
            fillPerspective(row, start, end, p, rule);
        }
    } else if constexpr (K == SpanKind::texturedLit) {
        const uint32_t remainder =
            ditherRemainder(kDitherSeed[y & 3], atLeft.shade, t.perPixel.shade, start - spanLeft);
        if constexpr (!Masked)
            view.fillers->texturedLit(row, start, end, view.shade, t.texels, at.u, at.v,
                                      t.perPixel.u, t.perPixel.v, at.shade, t.perPixel.shade,
                                      remainder, view.channels);
        else
            fillTexturedLit<Masked>(row, start, end, view.shade, t.texels, at.u, at.v, t.perPixel.u,
                                    t.perPixel.v, at.shade, t.perPixel.shade, remainder, mask);
    }
}

template <CbandRasteriser::SpanKind K>
void CbandRasteriser::deferredRow(const Triangle& t, const BandView& view, int y, int64_t left,
                                  int32_t from, int32_t to, const Interpolants& atLeft) {
    using namespace spanfill;
    ++*view.spans;
    // The translucent kinds read the rows' depths as they are (keyed ones go by keyedBatch). A
    // span that shows whole reads a row of ones as its depth-test results.
    const uint8_t* mask = view.mask;
    const CrowCoverage::Shows shows =
        view.coverage.atOrBefore(y, from, to, t.depth.rowBase(y), t.depth.dx, view.mask);
    if (shows == CrowCoverage::Shows::none) return;
    // The untextured fillers take no mask for a span that shows whole.
    if (shows == CrowCoverage::Shows::all)
        mask = K == SpanKind::flatBlend || K == SpanKind::gouraudBlend ? nullptr : view.allShown;
    deferredFill<K>(t, view, y, left, from, to, atLeft, mask);
}

template <CbandRasteriser::SpanKind K>
[[gnu::always_inline]] inline void CbandRasteriser::deferredFill(
    const Triangle& t, const BandView& view, int y, int64_t left, int32_t from, int32_t to,
    const Interpolants& atLeft, const uint8_t* mask) {
    using namespace spanfill;
    uint16_t* row = view.row(y);
    const Interpolants at = advance<K>(t, atLeft, from - left);
    const Perspective p{at.uz, at.vz, at.wz, t.uz16, t.vz16, t.wz16};
    const uint16_t* shade = view.shade;
    if constexpr (K == SpanKind::flatBlend) {
        view.fillers->flatBlend(row, from, to, uint16_t(t.colourValue), y & 1, mask);
    } else if constexpr (K == SpanKind::gouraudBlend) {
        view.fillers->gouraudBlend(row, from, to, shade, t.colourValue << 1, at.shade,
                                   t.perPixel.shade, view.blendMask, mask);
    } else if constexpr (K == SpanKind::texturedBlend) {
        view.fillers->blend(row, from, to, p, t.pixels, view.blendMask, mask);
    } else if constexpr (K == SpanKind::texturedLitBlend) {
        view.fillers->litBlend(row, from, to, p, shade, t.texels, at.shade, t.perPixel.shade,
                               view.blendMask, mask, view.channels);
    }
}

void CbandRasteriser::runFrameEnd(int count, const BandView& view, int r0, int r1) {
    for (int k = 0; k < count; ++k)
        if (recorder_.deferredRows(k).bottom > r0 && recorder_.deferredRows(k).top < r1)
            runTriangle(recorder_.deferred(k), view, r0, r1);
}
