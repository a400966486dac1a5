#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"

namespace platform {

// A RIFF WAVE file of 16 kHz mono 16-bit PCM samples, read block by block: the audio that the
// speech layer reads in place of a microphone.
class WavFile {
public:
    // SM_RC_OK, or SM_RC_AUDIO_FILE_UNUSABLE when the file is missing, not such a WAV, or its
    // chunks do not fit in it.
    int open(const std::string& path);
    // Up to `count` samples; 0 once the data has all been read.
    size_t read(int16_t* samples, size_t count);
    size_t remaining() const { return remaining_; }

private:
    File file_;
    size_t remaining_ = 0;  // samples
};

// The samples of a whole WAV file (for tests and benchmarks); empty when it cannot be read.
std::vector<int16_t> readWavSamples(const std::string& path);

}  // namespace platform
