#include "platform/WavFile.h"

#include <algorithm>
#include <cstring>

#include "platform/Speech.h"

namespace platform {

namespace {

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

int WavFile::open(const std::string& path) {
    remaining_ = 0;
    file_ = std::ifstream(path, std::ios::binary);
    if (!file_) return SM_RC_AUDIO_FILE_UNUSABLE;
    file_.seekg(0, std::ios::end);
    const std::streamoff size = file_.tellg();
    file_.seekg(0);
    unsigned char riff[12];
    if (size < 12 || !file_.read(reinterpret_cast<char*>(riff), 12) ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return SM_RC_AUDIO_FILE_UNUSABLE;
    bool format = false;
    std::streamoff at = 12;
    while (at + 8 <= size) {
        unsigned char header[8];
        file_.seekg(at);
        if (!file_.read(reinterpret_cast<char*>(header), 8)) break;
        const std::streamoff length = le32(header + 4);
        const std::streamoff body = at + 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (length < 16 || body + 16 > size || !file_.read(reinterpret_cast<char*>(fmt), 16))
                return SM_RC_AUDIO_FILE_UNUSABLE;
            // PCM, one channel, 16000 samples a second, 16 bits.
            if (le16(fmt) != 1 || le16(fmt + 2) != 1 || le32(fmt + 4) != 16000 ||
                le16(fmt + 14) != 16)
                return SM_RC_AUDIO_FILE_UNUSABLE;
            format = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!format) return SM_RC_AUDIO_FILE_UNUSABLE;
            // A data chunk announced longer than the file (as streams write it) holds the rest.
            const std::streamoff bytes = std::min(length, size - body);
            file_.seekg(body);
            remaining_ = static_cast<size_t>(bytes / 2);
            return SM_RC_OK;
        }
        at = body + length + (length & 1);
    }
    return SM_RC_AUDIO_FILE_UNUSABLE;
}

size_t WavFile::read(int16_t* samples, size_t count) {
    const size_t wanted = std::min(count, remaining_);
    if (wanted == 0) return 0;
    unsigned char bytes[2 * 4096];
    size_t done = 0;
    while (done < wanted) {
        const size_t block = std::min(wanted - done, sizeof bytes / 2);
        if (!file_.read(reinterpret_cast<char*>(bytes), std::streamsize(block * 2))) {
            remaining_ = 0;
            break;
        }
        for (size_t i = 0; i < block; ++i) samples[done + i] = int16_t(le16(bytes + 2 * i));
        done += block;
        remaining_ -= block;
    }
    return done;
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
