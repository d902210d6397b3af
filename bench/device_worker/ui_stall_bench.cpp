// How long the UI thread stops answering while the keyboard's exchanges run,
// and how many light frames the cable carries while the UI thread is kept
// busy. Every figure stands beside the same case with the exchanges on the
// UI thread, as the selector entry's timers ran them before the device
// worker (the baseline). Links answer each report 1 ms late on the cable
// and 8 ms late through the receiver.
//   stall: a 1 ms probe timer on the UI thread; the longest gap beyond its
//          period while the case runs.
// Goals (worker): no stall over 16 ms; frames at 200 per second within 2 %
// on an instant cable, and at least 95 % of the link's ceiling with 1 ms
// per report, busy UI or not. On a loaded machine the scheduler's delays
// show as stalls too: run it alone, or with a real-time policy
// (chrt -f 1 bench_ui_stall).
//   bench_ui_stall [seconds of streaming, default 10]
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "device/hid_path.h"
#include "device/keyboard/keyboard_device.h"
#include "emulator/virtual_keyboard.h"
#include "tests/support/worker_test_support.h"

namespace {

using namespace tarn;
using namespace tarn::keyboard;
using emu::KeyboardLink;

constexpr int kCableLatencyMs = 1;
constexpr int kReceiverLatencyMs = 8;
constexpr double kStallGoalMs = 16.0;

// The page side: work handed to the UI thread goes through its event queue.
class CBenchHost : public test::StandInPageHost {
 public:
  explicit CBenchHost(QObject* ui) : m_ui(ui) {}
  void RunOnUiThread(std::function<void()> work) override {
    if (QThread::currentThread() == m_ui->thread()) {
      work();
      return;
    }
    QMetaObject::invokeMethod(m_ui, std::move(work), Qt::QueuedConnection);
  }

 private:
  QObject* m_ui;
};

// The longest gap of a 1 ms timer beyond its period.
class CStallProbe {
 public:
  CStallProbe() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      const qint64 now = m_clock.nsecsElapsed();
      if (m_last >= 0) m_worst = std::max(m_worst, static_cast<double>(now - m_last) / 1e6 - 1.0);
      m_last = now;
    });
  }
  void Start() {
    m_worst = 0;
    m_last = -1;
    m_clock.start();
    m_timer.start();
  }
  double Stop() {
    m_timer.stop();
    return std::max(0.0, m_worst);
  }

 private:
  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_last = -1;
  double m_worst = 0;
};

void RunUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void RunFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  RunUntil([&] { return timer.elapsed() >= ms; });
}

// One keyboard on its own bus, both links plugged, the cable's open.
struct Rig {
  explicit Rig(QObject* ui) : host(ui) {
    keyboard.SetLatency(KeyboardLink::Cable, kCableLatencyMs);
    keyboard.SetLatency(KeyboardLink::Receiver, kReceiverLatencyMs);
    cablePath = MakeHidInterfacePath(0x320F, 0x5055, 1, 4, keyboard.Plug(bus, KeyboardLink::Cable, "cable"));
    receiverPath = MakeHidInterfacePath(0x320F, 0x5088, 1, 4, keyboard.Plug(bus, KeyboardLink::Receiver, "rx"));
    device = std::make_unique<CVantorKeyboardDevice>();
    device->m_strProfileName = "profile1";
    device->SetPageHost(&host);
    device->OpenCommandLink(false, cablePath);
  }
  ~Rig() { device->StopWorker(); }
  void ConnectNow() {
    device->OnDeviceConnected();
    device->StopLightThread();
  }
  uint64_t FramePackets() {
    uint64_t packets = 0;
    keyboard.WithFirmware([&](emu::CKeyboardFirmware& f) { packets = f.LightFramePacketCount(); });
    return packets;
  }
  double PacketsPerFrame() {
    unsigned keys = 0;
    keyboard.WithFirmware([&](emu::CKeyboardFirmware& f) { keys = f.KeyCount(); });
    return std::ceil(keys * 3.0 / 56.0);
  }
  void SetMode(uint8_t mode) {
    LightState light = device->CurrentLightState();
    light.selectItem = mode;
    device->SetKeyboardLightState(light);
  }

  CBenchHost host;
  emu::CVirtualBus bus;
  emu::CVirtualKeyboard keyboard;
  std::string cablePath, receiverPath;
  std::unique_ptr<CVantorKeyboardDevice> device;
};

enum class Mode { OnUiThread, OnWorker };

// Runs `start` from the event loop and measures the stall until it calls
// its `finished`.
double MeasureStall(const std::function<void(std::function<void()>)>& start) {
  CStallProbe probe;
  probe.Start();
  RunFor(20);
  bool finished = false;
  QTimer::singleShot(0, [&] { start([&] { finished = true; }); });
  RunUntil([&] { return finished; });
  RunFor(20);
  return probe.Stop();
}

// Runs `work` as the mode has it: at once on the UI thread, or on the
// worker with `ui` (may be empty) and `finished` after it on the UI thread.
void Run(Mode mode, CVantorUSBDevice& device, std::function<int()> work, std::function<void()> finished) {
  if (mode == Mode::OnUiThread) {
    work();
    finished();
    return;
  }
  device.Post(std::move(work), [finished = std::move(finished)](int) { finished(); });
}

double Connect(QObject* ui, Mode mode) {
  Rig rig(ui);
  return MeasureStall([&](std::function<void()> finished) {
    if (mode == Mode::OnUiThread) {
      rig.ConnectNow();
      finished();
      return;
    }
    auto uiHalf = std::make_shared<std::function<void()>>();
    CVantorKeyboardDevice* device = rig.device.get();
    device->Post(
        [device, uiHalf] {
          *uiHalf = device->ConnectOnWorker();
          return 1;
        },
        [device, uiHalf, finished](int) {
          (*uiHalf)();
          device->StopLightThread();
          finished();
        });
  });
}

double ProfileSwitch(QObject* ui, Mode mode) {
  Rig rig(ui);
  rig.device->OpenCommandLink(true, rig.receiverPath);
  rig.ConnectNow();
  return MeasureStall([&](std::function<void()> finished) {
    CVantorKeyboardDevice* device = rig.device.get();
    if (mode == Mode::OnUiThread) {
      device->DownloadProfile();
      finished();
      return;
    }
    Run(mode, *device, device->PrepareProfileDownload(), finished);
  });
}

double SettingsClicks(QObject* ui, Mode mode) {
  Rig rig(ui);
  rig.ConnectNow();
  return MeasureStall([&](std::function<void()> finished) {
    CVantorKeyboardDevice* device = rig.device.get();
    auto clicks = std::make_shared<int>(0);
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(30);
    QObject::connect(timer.get(), &QTimer::timeout, [=] {
      const bool on = ++*clicks % 2 == 1;
      const bool last = *clicks == 10;
      if (last) timer->stop();
      if (mode == Mode::OnUiThread) {
        device->SetWFlag(on);
        if (last) finished();
        return;
      }
      KeyboardStages stages = device->Stages();
      stages.SetWFlag(on ? 1 : 0);
      device->SetStages(stages.words[0], stages.words[1], stages.words[2]);
      device->SaveProfile();
      device->PostSettingsWrite(0, 0, [=](int) {
        if (last) finished();
      });
    });
    timer->start();
  });
}

double SilentReceiverSwitch(QObject* ui, Mode mode) {
  Rig rig(ui);
  rig.ConnectNow();
  rig.keyboard.Node(KeyboardLink::Receiver)->InjectFault(emu::Fault::NoReply, 1000);
  return MeasureStall([&](std::function<void()> finished) {
    CVantorKeyboardDevice* device = rig.device.get();
    const std::string path = rig.receiverPath;
    Run(
        mode, *device,
        [device, path] {
          device->OpenCommandLink(true, path);
          return device->IsLinkAlive() ? 1 : 0;
        },
        finished);
  });
}

struct Streaming {
  double stallMs = 0;
  double framesPerSecond = 0;
};

// Host-driven lighting for `seconds`: the frame timer on the UI thread, or
// the worker's frames with the UI timer painting only. `busy`: a modal
// dialog is open and the UI thread works 100 ms of every second.
Streaming Stream(QObject* ui, Mode mode, int cableLatencyMs, bool busy, int seconds) {
  Rig rig(ui);
  rig.keyboard.SetLatency(KeyboardLink::Cable, cableLatencyMs);
  rig.ConnectNow();
  rig.SetMode(29);
  rig.device->SetControlLight(true);
  CVantorKeyboardDevice* device = rig.device.get();
  // The selector entry's light timer: single shot, armed again after each tick.
  QTimer lights;
  lights.setSingleShot(true);
  lights.setTimerType(Qt::PreciseTimer);
  QObject::connect(&lights, &QTimer::timeout, [&] {
    if (mode == Mode::OnUiThread)
      device->RefreshLights();
    else
      device->PaintLights();
    lights.start(CVantorUSBDevice::kCableFrameMs);
  });
  QTimer chores;
  chores.setInterval(1000);
  QObject::connect(&chores, &QTimer::timeout, [] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < end) {
    }
  });
  if (mode == Mode::OnWorker) device->StartLightFrames();
  lights.start(CVantorUSBDevice::kCableFrameMs);
  RunFor(300);  // the stream settles
  CStallProbe probe;
  probe.Start();
  const uint64_t before = rig.FramePackets();
  QElapsedTimer clock;
  clock.start();
  if (busy) {
    chores.start();
    QDialog dialog;
    QTimer::singleShot(seconds * 1000, &dialog, [&] { dialog.done(0); });
    dialog.exec();
    chores.stop();
  } else {
    RunFor(seconds * 1000);
  }
  const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  Streaming result;
  result.framesPerSecond = static_cast<double>(rig.FramePackets() - before) / rig.PacketsPerFrame() / elapsed;
  result.stallMs = probe.Stop();
  lights.stop();
  return result;
}

// Frames written one after the other on the calling thread, per second.
double BackToBackFrames(QObject* ui, int seconds) {
  Rig rig(ui);
  rig.ConnectNow();
  rig.SetMode(29);
  rig.device->SetControlLight(true);
  RunUntil([&] { return !rig.device->IsBusy(); });
  const uint64_t before = rig.FramePackets();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < seconds * 1000) rig.device->WriteLightFrame();
  const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  return static_cast<double>(rig.FramePackets() - before) / rig.PacketsPerFrame() / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The keyboard writes its profile: keep it out of the user's folders.
  const std::string scratch = "/tmp/tarn_bench_ui_stall_" + std::to_string(::getpid());
  setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
  setenv("TARN_DATA_DIR", TARN_SOURCE_DIR, 0);
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  QObject ui;
  bool ok = true;

  std::printf("%-58s %12s %12s\n", "UI thread's longest stall", "UI thread", "worker");
  struct StallCase {
    const char* name;
    double (*measure)(QObject*, Mode);
  } stalls[] = {
      {"connect (cable)", Connect},
      {"profile switch (receiver)", ProfileSwitch},
      {"ten quick settings clicks (cable)", SettingsClicks},
      {"link switch to a silent receiver", SilentReceiverSwitch},
  };
  for (const StallCase& c : stalls) {
    const double before = c.measure(&ui, Mode::OnUiThread);
    const double after = c.measure(&ui, Mode::OnWorker);
    std::printf("  %-56s %9.1f ms %9.1f ms\n", c.name, before, after);
    std::fflush(stdout);
    ok = ok && after <= kStallGoalMs;
  }
  const Streaming streamBefore = Stream(&ui, Mode::OnUiThread, kCableLatencyMs, false, seconds);
  const Streaming streamAfter = Stream(&ui, Mode::OnWorker, kCableLatencyMs, false, seconds);
  std::printf("  %-56s %9.1f ms %9.1f ms\n", "light streaming (cable)", streamBefore.stallMs, streamAfter.stallMs);
  std::printf("  (goal: at most %.0f ms with the worker)\n", kStallGoalMs);
  ok = ok && streamAfter.stallMs <= kStallGoalMs;

  // The link's ceiling: frames sent back to back with nothing else running.
  // Nominally 1000 / packets per frame; the virtual link's own transport
  // costs a little on top of its 1 ms, so the goal counts from what it
  // carries at most.
  const double nominal = 1000.0 / (kCableLatencyMs * Rig(&ui).PacketsPerFrame());
  const double ceiling = std::min(nominal, BackToBackFrames(&ui, seconds));
  std::printf("\nlink ceiling at 1 ms per report: %.1f frames/s nominal, %.1f carried back to back\n", nominal,
              ceiling);
  std::printf("%-58s %12s %12s\n", "light frames per second on the cable", "UI thread", "worker");
  struct RateCase {
    const char* name;
    int latency;
    bool busy;
    double goal;
    double tolerance;  // below the goal; 2 % around 200, 5 % under the ceiling
  } rates[] = {
      {"instant link, UI idle", 0, false, 200.0, 0.02},
      {"instant link, UI busy (modal dialog, 100 ms a second)", 0, true, 200.0, 0.02},
      {"1 ms per report, UI idle", kCableLatencyMs, false, ceiling, 0.05},
      {"1 ms per report, UI busy", kCableLatencyMs, true, ceiling, 0.05},
  };
  for (const RateCase& c : rates) {
    const double before = c.latency == kCableLatencyMs && !c.busy
                              ? streamBefore.framesPerSecond
                              : Stream(&ui, Mode::OnUiThread, c.latency, c.busy, seconds).framesPerSecond;
    const double after = c.latency == kCableLatencyMs && !c.busy
                             ? streamAfter.framesPerSecond
                             : Stream(&ui, Mode::OnWorker, c.latency, c.busy, seconds).framesPerSecond;
    const bool met = after >= c.goal * (1.0 - c.tolerance) && (c.goal < 200.0 || after <= c.goal * 1.02);
    std::printf("  %-56s %12.1f %12.1f  (goal %.1f, %s)\n", c.name, before, after, c.goal, met ? "met" : "MISSED");
    std::fflush(stdout);
    ok = ok && met;
  }
  std::system(("rm -rf '" + scratch + "'").c_str());
  std::printf(ok ? "all goals met\n" : "GOAL MISSED\n");
  return ok ? 0 : 1;
}
