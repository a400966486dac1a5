// The span fillers' baseline build, for every x86-64 processor. The renderer calls them through
// their table where no wider build runs.
#include "engine/SpanFillerVariants.h"
#include "engine/SpanFillers.h"

static_assert(spanfill::kBuiltFor == spanfill::InstructionSet::sse2,
              "SpanFillersSse2.cpp is compiled for another instruction set");

namespace spanfill {
constinit const FillerTable kSse2Fillers = fillerTable();
}  // namespace spanfill
