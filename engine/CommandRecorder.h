#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/RenderVertex.h"
#include "engine/SoftCommands.h"
#include "foundation/Colour.h"

class CbandPool;
class CsoftRenderState;

// The software renderer's recording side: drawing calls become commands in a ring, each one
// listed for the bands whose rows it reaches, and handed to the band pool in batches; the
// translucent and keyed triangles wait in a list of their own for the frame end. Only the
// recording thread calls it; the bands read the ring, the lists and the deferred triangles.
class CcommandRecorder {
public:
    // Translucent and colour-keyed triangles wait for the frame end; past this many in one frame
    // the surplus is not drawn.
    static constexpr int kDeferredTriangles = 32768;
    // Commands wait in a ring until every band has run them.
    static constexpr int kRingSize = 4096;
    static_assert((kRingSize & (kRingSize - 1)) == 0, "ring positions wrap as 32-bit numbers");

    // maxTargetSide: the most rows a clip rectangle can have.
    CcommandRecorder(const CsoftRenderState& state, int maxTargetSide);
    ~CcommandRecorder();
    CcommandRecorder(const CcommandRecorder&) = delete;
    CcommandRecorder& operator=(const CcommandRecorder&) = delete;

    // The pool that runs the commands, and lists for as many bands as it will be cut into.
    void attach(CbandPool& pool, int bands);
    // Every published command has been run and the bands are cut anew: the lists start empty.
    void clearLists();
    // Rows [begin, end) (whole groups of the coverage's rows) belong to the band.
    void assignRows(int band, int begin, int end);
    // Hands the commands recorded so far to the bands.
    void publish();
    int64_t recorded() const { return recorded_; }

    // A face's kind, image and colour value, kept for the last face asked.
    struct Face {
        softraster::SpanKind kind;
        const uint16_t* image;
        uint32_t colourValue;
    };
    const Face& faceOf(uint32_t flags, int slot, Ccolour colour);
    // The images or the pixel format changed: faces are worked out anew.
    void forgetFace() { lastFlags_ = kNoFace; }

    // Records a triangle of the given face.
    void recordTriangle(uint32_t flags, const CrenderVertex* const* corners, const Face& face);
    void recordQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                    const CrenderVertex& c, const CrenderVertex& d, int slot, Ccolour colour);
    void recordLine(const softraster::Line& line, int top, int bottom);
    void recordPixel(int x, int y, uint16_t value);
    void recordReset();
    // The frame's deferred triangles, drawn by every band; none wait afterwards.
    void recordFrameEnd();
    int deferredCount() const { return deferredCount_; }
    void dropDeferred() { deferredCount_ = 0; }

    // What the bands read.
    const softraster::Command& command(uint32_t number) const { return ring_[number % kRingSize]; }
    const uint32_t* list(int band) const { return lists_.get() + size_t(band) * kRingSize; }
    int64_t listPublished(int band) const {
        return listPublished_[band].load(std::memory_order_acquire);
    }
    const softraster::RecordedTriangle& deferred(int k) const { return deferred_[k]; }
    const softraster::RowSpan& deferredRows(int k) const { return deferredRows_[k]; }

private:
    softraster::Command& nextCommand();
    // Asks for the cache lines of a record written a little later, for writing: the bands read
    // them last, and fetching them one at a time as they are written keeps the recording thread
    // waiting.
    void claimAhead(const void* record, size_t bytes) const;
    void submit(int32_t top, int32_t bottom);
    // The rows a triangle covers; false when its set-up would draw nothing.
    bool coveredRows(softraster::SpanKind kind, const CrenderVertex* const* corners,
                     softraster::RowSpan& rows) const;
    // The same for a flat triangle whose corners' heights run from top to lowest.
    bool flatRows(int64_t top, int64_t lowest, softraster::RowSpan& rows) const;
    // The rows of both halves of an opaque quad together; false when either would draw nothing.
    bool quadRows(softraster::SpanKind kind, const CrenderVertex* const* first,
                  const CrenderVertex* const* second, softraster::RowSpan& rows) const;
    // Writes a face's image, colour and kind where it is recorded.
    static void recordFace(softraster::RecordedTriangle& t, const Face& face);
    // Writes a corner field by field where it is recorded.
    static void recordCorner(softraster::Corner& out, uint32_t flags, const CrenderVertex& in);

    const CsoftRenderState& state_;
    CbandPool* pool_ = nullptr;
    // Published in batches: each one sends every band through it and hands bands between
    // threads; batches of 32 cost more than early drawing saved.
    static constexpr int kPublishEvery = 256;
    // The ring and the lists are written through once when they are made: the first lap of the
    // ring otherwise faulted pages in within each of the first frames (a dozen of 640x480 tiled
    // with quads), which took those frames several times as long on one thread and longer still
    // on all cores, where the frames wait for the thread that faults.
    std::unique_ptr<softraster::Command[]> ring_;
    // Each band's list of the commands that reach its rows (their numbers, as 32 bits that wrap),
    // filled as they are recorded, so that a band reads its own commands only: reading every
    // command's rows cost each band a cache miss for every eight commands.
    std::unique_ptr<uint32_t[]> lists_;                      // kRingSize for each band
    int listBands_ = 0;                                      // bands lists_ holds
    std::unique_ptr<std::atomic<int64_t>[]> listPublished_;  // each list's published length
    std::unique_ptr<uint8_t[]> bandOfGroup_;                 // the band of each group of rows
    std::unique_ptr<softraster::RecordedTriangle[]> deferred_;
    std::unique_ptr<softraster::RowSpan[]> deferredRows_;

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
