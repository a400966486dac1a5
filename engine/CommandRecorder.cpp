// Recording: drawing calls written as commands, each listed for the bands whose rows it reaches.
#include "engine/CommandRecorder.h"

#include <algorithm>

#include "engine/BandPool.h"
#include "engine/RowCoverage.h"
#include "engine/ShadeLevels.h"
#include "engine/SoftRenderState.h"
#include "engine/TriangleOutline.h"
#include "foundation/Face.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

using namespace softraster;

namespace {

// Whether the processor fetches a line for writing on a hint (PREFETCHW).
bool canClaimLines() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    return __get_cpuid(0x80000001u, &a, &b, &c, &d) && (c & (1u << 8));
#else
    return false;
#endif
}

// Records ahead of the one being written whose lines are asked for.
constexpr int kClaimAhead = 12;
// Deferred triangles ahead of the one being written whose lines are asked for.
constexpr int kClaimAheadDeferred = 12;

int32_t fogOf(const CrenderVertex& v) {
    // -1: fog is off. Anything else out of range is taken at its nearest limit.
    return v.fogAlpha == -1 ? 255 : std::clamp(v.fogAlpha, 0, 255);
}

}  // namespace

CcommandRecorder::CcommandRecorder(const CsoftRenderState& state, int maxTargetSide)
    : state_(state),
      ring_(new Command[kRingSize]()),
      listPublished_(new std::atomic<int64_t>[CbandPool::kMaxBands]),
      bandOfGroup_(new uint8_t[size_t(maxTargetSide / CrowCoverage::kGroupRows + 1)]),
      deferred_(new RecordedTriangle[kDeferredTriangles]),
      deferredRows_(new RowSpan[kDeferredTriangles]),
      listEnd_(new int64_t[CbandPool::kMaxBands]),
      claims_(canClaimLines()) {}

CcommandRecorder::~CcommandRecorder() = default;

void CcommandRecorder::attach(CbandPool& pool, int bands) {
    pool_ = &pool;
    knownDone_ = 0;
    bands = std::min(bands, CbandPool::kMaxBands);
    if (bands > listBands_) {
        lists_.reset(new uint32_t[size_t(bands) * kRingSize]());
        listBands_ = bands;
    }
}

void CcommandRecorder::clearLists() {
    for (int b = 0; b < CbandPool::kMaxBands; ++b) {
        listEnd_[b] = 0;
        listPublished_[b].store(0, std::memory_order_relaxed);
    }
}

void CcommandRecorder::assignRows(int band, int begin, int end) {
    for (int group = begin / CrowCoverage::kGroupRows; group * CrowCoverage::kGroupRows < end;
         ++group)
        bandOfGroup_[group] = uint8_t(band);
}

void CcommandRecorder::publish() {
    const int bands = pool_->bandCount();
    int bandsWithWork = 0;
    for (int b = 0; b < bands; ++b) {
        bandsWithWork += listEnd_[b] != listPublished_[b].load(std::memory_order_relaxed);
        listPublished_[b].store(listEnd_[b], std::memory_order_release);
    }
    pool_->publish(recorded_, bandsWithWork);
}

Command& CcommandRecorder::nextCommand() {
    // The slot is free once every band has run the command that used it last.
    // Every band's count is read only when the commands known to be done no longer free the
    // slot: reading them at every command costs a cache miss a band.
    if (recorded_ >= kRingSize && knownDone_ <= recorded_ - kRingSize) {
        knownDone_ = pool_->doneByAll();
        if (knownDone_ <= recorded_ - kRingSize) {
            publish();
            pool_->waitUntilDone(recorded_ - kRingSize + 1);
            knownDone_ = pool_->doneByAll();
        }
    }
    claimAhead(&ring_[(recorded_ + kClaimAhead) % kRingSize], sizeof(Command));
    return ring_[recorded_ % kRingSize];
}

void CcommandRecorder::claimAhead(const void* record, size_t bytes) const {
#if defined(__x86_64__) || defined(__i386__)
    if (!claims_) return;
    const char* line = static_cast<const char*>(record);
    for (size_t at = 0; at < bytes; at += 64) asm volatile("prefetchw %0" : : "m"(line[at]));
    asm volatile("prefetchw %0" : : "m"(line[bytes - 1]));
#else
    (void)record;
    (void)bytes;
#endif
}

void CcommandRecorder::submit(int32_t top, int32_t bottom) {
    const int64_t rows = std::min(state_.clipHeight(), state_.targetHeight());
    top = std::max(top, 0);
    bottom = int32_t(std::min<int64_t>(bottom, rows));
    if (top < bottom) {
        const int first = bandOfGroup_[top / CrowCoverage::kGroupRows];
        const int last = bandOfGroup_[(bottom - 1) / CrowCoverage::kGroupRows];
        for (int b = first; b <= last; ++b)
            lists_[size_t(b) * kRingSize + size_t(listEnd_[b]++ % kRingSize)] = uint32_t(recorded_);
    }
    ++recorded_;
    if (recorded_ % kPublishEvery == 0) publish();
}

void CcommandRecorder::recordReset() {
    Command& command = nextCommand();
    command.type = CommandType::reset;
    submit(0, state_.clipHeight());
}

void CcommandRecorder::recordFrameEnd() {
    Command& command = nextCommand();
    command.type = CommandType::frameEnd;
    command.deferredCount = deferredCount_;
    submit(0, state_.clipHeight());
}

void CcommandRecorder::recordPixel(int x, int y, uint16_t value) {
    Command& command = nextCommand();
    command.type = CommandType::pixel;
    command.pixel = {x, y, value};
    submit(y, y + 1);
}

void CcommandRecorder::recordLine(const Line& line, int top, int bottom) {
    Command& command = nextCommand();
    command.type = CommandType::line;
    command.line = line;
    submit(top, bottom);
}

// Flat triangles are drawn whatever their area and winding, so what outline would say of them
// follows from the corners' least and greatest heights alone (relative to the clip rectangle): a
// quarter of the work, on the recording thread.
[[gnu::always_inline]] inline bool CcommandRecorder::flatRows(int64_t top, int64_t lowest,
                                                              RowSpan& rows) const {
    if (lowest <= top || lowest <= 0 || top > state_.maxY()) return false;
    rows.top = int32_t(std::max<int64_t>(top, 0));
    rows.bottom = int32_t(std::min<int64_t>(lowest, state_.clipHeight()));
    return rows.top < rows.bottom;
}

bool CcommandRecorder::coveredRows(SpanKind kind, const CrenderVertex* const* corners,
                                   RowSpan& rows) const {
    const int x0 = state_.clipX0(), y0 = state_.clipY0();
    if (kind == SpanKind::flat || kind == SpanKind::flatBlend) {
        const int64_t a = corners[0]->screenY, b = corners[1]->screenY, c = corners[2]->screenY;
        return flatRows(std::min({a, b, c}) - y0, std::max({a, b, c}) - y0, rows);
    }
    return outlineRows(positionOf(*corners[0], x0, y0), positionOf(*corners[1], x0, y0),
                       positionOf(*corners[2], x0, y0), state_.maxY(), state_.clipHeight(),
                       rows.top, rows.bottom);
}

[[gnu::always_inline]] inline bool CcommandRecorder::quadRows(SpanKind kind,
                                                              const CrenderVertex* const* first,
                                                              const CrenderVertex* const* second,
                                                              RowSpan& rows) const {
    const int x0 = state_.clipX0(), y0 = state_.clipY0();
    RowSpan more;
    if (kind == SpanKind::flat) {
        // The halves share their first and third corners: four heights for both.
        const int64_t a = int64_t(first[0]->screenY) - y0, b = int64_t(first[1]->screenY) - y0,
                      c = int64_t(first[2]->screenY) - y0, d = int64_t(second[2]->screenY) - y0;
        const int64_t acTop = std::min(a, c), acLowest = std::max(a, c);
        if (!flatRows(std::min(acTop, b), std::max(acLowest, b), rows) ||
            !flatRows(std::min(acTop, d), std::max(acLowest, d), more))
            return false;
    } else {
        // The same corners shared, for the kinds that test their outline.
        const Position a = positionOf(*first[0], x0, y0), c = positionOf(*first[2], x0, y0);
        const int64_t maxY = state_.maxY(), height = state_.clipHeight();
        if (!outlineRows(a, positionOf(*first[1], x0, y0), c, maxY, height, rows.top,
                         rows.bottom) ||
            !outlineRows(a, c, positionOf(*second[2], x0, y0), maxY, height, more.top, more.bottom))
            return false;
    }
    rows.top = std::min(rows.top, more.top);
    rows.bottom = std::max(rows.bottom, more.bottom);
    return true;
}

const CcommandRecorder::Face& CcommandRecorder::faceOf(uint32_t flags, int slot, Ccolour colour) {
    // Faces in a row mostly share their kind, image and colour.
    const uint32_t kindFlags =
        flags & (kFaceTextured | kFaceGouraud | kFaceTransparent | kFaceTranslucent);
    const uint32_t rgb = uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
    if (kindFlags == lastFlags_ && slot == lastSlot_ && rgb == lastRgb_) return lastFace_;
    lastFlags_ = kindFlags;
    lastSlot_ = slot;
    lastRgb_ = rgb;
    lastFace_.kind = state_.kindOf(flags, slot, lastFace_.image);
    // Shaded faces take their colour's 12-bit index times 16 into the shade table; unshaded ones
    // are filled with the colour as a target pixel.
    lastFace_.colourValue =
        (flags & kFaceGouraud)
            ? uint32_t((colour.r & 0xF0) << 8 | (colour.g & 0xF0) << 4 | (colour.b & 0xF0))
            : state_.packColour(colour);
    return lastFace_;
}

void CcommandRecorder::recordFace(RecordedTriangle& t, const Face& face) {
    t.kind = face.kind;
    t.image = face.image;
    t.colourValue = face.colourValue;
}

// Inlined, and written field by field: a corner returned whole went through the stack and was
// read back at once, which waits for every store before it.
[[gnu::always_inline]] inline void CcommandRecorder::recordCorner(Corner& out, uint32_t flags,
                                                                  const CrenderVertex& in) {
    out.x = in.screenX;
    out.y = in.screenY;
    out.u = in.u;
    out.v = in.v;
    out.wz = in.reciprocalDepth;
    // Only the shaded kinds read a corner's brightness.
    int32_t shade = 0;
    if (flags & kFaceGouraud) {
        const int halve = (flags & kFaceHalvedColours) ? 1 : 0;
        Ccolour lit = in.colour;
        lit.b >>= halve;
        lit.g >>= halve;
        lit.r >>= halve;
        shade = shading::limited(shading::brightness(lit, fogOf(in)));
    }
    out.shade = shade;
}

void CcommandRecorder::recordQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                                  const CrenderVertex& c, const CrenderVertex& d, int slot,
                                  Ccolour colour) {
    // Built from the references, not copied from another array: a copy reads two pointers at
    // once from where they were just written one by one, and waits for the stores.
    const CrenderVertex* const first[3] = {&a, &b, &c};
    const CrenderVertex* const second[3] = {&a, &c, &d};
    const Face& face = faceOf(flags, slot, colour);
    RowSpan rows;
    // Deferred faces are kept as triangles (their limit counts triangles), and so is a quad of
    // which one half draws nothing.
    if (defers(face.kind) || !quadRows(face.kind, first, second, rows)) {
        recordTriangle(flags, first, face);
        recordTriangle(flags, second, face);
        return;
    }
    Command& command = nextCommand();
    RecordedQuad& q = command.quad;
    recordFace(q.first, face);
    for (int k = 0; k < 3; ++k) recordCorner(q.first.corners[k], flags, *first[k]);
    recordCorner(q.fourth, flags, d);
    command.type = CommandType::quad;
    submit(rows.top, rows.bottom);
}

void CcommandRecorder::recordTriangle(uint32_t flags, const CrenderVertex* const* corners,
                                      const Face& face) {
    const SpanKind kind = face.kind;
    const bool deferred = defers(kind);
    if (deferred && deferredCount_ >= kDeferredTriangles) return;  // the surplus is not drawn
    RowSpan rows;
    if (!coveredRows(kind, corners, rows)) return;
    // Written where it stays, field by field, and never read back here.
    Command* command = deferred ? nullptr : &nextCommand();
    RecordedTriangle& t = deferred ? deferred_[deferredCount_] : command->triangle;
    recordFace(t, face);
    for (int k = 0; k < 3; ++k) recordCorner(t.corners[k], flags, *corners[k]);
    if (deferred) {
        if (deferredCount_ + 8 * kClaimAheadDeferred < kDeferredTriangles) {
            claimAhead(&deferred_[deferredCount_ + kClaimAheadDeferred], sizeof(RecordedTriangle));
            claimAhead(&deferredRows_[deferredCount_ + 8 * kClaimAheadDeferred], sizeof(RowSpan));
        }
        deferredRows_[deferredCount_] = rows;
        ++deferredCount_;
        return;
    }
    command->type = CommandType::triangle;
    submit(rows.top, rows.bottom);
}
