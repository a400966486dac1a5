#pragma once

// For tests that force an order of steps between the recording thread and the workers which
// timing alone makes rare: told of the steps at which a thread with a band in hand may lose its
// core.
class CbandPoolSteps {
public:
    enum class Step {
        sawWork,       // commands wait on the band, and the thread is about to take it
        readCut,       // the thread holds the band and has read the cut, not yet its commands
        waitsForBand,  // a new cut waits for the thread on the band to let go of it
    };
    virtual void at(Step step, int band) = 0;

protected:
    ~CbandPoolSteps() = default;
};
