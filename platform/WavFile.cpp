#include "platform/WavFile.h"

#include <algorithm>
#include <cstring>

#include "platform/Speech.h"

namespace platform {

int WavFile::open(const std::string& path) {
    remaining_ = 0;
    // The file layer reads regular files only, so a pipe or a device named as the input is
    // refused at once instead of holding the open.
    if (!file_.open(path, File::Mode::read)) return SM_RC_AUDIO_FILE_UNUSABLE;
    try {
        char riff[4], wave[4];
        file_.read(riff, 4);
        file_.readU32();
        file_.read(wave, 4);
        if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(wave, "WAVE", 4) != 0)
            throw FileException(FileCause::invalidFile);
        bool format = false;
        while (file_.remaining() >= 8) {
            char id[4];
            file_.read(id, 4);
            const int64_t length = file_.readU32();
            const int64_t body = file_.position();
            if (std::memcmp(id, "fmt ", 4) == 0) {
                if (length < 16) break;
                // PCM, one channel, 16000 samples a second, 16 bits.
                const uint16_t encoding = file_.readU16();
                const uint16_t channels = file_.readU16();
                const uint32_t rate = file_.readU32();
                file_.seek(6, File::Origin::current);  // bytes a second, block alignment
                const uint16_t bits = file_.readU16();
                if (encoding != 1 || channels != 1 || rate != 16000 || bits != 16) break;
                format = true;
            } else if (std::memcmp(id, "data", 4) == 0) {
                if (!format) break;
                // A data chunk announced longer than the file (as streams write it) holds the rest.
                remaining_ = static_cast<size_t>(std::min(length, file_.remaining()) / 2);
                return SM_RC_OK;
            }
            file_.seek(body + length + (length & 1));
        }
    } catch (const FileException&) {
    }
    file_.abort();
    return SM_RC_AUDIO_FILE_UNUSABLE;
}

size_t WavFile::read(int16_t* samples, size_t count) {
    const size_t wanted = std::min(count, remaining_);
    for (size_t i = 0; i < wanted; ++i) samples[i] = file_.readI16();
    remaining_ -= wanted;
    return wanted;
}

std::vector<int16_t> readWavSamples(const std::string& path) {
    WavFile file;
    std::vector<int16_t> samples;
    if (file.open(path) != SM_RC_OK) return samples;
    samples.resize(file.remaining());
    samples.resize(file.read(samples.data(), samples.size()));
    return samples;
}

}  // namespace platform
