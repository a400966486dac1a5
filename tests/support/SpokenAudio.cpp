/*
 * Makes recordings by running espeak-ng and sox as child processes, and silent WAV files by
 * writing the bytes directly. Tool steps go through run() and are chained with &&, so a failed
 * step stops those after it and the caller gets false. Intermediate files are named after the
 * target path and unlinked whether or not the steps succeed.
 */
#include "tests/support/SpokenAudio.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

extern char** environ;

namespace testing_support {

namespace {

// Runs a program with its arguments (no shell), quietly; true when it exits with 0.
bool run(std::vector<std::string> args) {
    // The pointers lead into the strings of args, a copy of the caller's list, which must stay
    // unchanged until the program is started.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Looks the program up on PATH and returns an error number, 0 meaning that it started.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // A program ended by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Low byte first, as WAV requires: 16000, or 0x3E80, is written as 80 3E.
void put16(std::ofstream& out, uint16_t v) {
    const char bytes[2] = {char(v & 0xFF), char(v >> 8)};
    out.write(bytes, 2);
}
void put32(std::ofstream& out, uint32_t v) {
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}

}  // namespace

bool speechToolsPresent() {
    return run({"espeak-ng", "--version"}) && run({"sox", "--version"});
}

bool speak(const std::string& phrase, const std::string& path, double leadIn, bool repeatable) {
    const std::string raw = path + ".raw.wav";
    const bool made =
        run({"espeak-ng", "-v", "en-us", "-w", raw, phrase}) &&
        run({"sox", repeatable ? "-R" : "-V2", raw, "-r", "16000", "-c", "1", "-b", "16", "-e",
             "signed-integer", path, "pad", std::to_string(leadIn), "0.5"});
    ::unlink(raw.c_str());
    return made;
}

// The volume is the requested level less that of full-volume noise, turned from decibels into a
// factor: -24.8 dB gives 10^(-20/20) = 0.1.
bool addNoise(const std::string& path, double levelDb, bool repeatable) {
    // sox's white noise at full volume is uniform: -4.8 dB of full scale.
    const double volume = std::pow(10.0, (levelDb + 4.8) / 20.0);
    // The mix goes to a file of its own because sox is still reading path; the rename replaces the
    // recording only once both steps have succeeded.
    const std::string noise = path + ".noise.wav", mixed = path + ".mixed.wav";
    // -R seeds sox's noise and dither alike.
    const std::string seed = repeatable ? "-R" : "-V2";
    const bool made =
        run({"sox", seed, path, noise, "synth", "whitenoise", "vol", std::to_string(volume)}) &&
        run({"sox", seed, "-m", "-v", "1", path, "-v", "1", noise, mixed}) &&
        std::rename(mixed.c_str(), path.c_str()) == 0;
    ::unlink(noise.c_str());
    ::unlink(mixed.c_str());
    return made;
}

bool joinRecordings(const std::vector<std::string>& parts, const std::string& path) {
    std::vector<std::string> args{"sox"};
    args.insert(args.end(), parts.begin(), parts.end());
    args.push_back(path);
    return run(args);
}

void writeSilence(const std::string& path, double seconds) {
    const uint32_t samples = uint32_t(seconds * 16000);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The size of all that follows this field: 36 bytes of header, then two per sample. One second
    // gives 36 + 32000 = 32036.
    put32(out, 36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, 16000);
    // Bytes per second: 16000 samples of two bytes.
    put32(out, 32000);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, samples * 2);
    for (uint32_t i = 0; i < samples; ++i) put16(out, 0);
}

}  // namespace testing_support
