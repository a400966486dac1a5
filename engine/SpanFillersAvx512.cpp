// The span fillers built with AVX-512 BW and VL (this source alone is compiled for it). The
// renderer calls them only on a processor that has those; every other source keeps the baseline
// build of the same fillers.
// GCC 12's 512-bit intrinsics start from a register left undefined on purpose, which its
// maybe-uninitialized check reports once they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "engine/SpanFillers.h"

#if !defined(TARVEL_SPANFILL_MASKED)
#error "SpanFillersAvx512.cpp must be compiled with AVX-512 BW and VL"
#endif

namespace spanfill::avx512 {

void fillBlend(uint16_t* row, int x0, int x1, const Perspective& p, const uint16_t* pixels,
               uint32_t blendMask, const uint8_t* mask) {
    isa_avx512::fillBlend(row, x0, x1, p, pixels, blendMask, mask);
}

void fillLitBlend(uint16_t* row, int x0, int x1, const Perspective& p, const uint16_t* shade,
                  const uint16_t* texels, uint32_t brightness, uint32_t step, uint32_t blendMask,
                  const uint8_t* mask, const uint16_t* channels) {
    isa_avx512::fillLitBlend(row, x0, x1, p, shade, texels, brightness, step, blendMask, mask,
                             channels);
}

void fillKeyedSpans(const KeyedSpan* spans, int count, const KeyedShared& shared) {
    isa_avx512::fillKeyedSpans<false>(spans, count, shared);
}

void fillLitKeyedSpans(const KeyedSpan* spans, int count, const KeyedShared& shared) {
    isa_avx512::fillKeyedSpans<true>(spans, count, shared);
}

void fillTextured(uint16_t* row, int x0, int x1, const Perspective& p, const uint16_t* pixels) {
    isa_avx512::TexturedRule<false> rule{pixels, nullptr};
    isa_avx512::fillPerspective(row, x0, x1, p, rule);
}

void fillTexturedLit(uint16_t* row, int x0, int x1, const uint16_t* shade, const uint16_t* texels,
                     uint32_t u, uint32_t v, uint32_t du, uint32_t dv, uint32_t brightness,
                     uint32_t step, uint32_t remainder, const uint16_t* channels) {
    isa_avx512::fillTexturedLitWide(row, x0, x1, shade, channels, texels, u, v, du, dv, brightness,
                                    step, remainder);
}

void fillGouraudBlend(uint16_t* row, int x0, int x1, const uint16_t* shade, uint32_t colourBase,
                      uint32_t brightness, uint32_t step, uint32_t blendMask, const uint8_t* mask) {
    isa_avx512::fillGouraudBlend(row, x0, x1, shade, colourBase, brightness, step, blendMask, mask);
}

void fillFlatBlend(uint16_t* row, int x0, int x1, uint16_t pixel, int rowParity,
                   const uint8_t* mask) {
    isa_avx512::fillFlatBlend(row, x0, x1, pixel, rowParity, mask);
}

}  // namespace spanfill::avx512
