#pragma once

// Counts the allocations made between start and stop: drawing a frame must make none. Linking
// this replaces the program's global allocation functions with counting ones.
namespace testing_support {

void startCountingAllocations();
// The allocations made since the start.
long stopCountingAllocations();

}  // namespace testing_support
