#pragma once

#include <ostream>

#include "engine/SpanFillerTable.h"

namespace spanfill {

// Test names and messages show an instruction set by its name.
inline void PrintTo(InstructionSet set, std::ostream* out) {
    *out << nameOf(set);
}

}  // namespace spanfill
