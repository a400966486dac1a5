#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// The form factors of a shooter towards its receivers, kept from one of its passes to the next:
// a patch shoots about twice on average, and each form factor walks the voxel grid five times.
// One row of patchCount floats a shooter, made when it first shoots, while the rows stay under a
// byte budget; a shooter past the budget has no row and its form factors are computed each time.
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
    ~CformFactorCache();
    CformFactorCache(const CformFactorCache&) = delete;
    CformFactorCache& operator=(const CformFactorCache&) = delete;

    // Forgets every row; rows of `patches` floats from now on.
    void reset(int32_t patches);
    // The shooter's row, made (every entry unknown) if the budget allows; nullptr otherwise.
    float* rowFor(int32_t shooter);
    // Zeroes a row for the next shooter that needs one, unless one waits already: true when it
    // made one. For a thread that would otherwise wait, so that making a row between two passes
    // is only taking it; any thread may call it while rows are made.
    bool prepareRow();
    // The shooter's row if it has one: never makes one, so threads may ask while rows are made
    // for other shooters.
    float* madeRow(int32_t shooter) const {
        return shooter >= 0 && shooter < patches_ ? rows_[size_t(shooter)].get() : nullptr;
    }
    int64_t bytes() const { return bytes_; }

private:
    int64_t budget_;
    int64_t bytes_ = 0;
    int32_t patches_ = 0;
    struct FreeRow {
        void operator()(float* row) const { std::free(row); }
    };
    std::vector<std::unique_ptr<float[], FreeRow>> rows_;
    std::atomic<float*> prepared_{nullptr};  // a zeroed row of patches_ floats, owned
};
