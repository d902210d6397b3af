// tarn-audio as a user runs it: against a private sound server with a null
// sink, generated sound played into it, and a bus server standing in for
// the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "audio/band_layout.h"
#include "audio/capture_options.h"
#include "audio/pulse_capture.h"
#include "audio/sound_frame.h"
#include "platform/bus_message.h"
#include "platform/bus_names.h"
#include "tests/audio/child_process.h"
#include "tests/audio/main_window_stand_in.h"
#include "tests/audio/private_sound_server.h"
#include "tests/audio/test_signals.h"

#ifndef TARN_AUDIO_PROGRAM
#error "TARN_AUDIO_PROGRAM must name the capture program"
#endif

namespace tarn::audio {
namespace {

using test::CChildProcess;
using test::CMainWindowStandIn;
using test::CPrivateSoundServer;
using test::CSoundPlayer;
using test::kNullSinkRate;
using test::Sine;

// Generous: a loaded machine may be slow to start programs and servers.
constexpr int kWaitMs = 10000;

// Each program's standard error is written to a file under TARN_TEST_HOME, and failure messages
// read it back.
std::string ErrorFile(const std::string& name) { return std::string(getenv("TARN_TEST_HOME")) + "/" + name; }

std::string ReadText(const std::string& path) {
  // A missing file leaves the stream empty, so the result is an empty string rather than an error.
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Only the first kSpectrumBands values count, and on a tie max_element gives the lowest band.
int PeakBand(const SoundFrame& frame) {
  return static_cast<int>(std::max_element(frame.spectrum.begin(), frame.spectrum.begin() + kSpectrumBands) -
                          frame.spectrum.begin());
}

// Unlike PeakBand, this checks the whole spectrum array, not just the first kSpectrumBands values.
bool Silent(const SoundFrame& frame) {
  return std::all_of(frame.spectrum.begin(), frame.spectrum.end(), [](int32_t v) { return v == 0; }) &&
         std::all_of(frame.levels.begin(), frame.levels.end(), [](int32_t v) { return v == 0; });
}

class CaptureProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!m_sound.Start(reason)) GTEST_SKIP() << reason;
  }
  void TearDown() override {
    // The player is stopped before the server it plays into.
    m_player.Stop();
    m_sound.Stop();
  }

  CPrivateSoundServer m_sound;
  CSoundPlayer m_player;
};

TEST_F(CaptureProgram, ListsTheSourcesWithTheDefaultMonitorMarked) {
  CChildProcess program;
  ASSERT_TRUE(program.Start(TARN_AUDIO_PROGRAM, {"--list-sources"}, {}, ErrorFile("list.err")));
  std::string line;
  ASSERT_TRUE(program.ReadLine(line, kWaitMs));
  // rfind at position 0 tests a prefix: the first line must begin with "*", the null sink's
  // monitor name, a tab, 48000 and another tab.
  EXPECT_EQ(line.rfind(std::string("*") + test::kNullSinkMonitor + "\t48000\t", 0), 0u) << line;
  int code = -1;
  ASSERT_TRUE(program.WaitExit(kWaitMs, code));
  EXPECT_EQ(code, kExitDone);
}

TEST_F(CaptureProgram, FramesFollowTheSoundAndTheMainWindow) {
  CMainWindowStandIn window;
  ASSERT_TRUE(window.Start());
  CChildProcess program;
  ASSERT_TRUE(program.Start(TARN_AUDIO_PROGRAM, {}, {}, ErrorFile("capture.err")));

  // The program names itself on the bus and sends frames while nothing plays.
  SoundFrame frame;
  // A silent frame arriving shows the program is on the bus and sending before any sound plays. On
  // failure its standard error is printed.
  ASSERT_TRUE(window.WaitFor(Silent, frame, kWaitMs)) << ReadText(ErrorFile("capture.err"));
  // The send only succeeds if the program is registered under kAudioRecordPeer; "ping" is not one
  // of the messages it acts on.
  EXPECT_TRUE(window.Server().SendToNamed(kAudioRecordPeer, BusMessage{"ping", 0, 0, {}}));

  // Each tone peaks in its band.
  const CBandLayout bands(kNullSinkRate);
  for (double hz : {100.0, 1000.0, 8000.0}) {
    ASSERT_TRUE(m_player.Play(Sine(kNullSinkRate, hz, 0.3, kNullSinkRate)));
    // A tone passes when its peak lies within one band of the expected band and exceeds 5000.
    const int expected = bands.BandOf(hz);
    EXPECT_TRUE(window.WaitFor(
        [&](const SoundFrame& f) { return std::abs(PeakBand(f) - expected) <= 1 && f.spectrum[PeakBand(f)] > 5000; },
        frame, kWaitMs))
        << hz << " Hz, last peak in band " << PeakBand(frame);
  }

  // Silence gives zeros, not noise.
  m_player.Stop();
  // After the player stops, every value must return to exactly zero.
  EXPECT_TRUE(window.WaitFor(Silent, frame, kWaitMs));

  // A louder sound gives higher levels.
  ASSERT_TRUE(m_player.Play(Sine(kNullSinkRate, 1000.0, 0.02, kNullSinkRate)));
  // -34 dBFS reads about 123.
  ASSERT_TRUE(window.WaitFor([](const SoundFrame& f) { return f.levels[kLevelMiddle] > 80; }, frame, kWaitMs));
  // The soft tone's middle level and spectrum peak become the baseline. The louder tone must beat
  // that level by more than 40 and also beat the peak.
  const int32_t soft = frame.levels[kLevelMiddle];
  const int32_t softPeak = frame.spectrum[PeakBand(frame)];
  ASSERT_TRUE(m_player.Play(Sine(kNullSinkRate, 1000.0, 0.4, kNullSinkRate)));
  EXPECT_TRUE(window.WaitFor(
      [&](const SoundFrame& f) { return f.levels[kLevelMiddle] > soft + 40 && f.spectrum[PeakBand(f)] > softPeak; },
      frame, kWaitMs))
      << "soft " << soft << ", last " << frame.levels[kLevelMiddle];

  // The style colour tints the colour levels: style red 9, green 0, blue 0.
  std::vector<int32_t> style{9, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Style red 9 scales to 255, so the red level must rise above 150 while green stays at 0.
  ASSERT_TRUE(window.Server().SendToNamed(
      kAudioRecordPeer, BusMessage{kCopyDataMessageName, 1, kStyleColourDataId, EncodeValues(style.data(), 10)}));
  EXPECT_TRUE(window.WaitFor(
      [](const SoundFrame& f) { return f.levels[kLevelRed] > 150 && f.levels[kLevelGreen] == 0; }, frame,
                             kWaitMs));
  EXPECT_EQ(window.MalformedCount(), 0);

  // The main window's exit: tool message 19 with 2, 4 and 5 ends the program.
  for (int64_t code : {2, 4, 5})
    ASSERT_TRUE(window.Server().SendToNamed(kAudioRecordPeer, BusMessage{kToolMessage19Name, code, 0, {}}));
  // Codes 2, 4 and 5 in turn stop sending, stop capturing and set quit, after which the program
  // must exit with kExitDone.
  int code = -1;
  ASSERT_TRUE(program.WaitExit(kWaitMs, code));
  EXPECT_EQ(code, kExitDone);
}

TEST_F(CaptureProgram, PrintsFramesAsTextLines) {
  // The tone starts before the program, so sound is already present at its first frame.
  ASSERT_TRUE(m_player.Play(Sine(kNullSinkRate, 1000.0, 0.3, kNullSinkRate)));
  CChildProcess program;
  ASSERT_TRUE(program.Start(TARN_AUDIO_PROGRAM, {"--stdout", "--rate", "30"}, {}, ErrorFile("stdout.err")));
  const int expected = CBandLayout(kNullSinkRate).BandOf(1000.0);
  bool peaked = false;
  std::string line;
  // Reads at most 300 lines and stops at the first line that both peaks within one band of 1000 Hz
  // and has a middle level above 150.
  for (int lines = 0; !peaked && lines < 300 && program.ReadLine(line, kWaitMs); ++lines) {
    std::istringstream fields(line);
    std::vector<int32_t> values;
    for (int32_t value; fields >> value;) values.push_back(value);
    // Each line holds the level values first and then one value per band.
    ASSERT_EQ(values.size(), kLevelValues + kSpectrumBands) << line;
    // The index is taken from the first band, so it is directly comparable with BandOf.
    const auto peak = std::max_element(values.begin() + kLevelValues, values.end()) - values.begin() - kLevelValues;
    peaked = std::abs(peak - expected) <= 1 && values[kLevelMiddle] > 150;
  }
  EXPECT_TRUE(peaked) << line;
}

TEST_F(CaptureProgram, UnknownSourceEndsWithItsCode) {
  CChildProcess program;
  // A source name that does not exist must end the program with kExitNoSource, and its error
  // output must name that source.
  ASSERT_TRUE(program.Start(TARN_AUDIO_PROGRAM, {"--stdout", "--source", "no_such_source"}, {}, ErrorFile("src.err")));
  int code = -1;
  ASSERT_TRUE(program.WaitExit(kWaitMs, code));
  EXPECT_EQ(code, kExitNoSource);
  EXPECT_NE(ReadText(ErrorFile("src.err")).find("no_such_source"), std::string::npos);
}

TEST(CaptureProgramWithoutServer, SaysSoAndEnds) {
  const std::string nowhere = "unix:" + std::string(getenv("TARN_TEST_HOME")) + "/no-server";
  // Both capture and --list-sources are run. Here PULSE_SERVER is passed only to the child, so
  // this process's environment is untouched.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--list-sources"}}) {
    CChildProcess program;
    ASSERT_TRUE(program.Start(TARN_AUDIO_PROGRAM, args, {{"PULSE_SERVER", nowhere}}, ErrorFile("none.err")));
    int code = -1;
    ASSERT_TRUE(program.WaitExit(kWaitMs, code));
    // Each mode must exit with kExitNoServer and write "no sound server" to its error file.
    EXPECT_EQ(code, kExitNoServer);
    EXPECT_NE(ReadText(ErrorFile("none.err")).find("no sound server"), std::string::npos);
  }
}

}  // namespace
}  // namespace tarn::audio
