// The analysis on generated buffers: where tones land, silence, loudness,
// and that ordinary music drives the main window's band values and the
// colour levels over their whole range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/capture_messages.h"
#include "audio/sound_analyzer.h"
#include "lighting/sound_data.h"
#include "tests/audio/test_signals.h"

namespace tarn::audio {
namespace {

using test::Music;
using test::Sine;

// At 48000 Hz each analysed period is 48000 / 60 = 800 samples, so 8 s of music gives 480 frames.
constexpr unsigned kFramesPerSecond = 60;

// Searches only the first kSpectrumBands entries; on a tie max_element gives the lowest band.
int PeakBand(const SoundFrame& frame) {
  return static_cast<int>(std::max_element(frame.spectrum.begin(), frame.spectrum.begin() + kSpectrumBands) -
                          frame.spectrum.begin());
}

// A fresh analyzer per call, one Push of the whole buffer and one Analyse, so no test sees
// another's state.
SoundFrame AnalyseWhole(unsigned rate, const std::vector<float>& samples, const Tint& tint = {}) {
  CSoundAnalyzer analyzer(rate);
  analyzer.Push(samples.data(), samples.size());
  return analyzer.Analyse(tint);
}

TEST(SoundAnalyzer, WindowIsAbout21MsAtCommonRates) {
  // 1024 samples is 21.3 ms at 48000 Hz and 23.2 ms at 44100 Hz; 2048 at 96000 and 512 at 22050
  // stay near that.
  for (unsigned rate : {44100u, 48000u}) EXPECT_EQ(WindowSizeFor(rate), 1024u) << rate;
  EXPECT_EQ(WindowSizeFor(96000), 2048u);
  EXPECT_EQ(WindowSizeFor(22050), 512u);
}

TEST(SoundAnalyzer, EachToneLandsInItsBand) {
  for (unsigned rate : {44100u, 48000u}) {
    CBandLayout bands(rate);
    for (double hz : {100.0, 1000.0, 8000.0}) {
      const SoundFrame frame = AnalyseWhole(rate, Sine(rate, hz, 0.3, 4096));
      const int expected = bands.BandOf(hz);
      // A negative band means the layout has no band for the tone, and the comparisons below would
      // mean nothing.
      ASSERT_GE(expected, 0);
      // Within one band of the tone's own. The level check below starts from 20 * log10(0.3) =
      // -10.46 dBFS for amplitude 0.3, with 150 units of slack.
      EXPECT_NEAR(PeakBand(frame), expected, 1) << hz << " Hz at " << rate;
      // The peak reads the tone's level, -10.5 dBFS.
      EXPECT_NEAR(frame.spectrum[PeakBand(frame)], (-10.46 - kSpectrumFloorDb) * kSpectrumUnitsPerDb, 150) << hz;
      // Far from the tone the spectrum is quiet.
      const int far = expected > 60 ? 5 : 120;
      // The probe sits at the far end of the spectrum: band 5 for tones above band 60, band 120
      // for lower ones.
      EXPECT_LT(frame.spectrum[far], frame.spectrum[PeakBand(frame)] / 2) << hz;
    }
  }
}

TEST(SoundAnalyzer, TonesReachTheirRangeOfTheLevels) {
  const unsigned rate = 48000;
  struct Case {
    double hz;
    LevelIndex loud;
  } cases[] = {{100.0, kLevelBass}, {1000.0, kLevelMiddle}, {8000.0, kLevelTreble}};
  for (const Case& c : cases) {
    const SoundFrame frame = AnalyseWhole(rate, Sine(rate, c.hz, 0.3, 4096));
    for (unsigned level : {kLevelBass, kLevelMiddle, kLevelTreble}) {
      // The tone's own level must pass 200 of 255, and each other level must stay under half of
      // it.
      if (level == c.loud)
        EXPECT_GT(frame.levels[level], 200) << c.hz;
      else
        EXPECT_LT(frame.levels[level], frame.levels[c.loud] / 2) << c.hz << " level " << level;
    }
    // Without a tint the colour follows bass, middle and treble.
    EXPECT_EQ(frame.levels[kLevelRed], frame.levels[kLevelBass]);
    EXPECT_EQ(frame.levels[kLevelGreen], frame.levels[kLevelMiddle]);
    EXPECT_EQ(frame.levels[kLevelBlue], frame.levels[kLevelTreble]);
  }
}

TEST(SoundAnalyzer, SilenceAndBrokenSamplesGiveZeros) {
  const unsigned rate = 48000;
  const SoundFrame start = CSoundAnalyzer(rate).Analyse({});
  // One sample of 1e-6, which is -120 dBFS.
  std::vector<float> tiny(4096, 0.0f);
  tiny[100] = 1e-6f;  // far below the floor
  // All NaN with one infinity, analysed with a white tint: bad samples must light nothing either.
  std::vector<float> broken(4096, std::numeric_limits<float>::quiet_NaN());
  broken[7] = std::numeric_limits<float>::infinity();
  for (const SoundFrame& frame : {start, AnalyseWhole(rate, std::vector<float>(4096, 0.0f)), AnalyseWhole(rate, tiny),
                                  AnalyseWhole(rate, broken, {true, 255, 255, 255})}) {
    EXPECT_TRUE(std::all_of(frame.spectrum.begin(), frame.spectrum.end(), [](int32_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(frame.levels.begin(), frame.levels.end(), [](int32_t v) { return v == 0; }));
  }
}

TEST(SoundAnalyzer, LouderGivesHigherValuesAndNothingPastTheBands) {
  const unsigned rate = 44100;
  int32_t lastPeak = 0;
  int32_t lastLevel = 0;
  // Steps of 20, 20 and 10.5 dB up to full scale; both values must rise strictly yet stay within
  // their caps.
  for (double amplitude : {0.003, 0.03, 0.3, 1.0}) {
    const SoundFrame frame = AnalyseWhole(rate, Sine(rate, 1000.0, amplitude, 4096));
    EXPECT_GT(frame.spectrum[PeakBand(frame)], lastPeak) << amplitude;
    EXPECT_GT(frame.levels[kLevelMiddle], lastLevel) << amplitude;
    EXPECT_LE(frame.spectrum[PeakBand(frame)], kSpectrumFullScale);
    EXPECT_LE(frame.levels[kLevelMiddle], 255);
    EXPECT_TRUE(std::all_of(frame.spectrum.begin() + kSpectrumBands, frame.spectrum.end(),
                            [](int32_t v) { return v == 0; }));
    lastPeak = frame.spectrum[PeakBand(frame)];
    lastLevel = frame.levels[kLevelMiddle];
  }
}

TEST(SoundAnalyzer, TintColoursTheLoudestLevel) {
  const unsigned rate = 48000;
  // A loud bass tone with tint 255, 0, 128: red nears full, green stays 0 and blue is 128/255 of
  // red, half within rounding.
  const SoundFrame loud = AnalyseWhole(rate, Sine(rate, 100.0, 0.5, 4096), {true, 255, 0, 128});
  EXPECT_GT(loud.levels[kLevelRed], 230);
  EXPECT_EQ(loud.levels[kLevelGreen], 0);
  EXPECT_NEAR(loud.levels[kLevelBlue], loud.levels[kLevelRed] / 2, 1);
  // At 0.01, which is -40 dBFS, the tint still shows, only dimmer.
  const SoundFrame soft = AnalyseWhole(rate, Sine(rate, 100.0, 0.01, 4096), {true, 255, 0, 128});
  EXPECT_LT(soft.levels[kLevelRed], loud.levels[kLevelRed]);
  EXPECT_GT(soft.levels[kLevelRed], 0);
}

TEST(SoundAnalyzer, OrdinaryMusicSpansTheLightingRanges) {
  const unsigned rate = 48000;
  const std::vector<float> music = Music(rate, 8.0);
  const double rms = test::RmsDb(music);
  // The piece must play at a desktop-like loudness for the ranges below to mean anything.
  ASSERT_GT(rms, -24.0);
  ASSERT_LT(rms, -14.0);
  CSoundAnalyzer analyzer(rate);
  lighting::CSoundData reduction;  // the main window's reduction to 25 bands
  std::vector<int32_t> bandValues;
  int32_t brightest = 0;
  const size_t period = rate / kFramesPerSecond;
  for (size_t at = 0; at + period <= music.size(); at += period) {
    analyzer.Push(music.data() + at, period);
    const SoundFrame frame = analyzer.Analyse({});
    // The first message's bytes go to the reduction as the spectrum, as the main window gets them.
    const std::vector<uint8_t> bytes = FrameMessages(frame, 0)[0].data;
    reduction.TakeSpectrum(bytes.data(), bytes.size());
    bandValues.insert(bandValues.end(), reduction.Bands().begin(), reduction.Bands().end());
    brightest = std::max({brightest, frame.levels[kLevelRed], frame.levels[kLevelGreen], frame.levels[kLevelBlue]});
  }
  std::sort(bandValues.begin(), bandValues.end());
  // Lower nearest rank on the sorted values: with 1000 values, p = 0.25 reads index 249 and p =
  // 0.99 index 989.
  auto percentile = [&](double p) { return bandValues[static_cast<size_t>(p * (bandValues.size() - 1))]; };
  // The keyboard's visualisers read 0 as silence and 2000 as the top.
  EXPECT_LT(percentile(0.25), 400);
  // Quiet most of the time yet busy: the upper quarter over 250, the top tenth over 800, the top
  // hundredth past 2000, the median below it.
  EXPECT_GT(percentile(0.75), 250);
  EXPECT_GT(percentile(0.9), 800);
  EXPECT_GT(percentile(0.99), 2000);
  EXPECT_LT(percentile(0.5), 2000);
  // Some frame's brightest colour channel must pass 200 of 255.
  EXPECT_GT(brightest, 200);
}

}  // namespace
}  // namespace tarn::audio
