// The main window's lighting services, measured in one run:
//  - the sync-light thread's CPU with two keyboards synchronised (goal: under
//    1 % of one core) and with none taking part (goal: under 0.05 %), beside
//    the same process with the thread stopped;
//  - a keyboard light thread's wake-ups a second with nothing to show (goal:
//    none), shown and streaming, beside a thread that always runs;
//  - the time from a peer's spectrum message to the first keyboard frame
//    that carries it, at 100 messages a second (goal: p99 under 10 ms),
//    beside the same values drawn only at the spectrum mode's next step (as
//    before the light thread drew new sound at once) and beside the same
//    values handed to the keyboard without the bus;
//  - with tarn-audio against a private sound server: a tone starting in the
//    null sink to the first keyboard frame showing it (goal: under 50 ms),
//    beside the time to the program's first bus frame showing it.
// Keyboards are emulated on a virtual bus behind the real transport; the
// spectrum travels over the real message bus.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/band_layout.h"
#include "bench/process_cpu.h"
#include "device/hid_path.h"
#include "device/keyboard/keyboard_device.h"
#include "device/light/light_clock.h"
#include "device/light/light_tables.h"
#include "emulator/virtual_keyboard.h"
#include "lighting/sound_data.h"
#include "lighting/sync_light_thread.h"
#include "platform/message_bus.h"
#include "platform/bus_message.h"
#include "platform/paths.h"
#include "tests/audio/child_process.h"
#include "tests/audio/private_sound_server.h"
#include "tests/audio/test_signals.h"

namespace tarn {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using bench::ProcessCpuSeconds;

// Share of one core the process used over the wait.
double CpuShare(std::chrono::milliseconds wait) {
  const double cpu0 = ProcessCpuSeconds();
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(wait);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  return (ProcessCpuSeconds() - cpu0) / wall * 100.0;
}

struct Keyboard {
  emu::CVirtualKeyboard model;
  keyboard::CVantorKeyboardDevice device;
  bool Open(emu::CVirtualBus& bus, const std::string& name) {
    const std::string node = model.Plug(bus, emu::KeyboardLink::Cable, name);
    if (!device.OpenCommandLink(false, MakeHidInterfacePath(0x320F, 0x5055, 1, 4, node))) return false;
    device.SetLedCount(104);
    return true;
  }
};

void SyncThreadCpu() {
  emu::CVirtualBus bus;
  Keyboard a, b;
  if (!a.Open(bus, "a") || !b.Open(bus, "b")) {
    std::printf("sync-light thread: keyboards not opened\n");
    return;
  }
  const double baseline = CpuShare(3000ms);
  lighting::CSyncLightThread thread;
  thread.SetDevices({&a.device, &b.device});
  thread.SetParams({lighting::kSyncBreathing, 4, 4, 1, 1, 255, 0, 0});
  thread.Start();
  const double idle = CpuShare(3000ms);
  a.device.m_cmdChannel.m_bSyncLight = 1;
  b.device.m_cmdChannel.m_bSyncLight = 1;
  // The thread looks for devices taking part once a second while idle, or
  // when woken as the lighting services wake it; the window starts at its
  // first step either way.
  const auto flagged = Clock::now();
  thread.Wake();
  const uint64_t idleSteps = thread.Steps();
  while (thread.Steps() == idleSteps && Clock::now() - flagged < 2s) std::this_thread::sleep_for(1ms);
  const double startMs = std::chrono::duration<double, std::milli>(Clock::now() - flagged).count();
  const uint64_t steps0 = thread.Steps();
  const double synced = CpuShare(3000ms);
  const uint64_t steps = thread.Steps() - steps0;
  thread.Stop();
  // A step every K[4] ticks of the light clock.
  const double expected = 3.0 * light::kLightTicksPerSecond / light::BlinkPeriodOf(4);
  std::printf(
      "sync-light thread, two keyboards synchronised (breathing, fastest): %.3f %% of one core (goal < 1 %%), %llu "
      "steps in 3 s (%.1f at %u light ticks a second, a step every %u ticks); first step %.0f ms after the flags and the wake\n",
      synced, static_cast<unsigned long long>(steps), expected, light::kLightTicksPerSecond, light::BlinkPeriodOf(4),
      startMs);
  std::printf("sync-light thread, none taking part: %.3f %% of one core (goal < 0.05 %%)\n", idle);
  std::printf("baseline, same process without the thread: %.3f %% of one core\n", baseline);
}

// ---- the keyboard's light thread at rest ----
//
// Wake-ups a second of a keyboard's light thread, connected on the cable
// with lighting control here and its frames on: in a mode the keyboard runs
// itself with the window hidden (goal: none), with the on-screen preview
// asking for the colours, and streaming the spectrum mode. Beside: a light
// thread that runs whatever happens, as before.
double WakeUpsPerSecond(const std::function<uint64_t()>& wakeUps, const std::function<void()>& meanwhile = {}) {
  std::this_thread::sleep_for(std::chrono::milliseconds(keyboard::CKeyboardLightThread::kPreviewHoldMs + 200));
  const uint64_t before = wakeUps();
  const auto t0 = Clock::now();
  while (Clock::now() - t0 < 3s) {
    if (meanwhile) meanwhile();
    std::this_thread::sleep_for(100ms);
  }
  return static_cast<double>(wakeUps() - before) / std::chrono::duration<double>(Clock::now() - t0).count();
}

void LightThreadWakeUps() {
  emu::CVirtualBus bus;
  Keyboard kb;
  if (!kb.Open(bus, "kb")) {
    std::printf("light thread wake-ups: keyboard not opened\n");
    return;
  }
  keyboard::CVantorKeyboardDevice& device = kb.device;
  device.OnDeviceConnected();
  device.SetControlLight(true);
  device.StartLightFrames();
  auto setMode = [&](uint8_t mode) {
    LightState light = device.CurrentLightState();
    light.selectItem = mode;
    device.SetKeyboardLightState(light);
  };
  auto wakeUps = [&] { return device.LightThread().WakeUps(); };
  setMode(6);
  const double hidden = WakeUpsPerSecond(wakeUps);
  const double shown = WakeUpsPerSecond(wakeUps, [&] { device.WantLightColours(); });
  setMode(29);
  const double streaming = WakeUpsPerSecond(wakeUps);
  device.StopWorker();
  device.StopLightThread();

  CSeededRandom random;
  keyboard::CKeyboardLightEngine engine(SystemClock(), random);
  keyboard::CKeyboardLightThread always(engine, SystemClock(), [] { return true; }, [] { return false; });
  always.Start();
  const double baseline = WakeUpsPerSecond([&] { return always.WakeUps(); });
  always.Stop();
  std::printf(
      "keyboard light thread, hardware mode, window hidden: %.1f wake-ups/s (goal 0); preview shown: %.1f/s; "
      "streaming mode 29: %.1f/s\n",
      hidden, shown, streaming);
  std::printf("baseline, a light thread that runs whatever happens (as before): %.1f wake-ups/s\n", baseline);
}

// ---- spectrum to frame ----
//
// Each passed-on spectrum (every third message) lights one column of the
// keyboard's bars at full height, a different column each time: in the three
// messages the column's four used values rise from 0 to a loud value on the
// third, and the previous column falls back to 0 on the first, so by the
// third message only the new column's band is loud. A frame "carries" the
// message when every LED of that column is freshly drawn (one step of
// fading takes a fresh LED below the threshold). The column is recognised by
// its bytes in the model's frame, learnt first by feeding each column's band
// values straight to the keyboard.
constexpr int kColumnsUsed[] = {2, 7, 12, 17};
constexpr int32_t kLoud = 2400;
constexpr uint8_t kFresh = 240;  // a fresh full-brightness byte; one fade step gives about 210
constexpr int kMessages = 900;   // 9 s at 100 a second: 300 passed on

std::vector<uint8_t> SpectrumBytes(int loudColumn) {
  std::vector<uint8_t> bytes(lighting::kSpectrumValues * 4, 0);
  if (loudColumn < 0) return bytes;
  for (int v = 0; v < 4; ++v) {
    const size_t at = static_cast<size_t>(5 * loudColumn + v) * 4;
    for (unsigned b = 0; b < 4; ++b) bytes[at + b] = static_cast<uint8_t>(static_cast<uint32_t>(kLoud) >> (8 * b));
  }
  return bytes;
}

struct FrameSeen {
  Clock::time_point at;
  std::vector<uint8_t> frame;
};

class CSpectrumBench {
 public:
  bool Open() {
    if (!m_kb.Open(m_vbus, "kb")) return false;
    m_kb.device.OnDeviceConnected();  // layout, settings, its light thread
    LightState light = m_kb.device.CurrentLightState();
    light.selectItem = 29;
    light.light = 4;
    m_kb.device.SetKeyboardLightState(light);
    AudioLightState audio;
    audio.audioMode = 0;  // bars in one colour: the frame shows the spectrum only
    audio.fgColorR = 255;
    m_kb.device.SetKeyboardAudioLightState(audio);
    m_kb.device.SetControlLight(true);
    // The light frames go out on the device's worker, as after a connect.
    m_kb.device.StartLightFrames();
    return m_kb.device.IsLightThreadRunning();
  }
  void Close() {
    m_kb.device.StopWorker();
    m_kb.device.StopLightThread();
  }

  // The frame bytes of each column's bar, drawn from band values given
  // straight to the keyboard.
  bool LearnColumns() {
    for (int column : kColumnsUsed) {
      std::vector<int> block(lighting::kSpectrumValues, 0);
      block[static_cast<size_t>(column)] = kLoud;
      std::vector<size_t> fresh;
      for (int tries = 0; tries < 100 && fresh.empty(); ++tries) {
        m_kb.device.OnAudioSpectrum(block.data(), static_cast<int>(block.size()));
        std::this_thread::sleep_for(10ms);
        const std::vector<uint8_t> frame = Frame();
        for (size_t i = 0; i < frame.size(); ++i)
          if (frame[i] >= kFresh) fresh.push_back(i);
      }
      if (fresh.empty()) return false;
      m_signatures.push_back(std::move(fresh));
      std::this_thread::sleep_for(150ms);  // faded out again
    }
    return true;
  }

  // Sends kMessages at 100 a second through `send`; the latency of each
  // passed-on message to the first frame carrying it.
  std::vector<double> Run(const std::function<void(const std::vector<uint8_t>&)>& send, size_t& lost) {
    std::atomic<bool> running{true};
    std::mutex seenMutex;
    std::vector<FrameSeen> seen;
    std::thread watch([&] {
      std::vector<uint8_t> last;
      while (running) {
        std::vector<uint8_t> frame = Frame();
        const auto at = Clock::now();
        if (frame != last) {
          std::lock_guard<std::mutex> lock(seenMutex);
          seen.push_back({at, frame});
          last = std::move(frame);
        }
        std::this_thread::sleep_for(200us);
      }
    });
    struct Sent {
      Clock::time_point at;
      size_t pattern;
    };
    std::vector<Sent> passedOn;
    auto next = Clock::now();
    size_t pattern = 0;
    for (int k = 0; k < kMessages; ++k) {
      const int phase = k % 3;  // 0: previous column falls, 1: quiet, 2: the new column (passed on)
      const auto at = Clock::now();
      send(SpectrumBytes(phase == 2 ? kColumnsUsed[pattern] : -1));
      if (phase == 2) {
        passedOn.push_back({at, pattern});
        pattern = (pattern + 1) % std::size(kColumnsUsed);
      }
      next += 10ms;
      std::this_thread::sleep_until(next);
    }
    std::this_thread::sleep_for(200ms);
    running = false;
    watch.join();

    // A fresh bar of a column within the next round of columns can only be
    // this message's; a message replaced by the next one before the light
    // thread drew it is never carried.
    std::vector<double> latencies;
    for (size_t j = 0; j < passedOn.size(); ++j) {
      const Sent& sent = passedOn[j];
      const size_t round = std::size(kColumnsUsed);
      const Clock::time_point until = j + round < passedOn.size() ? passedOn[j + round].at : Clock::time_point::max();
      const std::vector<size_t>& signature = m_signatures[sent.pattern];
      for (const FrameSeen& frame : seen) {
        if (frame.at < sent.at) continue;
        if (frame.at >= until) break;
        const bool carries = std::all_of(signature.begin(), signature.end(), [&](size_t i) {
          return i < frame.frame.size() && frame.frame[i] >= kFresh;
        });
        if (carries) {
          latencies.push_back(std::chrono::duration<double, std::milli>(frame.at - sent.at).count());
          break;
        }
      }
    }
    lost = passedOn.size() - latencies.size();
    return latencies;
  }

  keyboard::CVantorKeyboardDevice& Device() { return m_kb.device; }
  // Some LED of the frame freshly drawn.
  bool Lit() {
    const std::vector<uint8_t> frame = Frame();
    return std::any_of(frame.begin(), frame.end(), [](uint8_t v) { return v >= kFresh; });
  }

 private:
  std::vector<uint8_t> Frame() {
    std::vector<uint8_t> frame;
    m_kb.model.WithFirmware([&](emu::CKeyboardFirmware& f) {
      auto span = f.LightFrame();
      frame.assign(span.begin(), span.end());
    });
    return frame;
  }

  emu::CVirtualBus m_vbus;
  Keyboard m_kb;
  std::vector<std::vector<size_t>> m_signatures;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

void SpectrumLatency() {
  CSpectrumBench bench;
  if (!bench.Open() || !bench.LearnColumns()) {
    std::printf("spectrum latency: the keyboard's bars were not seen in its frames\n");
    bench.Close();
    return;
  }

  // Baseline, same run: the reduced values handed to the keyboard in this
  // thread, without the bus.
  lighting::CSoundData direct;
  size_t baselineLost = 0;
  const std::vector<double> baseline = bench.Run(
      [&](const std::vector<uint8_t>& bytes) {
        if (direct.TakeSpectrum(bytes.data(), bytes.size()))
          bench.Device().OnAudioSpectrum(direct.Block().data(), static_cast<int>(direct.Block().size()));
      },
      baselineLost);

  // The main window's side: the bus, the reduction, the keyboard. Before:
  // the values only stored in the engine, drawn at the spectrum mode's next
  // step, as the keyboard used to take them.
  lighting::CSoundData sound;
  std::mutex soundMutex;
  std::atomic<bool> drawnAtStep{false};
  CMessageBusServer server;
  const std::string path = RuntimeFolder() + "bench-lighting.bus";
  if (!server.Start(path, [&](int, const BusMessage& m) {
        std::lock_guard<std::mutex> lock(soundMutex);
        if (m.lParam != lighting::kSoundSpectrumKind || !sound.TakeSpectrum(m.data.data(), m.data.size())) return;
        const int count = static_cast<int>(sound.Block().size());
        if (drawnAtStep)
          bench.Device().LightEngine().OnAudioSpectrum(sound.Block().data(), count);
        else
          bench.Device().OnAudioSpectrum(sound.Block().data(), count);
      })) {
    std::printf("spectrum latency: no bus\n");
    bench.Close();
    return;
  }
  CMessageBusClient peer;
  if (!peer.Connect(path, "bench-capture")) {
    std::printf("spectrum latency: the peer did not connect\n");
    bench.Close();
    return;
  }
  auto viaBus = [&](const std::vector<uint8_t>& bytes) { peer.Send(BusMessage{"WM_COPYDATA", 0, 1, bytes}); };
  size_t lost = 0;
  const std::vector<double> measured = bench.Run(viaBus, lost);
  drawnAtStep = true;
  size_t beforeLost = 0;
  const std::vector<double> before = bench.Run(viaBus, beforeLost);
  peer.Close();
  server.Stop();
  bench.Close();

  std::printf(
      "peer's spectrum to the first frame carrying it, 100 messages/s: p99 %.2f ms (goal p99 < 10 ms)%s, median "
      "%.2f ms, %zu passed on, %zu replaced before they were drawn\n",
      Percentile(measured, 0.99), Percentile(measured, 0.99) < 10.0 ? "" : "  MISSED", Percentile(measured, 0.5),
      measured.size() + lost, lost);
  std::printf(
      "before, the same through the bus but drawn at the spectrum mode's next step (every %.2f ms, 2 light ticks): "
      "p99 %.2f ms, median %.2f ms, %zu replaced\n",
      2000.0 / light::kLightTicksPerSecond, Percentile(before, 0.99), Percentile(before, 0.5), beforeLost);
  std::printf(
      "baseline, the same values handed to the keyboard without the bus: p99 %.2f ms, median %.2f ms, %zu "
      "replaced; frames go out every %d ms\n",
      Percentile(baseline, 0.99), Percentile(baseline, 0.5), baselineLost, CVantorUSBDevice::kCableFrameMs);
}

// tarn-audio's part, in the same run: a tone starting in the null sink of a
// private sound server to the first keyboard frame that shows it, through
// the program, the bus, the reduction and the keyboard's spectrum mode;
// beside the time to the program's first bus frame that shows it.
constexpr int kTones = 12;

void ToneLatency() {
  audio::test::CPrivateSoundServer sound;
  std::string reason;
  if (!sound.Start(reason)) {
    std::printf("tone to keyboard frame: skipped, %s\n", reason.c_str());
    return;
  }
  CSpectrumBench bench;
  if (!bench.Open()) {
    bench.Close();
    return;
  }
  const int band = audio::CBandLayout(audio::test::kNullSinkRate).BandOf(1000.0);
  lighting::CSoundData data;
  std::mutex dataMutex;
  std::atomic<uint64_t> spectra{0};
  std::atomic<int64_t> toneOnBusNs{0};  // steady clock, 0 until the tone shows
  CMessageBusServer server;
  if (!server.Start(DefaultBusPath(), [&](int, const BusMessage& m) {
        if (m.lParam != lighting::kSoundSpectrumKind) return;
        ++spectra;
        if (m.data.size() >= static_cast<size_t>(band + 1) * 4 && toneOnBusNs == 0) {
          const size_t at = static_cast<size_t>(band) * 4;
          const int32_t value = static_cast<int32_t>(m.data[at] | m.data[at + 1] << 8 | m.data[at + 2] << 16 |
                                                     static_cast<uint32_t>(m.data[at + 3]) << 24);
          if (value > 4000) toneOnBusNs = Clock::now().time_since_epoch().count();
        }
        std::lock_guard<std::mutex> lock(dataMutex);
        if (data.TakeSpectrum(m.data.data(), m.data.size()))
          bench.Device().OnAudioSpectrum(data.Block().data(), static_cast<int>(data.Block().size()));
      })) {
    std::printf("tone to keyboard frame: no bus\n");
    bench.Close();
    return;
  }
  audio::test::CChildProcess program;
  if (!program.Start(TARN_AUDIO_PROGRAM, {"--rate", "60"}, {}, RuntimeFolder() + "audio.err")) {
    std::printf("tone to keyboard frame: tarn-audio did not start\n");
    server.Stop();
    bench.Close();
    return;
  }
  for (int waited = 0; spectra == 0 && waited < 10000; waited += 10) std::this_thread::sleep_for(10ms);

  audio::test::CSoundPlayer player;
  std::vector<double> toFrame, toBus;
  int stillLit = 0, notSeen = 0;
  for (int i = 0; i < kTones && spectra > 0; ++i) {
    // Silence until the keyboard has been dark for 300 ms (what the player
    // had buffered plays out first), then the tone at any phase.
    player.Silence();
    auto darkSince = Clock::now();
    for (const auto giveUp = Clock::now() + 5s; Clock::now() < giveUp && Clock::now() - darkSince < 300ms;) {
      if (bench.Lit()) darkSince = Clock::now();
      std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(7 * i));
    if (bench.Lit()) {
      ++stillLit;
      continue;
    }
    toneOnBusNs = 0;
    player.Play(audio::test::Sine(audio::test::kNullSinkRate, 1000.0, 0.3, audio::test::kNullSinkRate));
    Clock::time_point lit{};
    const auto deadline = Clock::now() + 3s;
    while (Clock::now() < deadline && !bench.Lit()) std::this_thread::sleep_for(200us);
    lit = Clock::now();
    Clock::time_point started;
    if (lit >= deadline || !player.SoundingSince(started)) {
      ++notSeen;
      continue;
    }
    toFrame.push_back(std::chrono::duration<double, std::milli>(lit - started).count());
    if (toneOnBusNs != 0)
      toBus.push_back(
          std::chrono::duration<double, std::milli>(Clock::time_point(Clock::duration(toneOnBusNs.load())) - started)
              .count());
  }
  player.Stop();
  program.Terminate();
  server.Stop();
  bench.Close();
  if (toFrame.empty()) {
    std::printf("tone to keyboard frame: no tone seen in the frames (%d lit in silence, %d not seen)\n", stillLit,
                notSeen);
    return;
  }
  const double median = Percentile(toFrame, 0.5);
  std::printf("tone in the sink to the first keyboard frame showing it: median %.1f ms (goal < 50 ms)%s, worst %.1f ms, "
              "%zu tones (%d lit in silence, %d not seen)\n",
              median, median < 50.0 ? "" : "  MISSED", Percentile(toFrame, 1.0), toFrame.size(), stillLit, notSeen);
  std::printf("baseline, the same tones to tarn-audio's first bus frame showing them: median %.1f ms, worst %.1f ms\n",
              Percentile(toBus, 0.5), Percentile(toBus, 1.0));
}

}  // namespace
}  // namespace tarn

int main() {
  // A runtime folder of its own: the bus and the sound server of this run
  // meet no running Tarn.
  char folder[] = "/tmp/tarn-bench-lighting-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 2;
  setenv("TARN_TEST_HOME", folder, 1);
  setenv("XDG_RUNTIME_DIR", folder, 1);
  tarn::SyncThreadCpu();
  tarn::LightThreadWakeUps();
  tarn::SpectrumLatency();
  tarn::ToneLatency();
  const std::string remove = std::string("rm -rf '") + folder + "'";
  return system(remove.c_str()) == 0 ? 0 : 3;
}
