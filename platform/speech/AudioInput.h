#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/WavFile.h"

namespace platform {

// Where the recogniser's audio comes from: the microphone, or a WAV file read as if spoken.
class AudioInput {
public:
    enum : int { kEnded = -1, kFailed = -2 };
    virtual ~AudioInput() = default;
    // Samples read (0: none yet, try again shortly), kEnded or kFailed.
    virtual int read(int16_t* samples, int count) = 0;
    // A file is only spoken to a listener: it waits while nothing would be delivered.
    virtual bool waitsForListener() const = 0;
};

// The default capture device at 16 kHz; null (with the code) when there is none.
std::unique_ptr<AudioInput> openMicrophone(int* rc);
// The file; paced: delivered no faster than it would be spoken.
std::unique_ptr<AudioInput> openAudioFile(const std::string& path, bool paced, int* rc);

}  // namespace platform
