#pragma once

#include <chrono>

// How finely a frame's bands are cut for its threads, from how long the frames drawn on several
// threads take.
//
// Every band a triangle reaches sets the triangle up again, so a short frame takes two bands a
// thread (1.5 set-ups a quad of the 32-row grid instead of 1.7, and flat frames measured faster
// on all cores than with three). A long frame pays the set-ups back: the next one is cut into
// four bands a thread, so that the threads end together (measured on all cores at 1920x1080:
// textured frames 2-17 % faster, flat frames, which last about a quarter as long, 10 % slower).
//
// A cut lasts until a frame falls clearly on the other side. Each new cut hands rows to other
// threads, whose caches lack them, and with a single bound, frames lasting about its time were
// cut anew every few frames: 22 % of the bench's translucent Gouraud frames at 1920x1080 on all
// cores, 38 % of its perspective textured ones.
class CbandCut {
public:
    static constexpr int kBandsPerThread = 2;
    static constexpr int kBandsPerThreadOfLongFrames = 4;
    // A frame of kLongFrame or more has the next ones cut fine, one under kShortFrame coarse.
    static constexpr std::chrono::microseconds kLongFrame{500};
    static constexpr std::chrono::microseconds kShortFrame{350};

    int bandsPerThread() const { return fine_ ? kBandsPerThreadOfLongFrames : kBandsPerThread; }
    // A frame drawn on several threads took that long; one drawn on a single thread says nothing
    // about how the bands of several end.
    void took(std::chrono::microseconds frame) {
        if (frame >= kLongFrame)
            fine_ = true;
        else if (frame < kShortFrame)
            fine_ = false;
    }

private:
    bool fine_ = false;
};
