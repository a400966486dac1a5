#pragma once

#include "engine/SpanFillerTable.h"

// The filler tables, one defined in each instruction set's own source.
namespace spanfill {

extern const FillerTable kSse2Fillers;
extern const FillerTable kAvx2Fillers;
extern const FillerTable kAvx512Fillers;

}  // namespace spanfill
