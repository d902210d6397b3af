// Goals, in one run against a private sound server with a null sink:
// tarn-audio at 60 frames a second under 2 % of one core; a tone starting in
// the null sink reaches the keyboard's input (the main window passes every
// third spectrum on) within 50 ms, as the median of a dozen tones.
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "audio/band_layout.h"
#include "bench/process_cpu.h"
#include "audio/pulse_capture.h"
#include "audio/sound_analyzer.h"
#include "tests/audio/child_process.h"
#include "tests/audio/main_window_stand_in.h"
#include "tests/audio/private_sound_server.h"
#include "tests/audio/test_signals.h"

namespace {

using namespace tarn::audio;
using namespace tarn::audio::test;
using Clock = std::chrono::steady_clock;
using tarn::bench::ProcessCpuSeconds;

constexpr unsigned kRate = 60;
constexpr int kCpuSeconds = 8;
constexpr int kTones = 12;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Baseline: recording the same source at the same period, without analysis
// or bus, in this process.
double BareRecorderPercent() {
  CPulseCapture capture;
  if (capture.Open(kNullSinkMonitor, 1.0 / (kRate * 2)) != CaptureResult::kOk) return -1.0;
  std::vector<float> period(capture.SampleRate() / kRate);
  // An idle sink may take a while to hand over its first block.
  auto read = [&] {
    ReadResult result;
    while ((result = capture.Read(period.data(), period.size(), 1000)) == ReadResult::kWaiting) {
    }
    return result == ReadResult::kOk;
  };
  if (!read()) return -1.0;
  const double cpu0 = ThreadCpuSeconds();
  const auto t0 = Clock::now();
  for (unsigned i = 0; i < kRate * kCpuSeconds; ++i)
    if (!read()) return -1.0;
  return 100.0 * (ThreadCpuSeconds() - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();
}

// Baseline: the analysis alone, per frame.
double AnalysisMsPerFrame() {
  CSoundAnalyzer analyzer(kNullSinkRate);
  const std::vector<float> music = Music(kNullSinkRate, 2.0);
  const size_t period = kNullSinkRate / kRate;
  const auto t0 = Clock::now();
  unsigned frames = 0;
  for (size_t at = 0; at + period <= music.size(); at += period, ++frames) {
    analyzer.Push(music.data() + at, period);
    SoundFrame frame = analyzer.Analyse({});
    if (frame.spectrum[0] < 0) std::puts("");
  }
  return Ms(Clock::now() - t0) / frames;
}

bool Report(const char* what, double value, const char* unit, double goal, const char* baseline) {
  const bool ok = value >= 0.0 && value < goal;
  std::printf("%-44s %8.2f %s (goal < %.0f %s; %s)%s\n", what, value, unit, goal, unit, baseline, ok ? "" : "  MISSED");
  return ok;
}

}  // namespace

int main() {
  char folder[] = "/tmp/tarn-bench-audio-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 2;
  setenv("TARN_TEST_HOME", folder, 1);
  setenv("XDG_RUNTIME_DIR", folder, 1);
  CPrivateSoundServer sound;
  std::string reason;
  if (!sound.Start(reason)) {
    std::printf("bench_audio: skipped, %s\n", reason.c_str());
    return 0;
  }
  CMainWindowStandIn window;
  CChildProcess program;
  if (!window.Start() ||
      !program.Start(TARN_AUDIO_PROGRAM, {"--rate", std::to_string(kRate)}, {}, std::string(folder) + "/audio.err"))
    return 2;
  SoundFrame frame;
  if (!window.WaitFor([](const SoundFrame&) { return true; }, frame, 10000)) return 2;

  // CPU while music plays.
  CSoundPlayer player;
  player.Play(Music(kNullSinkRate, 4.0));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double cpu0 = ProcessCpuSeconds(program.Pid());
  const int frames0 = window.FrameCount();
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kCpuSeconds));
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const double cpuPercent = 100.0 * (ProcessCpuSeconds(program.Pid()) - cpu0) / seconds;
  const double frameRate = (window.FrameCount() - frames0) / seconds;
  player.Silence();

  // Tone to keyboard input: silence, then a 1 kHz tone. The main window
  // passes every third spectrum on to the keyboard, counting from its first
  // message, so the tone reaches the keyboard with the first passed-on
  // message at or after the first frame that shows it.
  const int band = CBandLayout(kNullSinkRate).BandOf(1000.0);
  const auto showsTone = [band](const SoundFrame& f) {
    return f.spectrum[band] > 4000 && f.levels[kLevelMiddle] > 100;
  };
  std::vector<double> toFrame, toKeyboard;
  for (int i = 0; i < kTones; ++i) {
    player.Silence();
    window.WaitFor([band](const SoundFrame& f) { return f.spectrum[band] == 0; }, frame, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + 7 * i));  // start at any phase of a period
    window.WaitFor([](const SoundFrame&) { return false; }, frame, 0);  // drop what came meanwhile
    // From the moment the tone reaches the sink: the player's own buffer
    // ahead of it does not count.
    player.Play(Sine(kNullSinkRate, 1000.0, 0.3, kNullSinkRate));
    Clock::time_point arrived, started;
    int index = 0;
    if (!window.WaitFor(showsTone, frame, 5000, &arrived, &index) || !player.SoundingSince(started)) continue;
    toFrame.push_back(Ms(arrived - started));
    int passedOn = index;
    while (passedOn % 3 != 2 && window.WaitFor([](const SoundFrame&) { return true; }, frame, 5000, &arrived, &passedOn)) {
    }
    toKeyboard.push_back(Ms(arrived - started));
  }
  player.Stop();
  program.Terminate();

  const double period = 1000.0 / kRate;
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1.0 : values[values.size() / 2];
  };
  auto worst = [](const std::vector<double>& values) {
    return values.empty() ? -1.0 : *std::max_element(values.begin(), values.end());
  };

  char cpuBase[160], frameBase[160], keyBase[200];
  std::snprintf(cpuBase, sizeof cpuBase, "bare recorder thread %.2f %%, analysis %.3f ms a frame; %.1f frames/s",
                BareRecorderPercent(), AnalysisMsPerFrame(), frameRate);
  std::snprintf(frameBase, sizeof frameBase, "worst %.1f ms of %zu; one period %.1f ms", worst(toFrame),
                toFrame.size(), period);
  std::snprintf(keyBase, sizeof keyBase,
                "worst %.1f ms; the keyboard's light step and frame timer add up to 7 ms", worst(toKeyboard));
  bool ok = Report("tarn-audio CPU at 60 frames/s", cpuPercent, "%", 2.0, cpuBase);
  ok = Report("tone in the sink to frame on the bus, median", median(toFrame), "ms", 50.0, frameBase) && ok;
  ok = Report("tone in the sink to keyboard input, median", median(toKeyboard), "ms", 50.0, keyBase) && ok;
  std::string remove = std::string("rm -rf '") + folder + "'";
  if (system(remove.c_str()) != 0) return ok ? 3 : 1;
  return ok ? 0 : 1;
}
