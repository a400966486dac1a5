#pragma once

#include <cstdint>

#include "engine/SpanFillerTypes.h"

// The span fillers that are built once for each instruction set, out of line, and called through
// a table chosen once: the same pixels from every table.
namespace spanfill {

// Narrowest first: each set runs only where the ones before it do.
enum class InstructionSet { sse2, avx2, avx512 };
inline constexpr InstructionSet kInstructionSets[] = {InstructionSet::sse2, InstructionSet::avx2,
                                                      InstructionSet::avx512};

// "sse2", "avx2", "avx512": the names TARVEL_SPAN_FILLERS takes.
const char* nameOf(InstructionSet set);

// The deferred fillers take mask null for a span that shows whole.
struct FillerTable {
    // Plain textured perspective spans.
    void (*textured)(uint16_t* row, int x0, int x1, const Perspective& p, const uint16_t* pixels);
    // Lit affine spans (see fillTexturedLit); channels: the shade table by channel
    // (kChannelLevels).
    void (*texturedLit)(uint16_t* row, int x0, int x1, const uint16_t* shade,
                        const uint16_t* texels, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                        uint32_t brightness, uint32_t step, uint32_t remainder,
                        const uint16_t* channels);
    // Rows of one triangle's plain textured spans, each as textured would draw it, and of its
    // translucent textured and lit textured spans that show whole, each as blend and litBlend
    // would draw it with the mask shared.shown.
    using Spans = void (*)(const PerspectiveSpan* spans, int count,
                           const PerspectiveShared& shared);
    Spans texturedSpans, blendSpans, litBlendSpans;
    // Rows of one triangle's keyed spans, each as if drawn alone.
    Spans keyedSpans, litKeyedSpans;
    // Translucent textured, lit textured, Gouraud and flat spans.
    void (*blend)(uint16_t* row, int x0, int x1, const Perspective& p, const uint16_t* pixels,
                  uint32_t blendMask, const uint8_t* mask);
    void (*litBlend)(uint16_t* row, int x0, int x1, const Perspective& p, const uint16_t* shade,
                     const uint16_t* texels, uint32_t brightness, uint32_t step, uint32_t blendMask,
                     const uint8_t* mask, const uint16_t* channels);
    void (*gouraudBlend)(uint16_t* row, int x0, int x1, const uint16_t* shade, uint32_t colourBase,
                         uint32_t brightness, uint32_t step, uint32_t blendMask,
                         const uint8_t* mask);
    void (*flatBlend)(uint16_t* row, int x0, int x1, uint16_t pixel, int rowParity,
                      const uint8_t* mask);
};

// Whether this processor (and the system, which must keep its wider registers) runs the set, and
// TARVEL_SPAN_FILLERS, where it names a set, does not cap the choice below it.
bool runs(InstructionSet set);

// The widest set that runs.
InstructionSet widest();

// The fillers of a set that runs.
const FillerTable& fillersFor(InstructionSet set);

}  // namespace spanfill
