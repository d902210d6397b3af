#pragma once
// Generated sound for the capture tests: sines, and a short piece of
// "ordinary music" (kick drum, bass line, chords, hi-hat) at about -20 dBFS
// RMS, as a desktop plays at a comfortable volume.
#include <cstddef>
#include <vector>

namespace tarn::audio::test {

std::vector<float> Sine(unsigned rate, double hz, double amplitude, size_t count);
std::vector<float> Music(unsigned rate, double seconds);
// RMS level in dBFS.
double RmsDb(const std::vector<float>& samples);

}  // namespace tarn::audio::test
