// The span fillers' AVX-512 (BW and VL) build (this source alone is compiled for it). The renderer
// calls them through their table only where the processor runs those.
// GCC 12's 512-bit intrinsics start from a register left undefined on purpose, which its
// maybe-uninitialized check reports once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "engine/SpanFillerVariants.h"
#include "engine/SpanFillers.h"

static_assert(spanfill::kBuiltFor == spanfill::InstructionSet::avx512,
              "SpanFillersAvx512.cpp is compiled for another instruction set");

namespace spanfill {
constinit const FillerTable kAvx512Fillers = fillerTable();
}  // namespace spanfill
