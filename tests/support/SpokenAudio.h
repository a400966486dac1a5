#pragma once

#include <string>
#include <vector>

// Recordings for the speech tests and benchmarks, made on the spot: espeak-ng says the phrase in
// US English (the recogniser's model), sox turns it into 16 kHz mono 16-bit with silence before it
// (half a second unless told) and half a second after, as a user makes them.
namespace testing_support {

// Whether espeak-ng and sox can be run.
bool speechToolsPresent();
// Writes the phrase (several phrases: one after the other) to path; false when a tool failed.
// Repeatable: sox's dither is seeded, so the same phrase gives the same samples every time (a
// test that needs one outcome); otherwise every recording is dithered anew (a benchmark's runs).
bool speak(const std::string& phrase, const std::string& path, double leadIn = 0.5,
           bool repeatable = false);
// Mixes white noise into a WAV made by speak(), at about this level (RMS, dB of full scale), as
// a fan or a busy room beside the microphone; repeatable: the same noise every time (tests),
// otherwise new noise each time (benchmarks). False when a tool failed.
bool addNoise(const std::string& path, double levelDb, bool repeatable = false);
// Joins WAV files made by speak() into one (sox).
bool joinRecordings(const std::vector<std::string>& parts, const std::string& path);
// Seconds of silence as such a WAV.
void writeSilence(const std::string& path, double seconds);

}  // namespace testing_support
