#include "engine/BandCut.h"

#include <gtest/gtest.h>

#include <vector>

using std::chrono::microseconds;

// Frame times one after another, and the bands a thread each leaves the next frame.
TEST(BandCut, LongFramesCutFineAndTheCutHoldsUntilAFrameIsClearlyShort) {
    struct Case {
        const char* name;
        std::vector<int> frames;  // microseconds
        std::vector<int> perThread;
    };
    const Case cases[] = {
        {"short frames stay coarse", {100, 349, 499}, {2, 2, 2}},
        {"a long frame cuts fine", {200, 500, 800}, {2, 4, 4}},
        // Frames about the long bound, as fine bands make them a little shorter.
        {"frames about the bound keep one cut", {520, 480, 510, 470, 495}, {4, 4, 4, 4, 4}},
        {"a clearly short frame cuts coarse again",
         {600, 400, 349, 400, 499, 500},
         {4, 4, 2, 2, 2, 4}},
    };
    for (const Case& c : cases) {
        CbandCut cut;
        EXPECT_EQ(cut.bandsPerThread(), CbandCut::kBandsPerThread) << c.name;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            cut.took(microseconds(c.frames[i]));
            EXPECT_EQ(cut.bandsPerThread(), c.perThread[i]) << c.name << ", frame " << i;
        }
    }
}
