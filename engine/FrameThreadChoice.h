#pragma once

#include <chrono>
#include <cstdint>

// Chooses, frame by frame, between drawing with the threads the band pool allows and drawing on
// the recording thread alone, by what frames drawn each way have taken. On a loaded machine a
// woken worker may wait for a core, or lose its core while it holds a band, and a short frame
// then waits far longer than one thread would have taken to draw it all; how often that happens
// depends on the machine and on what else runs, so it is measured rather than guessed.
//
// The way that has been faster is kept; the other is drawn now and then to see whether it has
// become faster, less often each time it proves slower, so that the looks cost little beside
// the frames. The pixels never depend on the threads: the choice only changes the speed.
class CframeThreadChoice {
public:
    // The threads the next frame uses: `most` (what the pool's threads and the frame's pixels
    // allow) or 1. What was learned belongs to a frame size. `most` follows the threads that came
    // in time to the pool's last rounds, which are the frames drawn with it: a change of it is
    // timed as the threads' way goes on, not looked at anew, or on a busy machine each look at
    // the threads, moving the count, would bring on the next.
    int next(int most, int64_t pixels);
    // The frame that next() was last asked for took that long from its start to its end.
    void took(std::chrono::nanoseconds time);

    // Frames between two looks at the slower way: the first, and the most that looks finding it
    // still the slower put the next off to. A look that cost more than its share of the frames
    // puts the next off further, up to the longest.
    static constexpr int kFirstLookAfter = 8;
    static constexpr int kLastLookAfter = 1024;
    static constexpr int kLongestLookAfter = 16 * kLastLookAfter;

private:
    // The mean time of the frames drawn one way: of all of them at first, then weighted towards
    // the recent ones.
    struct Estimate {
        double nanoseconds = 0;
        int frames = 0;
        bool known() const { return frames > 0; }
        void add(double sample);
    };
    // Starts a look at the slower way, of the frames left to draw in it.
    void look();
    // No look under way, and the next one after the fewest frames.
    void lookSoon();
    // Puts the next look off by what the last cost, the first frame back included.
    void putOffLook();

    int64_t pixels_ = -1;
    Estimate shared_;  // frames drawn with `most` threads
    Estimate alone_;   // frames drawn by the recording thread alone
    bool aloneUsual_ = false;
    bool drawingAlone_ = false;  // how the frame asked for last is drawn
    bool timed_ = false;         // that frame's time counts
    int warming_ = 0;            // frames of the size still to draw before frames are timed
    int lookLeft_ = 0;           // frames of the look still to draw after that one
    bool looking_ = false;       // that frame is one of a look
    bool returning_ = false;     // that frame is the first back in the usual way after a look
    bool lookSlower_ = false;    // the last look found its way still the slower
    double lookSpent_ = 0;       // ns that the last look's frames and the first back took
    int sinceLook_ = 0;
    int lookAfter_ = kFirstLookAfter;
};
