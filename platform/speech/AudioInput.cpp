/*
 * Supplies samples through one read call from either a capture device or a WAV file, which can be
 * slowed to the pace of speech; an opener whose source fails returns null with the reason in rc.
 */
#include "platform/speech/AudioInput.h"

#include <ad.h>

#include <chrono>
#include <thread>

#include "platform/Speech.h"

namespace platform {

namespace {

constexpr int kRate = 16000;

class Microphone : public AudioInput {
public:
    explicit Microphone(ad_rec_t* device) : device_(device) {}
    ~Microphone() override {
        ad_stop_rec(device_);
        ad_close(device_);
    }
    int read(int16_t* samples, int count) override {
        const int32 got = ad_read(device_, samples, count);
        return got < 0 ? kFailed : int(got);
    }
    bool waitsForListener() const override { return false; }

private:
    ad_rec_t* device_;
};

class AudioFile : public AudioInput {
public:
    AudioFile(bool paced) : paced_(paced) {}
    WavFile file;

    int read(int16_t* samples, int count) override {
        using namespace std::chrono;
        if (paced_) {
            // A listener that waited starts the clock again.
            const auto now = steady_clock::now();
            // Without the restart, a pause of 5 s would be followed by 5 s of sound in one burst.
            if (now - last_ > milliseconds(200)) {
                start_ = now;
                sent_ = 0;
            }
            // A block is due once those before it have been spoken: after 3200 samples, 200000
            // microseconds from the start.
            std::this_thread::sleep_until(start_ + microseconds(sent_ * 1000000 / kRate));
            // Taken after the sleep, so that a long sleep does not count as the listener's pause.
            last_ = steady_clock::now();
        }
        const size_t got = file.read(samples, size_t(count));
        sent_ += int64_t(got);
        // Zero would tell the caller to try again, so the end needs its own code.
        return got == 0 ? kEnded : int(got);
    }
    bool waitsForListener() const override { return true; }

private:
    bool paced_;
    std::chrono::steady_clock::time_point start_{}, last_{};
    int64_t sent_ = 0;
};

}  // namespace

std::unique_ptr<AudioInput> openMicrophone(int* rc) {
    ad_rec_t* device = ad_open_dev(nullptr, kRate);
    if (!device) {
        *rc = SM_RC_NO_AUDIO_INPUT;
        return nullptr;
    }
    if (ad_start_rec(device) < 0) {
        // No Microphone owns the device yet, so it is closed here.
        ad_close(device);
        *rc = SM_RC_NO_AUDIO_INPUT;
        return nullptr;
    }
    *rc = SM_RC_OK;
    return std::make_unique<Microphone>(device);
}

std::unique_ptr<AudioInput> openAudioFile(const std::string& path, bool paced, int* rc) {
    auto input = std::make_unique<AudioFile>(paced);
    *rc = input->file.open(path);
    if (*rc != SM_RC_OK) return nullptr;
    return input;
}

}  // namespace platform
