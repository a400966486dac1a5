#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <vector>

#include "foundation/ZeroedPages.h"

// The form factors of a shooter towards its receivers, kept from one of its passes to the next:
// a patch shoots about twice on average, and each form factor walks the voxel grid five times.
// One row of patchCount floats a shooter, made when it first shoots, while the rows stay under a
// byte budget; a shooter past the budget has no row and its form factors are computed each time.
//
// The rows are cut from one block of zeroed pages taken from the system for the run and given
// back whole: thousands of rows a run from the heaps were left there as free pieces, spread over
// the heaps of whichever threads made them, and the editor's resident memory crept up with each
// radiosity run.
//
// Rows are made on the calling thread between passes; during a pass only the copies that work
// out receiver j read and write entry j of the shooter's row, as atomics: every copy writes the
// same value, from the geometry alone.
class CformFactorCache {
public:
    // A row entry is zero bits while unknown, so that a new row is zeroed memory which the
    // threads that fill it fault in, rather than the calling thread between two passes. A known
    // form factor f (never negative) is kept as -f, never zero bits, even for f = 0.
    static float entryOf(float formFactor) { return -formFactor; }
    static bool isKnown(float entry) { return std::bit_cast<uint32_t>(entry) != 0; }
    static float formFactorOf(float entry) { return -entry; }
    // The rows' bytes at most: the 3,656-face bench room fits whole.
    static constexpr int64_t kDefaultBudget = int64_t(64) << 20;

    explicit CformFactorCache(int64_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}
    CformFactorCache(const CformFactorCache&) = delete;
    CformFactorCache& operator=(const CformFactorCache&) = delete;

    // Forgets every row and gives their memory back; rows of `patches` floats from now on.
    void reset(int32_t patches);
    // The shooter's row, made (every entry unknown) if the budget allows; nullptr otherwise.
    float* rowFor(int32_t shooter);
    // Makes the pages of the row that the next shooter needing one will get, unless that was
    // done already: true when it made them. For a thread that would otherwise wait, so that the
    // threads filling a new row do not wait for its pages; any thread may call it while rows are
    // made.
    bool prepareRow();
    // The shooter's row if it has one: never makes one, so threads may ask while rows are made
    // for other shooters.
    float* madeRow(int32_t shooter) const {
        return shooter >= 0 && shooter < patches_ ? rows_[size_t(shooter)] : nullptr;
    }
    int64_t bytes() const { return bytes_; }

private:
    int64_t budget_;
    int64_t bytes_ = 0;
    int32_t patches_ = 0;
    int32_t rowCapacity_ = 0;  // the rows that fit the budget
    size_t rowStride_ = 0;     // a row rounded up to whole cache lines
    CzeroedPages store_;
    std::vector<float*> rows_;
    // Rows handed out, in the order of the block, and rows whose pages were made ahead.
    std::atomic<int32_t> made_{0};
    std::atomic<int32_t> prepared_{0};
};
