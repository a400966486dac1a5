/*
 * Picks which build of the span fillers gets called, from what the processor supports and a cap
 * set in the environment. widest() tries each set through runs(), which needs both the cap and the
 * processor to allow it, and fillersFor() turns a set into its table. The cap is read once, so
 * later changes to the variable have no effect.
 */
#include "engine/SpanFillerTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/SpanFillerVariants.h"

namespace spanfill {

namespace {

bool processorRuns(InstructionSet set) {
    switch (set) {
        case InstructionSet::sse2:
            return true;
        case InstructionSet::avx2:
            return __builtin_cpu_supports("avx2");
        case InstructionSet::avx512:
            // SpanFillers.h takes its masked path only with BW and VL, so both must be present.
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl");
    }
    return false;
}

// The widest set TARVEL_SPAN_FILLERS lets the renderer choose: a narrower one can be timed or
// tested on a processor that has the wider one.
InstructionSet cap() {
    static const InstructionSet widest = [] {
        const char* named = std::getenv("TARVEL_SPAN_FILLERS");
        if (!named || !*named) return InstructionSet::avx512;
        for (InstructionSet set : kInstructionSets)
            if (std::strcmp(named, nameOf(set)) == 0) return set;
        std::fprintf(stderr,
                     "TARVEL_SPAN_FILLERS: no instruction set \"%s\" (sse2, avx2 or avx512); "
                     "the widest the processor runs is used\n",
                     named);
        return InstructionSet::avx512;
    }();
    return widest;
}

}  // namespace

const char* nameOf(InstructionSet set) {
    switch (set) {
        case InstructionSet::sse2:
            return "sse2";
        case InstructionSet::avx2:
            return "avx2";
        case InstructionSet::avx512:
            return "avx512";
    }
    return "";
}

bool runs(InstructionSet set) {
    // Relies on the enum's order: a cap of avx2 refuses avx512 even where the processor has it.
    return set <= cap() && processorRuns(set);
}

InstructionSet widest() {
    InstructionSet found = InstructionSet::sse2;
    // Narrowest first, so the last set that runs wins.
    for (InstructionSet set : kInstructionSets)
        if (runs(set)) found = set;
    return found;
}

const FillerTable& fillersFor(InstructionSet set) {
    // Does not check runs(set); callers must.
    switch (set) {
        case InstructionSet::avx512:
            return kAvx512Fillers;
        case InstructionSet::avx2:
            return kAvx2Fillers;
        case InstructionSet::sse2:
            break;
    }
    return kSse2Fillers;
}

}  // namespace spanfill
