/*
 * Builds test sound as float sample vectors: sines, a looping four-bar pattern of synthesised
 * drums, bass and chords with noise from a fixed seed, and the RMS level of a buffer.
 */
#include "tests/audio/test_signals.h"

#include <cmath>
#include <numbers>
#include <random>

namespace tarn::audio::test {

std::vector<float> Sine(unsigned rate, double hz, double amplitude, size_t count) {
  std::vector<float> samples(count);
  // Sample i is amplitude * sin(2π hz i / rate): 1000 Hz at 48000 Hz repeats every 48 samples.
  for (size_t i = 0; i < count; ++i)
    samples[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return samples;
}

std::vector<float> Music(unsigned rate, double seconds) {
  const auto count = static_cast<size_t>(seconds * rate);
  std::vector<float> samples(count, 0.0f);
  // A fixed seed gives the same hi-hat noise on every run.
  std::mt19937 noise(7);
  std::uniform_real_distribution<double> white(-1.0, 1.0);
  const double beat = 0.5;                                    // 120 beats a minute
  const double bass[] = {55.0, 55.0, 73.42, 65.41};           // A, A, D, C
  const double chords[][3] = {{220.0, 277.18, 329.63}, {220.0, 277.18, 329.63},
                              {293.66, 369.99, 440.0}, {261.63, 329.63, 392.0}};
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    // Time since the last beat, starting over every 0.5 s; the kick's pitch falls from 140 Hz
    // towards 50 Hz within it.
    const double inBeat = std::fmod(t, beat);
    // A bar is four beats, 2 s; the pattern cycles through the four bars every 8 s.
    const auto bar = static_cast<size_t>(t / (4 * beat)) % 4;
    const double twoPi = 2.0 * std::numbers::pi;
    // Kick: a falling sine with a fast decay on every beat.
    double s = 0.45 * std::exp(-inBeat * 18.0) * std::sin(twoPi * (50.0 + 90.0 * std::exp(-inBeat * 30.0)) * inBeat);
    // Bass line in eighths.
    const double inEighth = std::fmod(t, beat / 2);
    s += 0.18 * std::exp(-inEighth * 4.0) * std::sin(twoPi * bass[bar] * t);
    // Chords, struck on each beat.
    for (double hz : chords[bar]) s += 0.05 * std::exp(-inBeat * 3.0) * std::sin(twoPi * hz * t);
    // Hi-hat between the beats.
    const double offBeat = std::fmod(t + beat / 2, beat);
    // offBeat is zero halfway between beats, at 0.25 s, 0.75 s and so on, where the noise burst
    // starts.
    s += 0.08 * std::exp(-offBeat * 60.0) * white(noise);
    samples[i] = static_cast<float>(s);
  }
  return samples;
}

double RmsDb(const std::vector<float>& samples) {
  double sum = 0.0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  // Mean square in decibels: a full-scale sine has mean square 0.5, giving -3.01.
  return 10.0 * std::log10(sum / static_cast<double>(samples.size()));
}

}  // namespace tarn::audio::test
