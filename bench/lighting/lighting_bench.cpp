// The main window's lighting services, measured in one run:
//  - the sync-light thread's CPU with two keyboards synchronised (goal: under
//    1 % of one core) and with none taking part (goal: under 0.05 %), beside
//    the same process with the thread stopped;
//  - the time from a peer's spectrum message to the first keyboard frame
//    that shows it, at 100 messages a second (goal: p99 under 10 ms), beside
//    the pace the keyboard's spectrum mode steps at.
// Keyboards are emulated on a virtual bus behind the real transport; the
// spectrum travels over the real message bus.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/hid_path.h"
#include "device/keyboard/keyboard_device.h"
#include "device/light/light_clock.h"
#include "emulator/virtual_keyboard.h"
#include "lighting/sound_data.h"
#include "lighting/sync_light_thread.h"
#include "platform/message_bus.h"
#include "platform/paths.h"

namespace tarn {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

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
  const uint64_t steps0 = thread.Steps();
  const double synced = CpuShare(3000ms);
  const uint64_t steps = thread.Steps() - steps0;
  thread.Stop();
  std::printf(
      "sync-light thread, two keyboards synchronised (breathing, fastest): %.3f %% of one core (goal < 1 %%), %llu "
      "steps in 3 s\n",
      synced, static_cast<unsigned long long>(steps));
  std::printf("sync-light thread, none taking part: %.3f %% of one core (goal < 0.05 %%)\n", idle);
  std::printf("baseline, same process without the thread: %.3f %% of one core\n", baseline);
}

// Key LEDs lit in a frame (the spectrum bars light from the bottom row up).
bool FrameLit(const std::vector<uint8_t>& frame) {
  return std::any_of(frame.begin(), frame.end(), [](uint8_t v) { return v > 100; });
}

void SpectrumLatency() {
  emu::CVirtualBus vbus;
  Keyboard kb;
  if (!kb.Open(vbus, "kb")) return;
  kb.device.OnDeviceConnected();  // layout, settings, its light thread
  LightState light = kb.device.CurrentLightState();
  light.selectItem = 29;
  light.light = 4;
  kb.device.SetKeyboardLightState(light);
  AudioLightState audio;
  audio.audioMode = 0;  // bars in one colour: the frame shows the spectrum only
  audio.fgColorR = 255;
  kb.device.SetKeyboardAudioLightState(audio);
  kb.device.SetControlLight(true);

  // The main window's side: the bus, the reduction, the keyboard.
  lighting::CSoundData sound;
  std::mutex soundMutex;
  CMessageBusServer server;
  const std::string path = RuntimeFolder() + "bench-lighting.bus";
  if (!server.Start(path, [&](int, const BusMessage& m) {
        std::lock_guard<std::mutex> lock(soundMutex);
        if (m.lParam == 1 && sound.TakeSpectrum(m.data.data(), m.data.size()))
          kb.device.OnAudioSpectrum(sound.Block().data(), static_cast<int>(sound.Block().size()));
      })) {
    std::printf("spectrum latency: no bus\n");
    return;
  }
  // The selector entry's refresh timer on the cable: a frame every 5 ms.
  std::atomic<bool> running{true};
  std::thread refresh([&] {
    while (running) {
      kb.device.RefreshLights();
      std::this_thread::sleep_for(5ms);
    }
  });
  // Watches the model for frames turning lit.
  std::mutex litMutex;
  std::vector<Clock::time_point> litAt;
  std::thread watch([&] {
    bool wasLit = false;
    while (running) {
      std::vector<uint8_t> frame;
      kb.model.WithFirmware([&](emu::CKeyboardFirmware& f) {
        auto span = f.LightFrame();
        frame.assign(span.begin(), span.end());
      });
      const bool lit = FrameLit(frame);
      if (lit && !wasLit) {
        std::lock_guard<std::mutex> lock(litMutex);
        litAt.push_back(Clock::now());
      }
      wasLit = lit;
      std::this_thread::sleep_for(500us);
    }
  });

  CMessageBusClient peer;
  peer.Connect(path, "bench-capture");
  std::vector<Clock::time_point> passedOn;
  auto next = Clock::now();
  for (int k = 1; k <= 600; ++k) {
    // Alternating silence and sound: every difference is large.
    std::vector<int32_t> values(500, k % 2 ? 4000 : 0);
    std::vector<uint8_t> bytes(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i)
      for (unsigned b = 0; b < 4; ++b)
        bytes[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(values[i]) >> (8 * b));
    // Each drawing is shown once (the step after it draws silence), so the
    // frame goes dark between passed-on messages and the next lit frame is
    // the one carrying the latest.
    const auto sent = Clock::now();
    peer.Send(BusMessage{"WM_COPYDATA", 0, 1, bytes});
    if (k % 3 == 0) passedOn.push_back(sent);
    next += 10ms;
    std::this_thread::sleep_until(next);
  }
  std::this_thread::sleep_for(200ms);
  running = false;
  refresh.join();
  watch.join();
  server.Stop();
  kb.device.StopLightThread();

  std::vector<double> latencies;
  for (const auto& sent : passedOn) {
    auto found = std::lower_bound(litAt.begin(), litAt.end(), sent);
    if (found != litAt.end()) latencies.push_back(std::chrono::duration<double, std::milli>(*found - sent).count());
  }
  if (latencies.empty()) {
    std::printf("spectrum latency: no lit frame seen\n");
    return;
  }
  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double p) {
    return latencies[std::min(latencies.size() - 1, static_cast<size_t>(p * latencies.size()))];
  };
  std::printf(
      "spectrum message to the first frame showing it, 100 messages/s: median %.2f ms, p99 %.2f ms (goal p99 < 10 ms), "
      "%zu samples\n",
      pct(0.5), pct(0.99), latencies.size());
  std::printf("baseline, the spectrum mode's step period (2 light ticks): %.2f ms; the refresh period: 5 ms\n",
              2000.0 / light::kLightTicksPerSecond);
}

}  // namespace
}  // namespace tarn

int main() {
  tarn::SyncThreadCpu();
  tarn::SpectrumLatency();
  return 0;
}
