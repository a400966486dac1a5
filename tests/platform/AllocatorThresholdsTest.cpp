#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/AllocatorThresholds.h"

namespace {

constexpr size_t kMegabyte = size_t(1) << 20;

// A block written whole, which the compiler may not leave out.
char* writtenBlock(size_t bytes) {
    char* block = static_cast<char*>(std::malloc(bytes));
    std::memset(block, 1, bytes);
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

// Left to itself, the allocator moves its thresholds up to the size of a large block freed.
void freeLargeBlock() {
    std::free(writtenBlock(8 * kMegabyte));
}

}  // namespace

// After a larger block is freed, a large block still gets pages of its own and gives them back.
TEST(AllocatorThresholds, LargeBlocksKeepPagesOfTheirOwn) {
    if (!platform::fixAllocatorThresholds()) GTEST_SKIP() << "this allocator has no thresholds";
    freeLargeBlock();
    const size_t before = mallinfo2().hblkhd;
    char* block = writtenBlock(kMegabyte);
    EXPECT_GE(mallinfo2().hblkhd, before + kMegabyte);
    std::free(block);
    EXPECT_EQ(mallinfo2().hblkhd, before);
}

// After a larger block is freed, what the heap holds free at its top still goes back.
TEST(AllocatorThresholds, HeapsGiveBackTheirFreeTop) {
    if (!platform::fixAllocatorThresholds()) GTEST_SKIP() << "this allocator has no thresholds";
    freeLargeBlock();
    std::vector<char*> blocks;
    for (int i = 0; i < 64; ++i) blocks.push_back(writtenBlock(platform::kOwnPagesFrom / 2));
    for (char* block : blocks) std::free(block);
    // The main heap's top: 4 MB when it is kept.
    EXPECT_LT(mallinfo2().keepcost, kMegabyte);
}
