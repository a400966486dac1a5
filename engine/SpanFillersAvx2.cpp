// The span fillers' AVX2 build (this source alone is compiled for it). The renderer calls them
// through their table only where the processor runs AVX2.
#include "engine/SpanFillerVariants.h"
#include "engine/SpanFillers.h"

static_assert(spanfill::kBuiltFor == spanfill::InstructionSet::avx2,
              "SpanFillersAvx2.cpp is compiled for another instruction set");

namespace spanfill {
constinit const FillerTable kAvx2Fillers = fillerTable();
}  // namespace spanfill
