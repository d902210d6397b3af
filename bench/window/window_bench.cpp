// The program as a user runs it, with the virtual keyboard on the cable.
//
//   bench_window cpu [seconds [phase]]
//                                the whole process's CPU over each phase
//                                (default 30 s): a still hardware light mode
//                                with the window shown, the same hidden, an
//                                animated one shown, behind another
//                                program's window and hidden, mode 29
//                                streaming shown, the same hidden. Goals:
//                                under 0.5 % of a core in the hardware mode,
//                                5 % streaming shown, 2 % streaming hidden.
//                                Baseline from the same run: the shown phases
//                                again with the whole page repainted on every
//                                5 ms light tick, as the window used to.
//                                With a phase, only the phases whose name
//                                starts so ("hardware", "animated", "mode 29").
//   bench_window soak [minutes]  the window shown and the keyboard streaming
//                                (default 10 min); resident memory at the end
//                                within 5 % of minute one.
//
// The keyboard is the emulated one served by tarn-vkbd in a process of its
// own, as a real keyboard is not part of the program: the figures are the
// program's, and the model's own CPU is printed beside them.
//
// Run it under a display (xvfb-run) for figures that include painting.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/keyboard_page/keyboard_page_ui.h"
#include "app/main_wnd.h"
#include "app/pages/device_pages.h"
#include "app/pages/virtual_devices.h"
#include "app/startup.h"
#include "bench/event_pump.h"
#include "bench/process_cpu.h"
#include "bench/program_home.h"
#include "platform/paths.h"

namespace {

using namespace tarn;
using bench::ProcessCpuSeconds;
using bench::PumpUntil;

constexpr uint8_t kHardwareMode = 0;
constexpr uint8_t kAnimatedHardwareMode = 4;  // colour cycle: every LED changes at every step
constexpr uint8_t kStreamedMode = 29;
constexpr int kSpectrumBands = 25;
constexpr int kSoundPeriodMs = 33;  // a sound source at about 30 updates a second
constexpr int kOldLightTickMs = 5;

void RunEventLoopFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct CpuShare {
  double program = 0;  // percent of one core
  double model = 0;    // the keyboard model's process
  double frames = 0;   // preview frames a second that reached the screen
};

// Percent of one core that the program and the keyboard model used over
// `seconds`, and the preview frames the page flushed meanwhile.
CpuShare MeasureCpu(int seconds, pid_t modelPid, const CKeyboardPageUI* page) {
  const double before = ProcessCpuSeconds();
  const double modelBefore = ProcessCpuSeconds(modelPid);
  const int flushesBefore = page->LightFlushCount();
  QElapsedTimer wall;
  wall.start();
  RunEventLoopFor(seconds * 1000);
  const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  return {100.0 * (ProcessCpuSeconds() - before) / elapsed,
          100.0 * (ProcessCpuSeconds(modelPid) - modelBefore) / elapsed,
          (page->LightFlushCount() - flushesBefore) / elapsed};
}

class CBench {
 public:
  bool Start(int argc, char** argv) {
    const std::string dir = RuntimeFolder() + "vkbd";
    m_model.start(TARN_VKBD, {QString::fromStdString("--dir=" + dir), "--plug=cable"});
    if (!m_model.waitForStarted() || !m_model.waitForReadyRead(5000) || !m_model.readLine().startsWith("serving ")) {
      std::fprintf(stderr, "tarn-vkbd did not serve the keyboard\n");
      return false;
    }
    std::string dirOption = "--virtual-dir=" + dir;
    char* options[] = {argv[0], dirOption.data(), nullptr};
    if (!SetUpVirtualDevices(2, options)) {
      std::fprintf(stderr, "virtual keyboard: %s\n", VirtualDevicesError().c_str());
      return false;
    }
    (void)argc;
    if (m_startup.Start() != CStartup::Result::Run) {
      std::fprintf(stderr, "the program did not start\n");
      return false;
    }
    m_wnd = m_startup.GetMainWnd();
    if (!PumpUntil([this] { return m_wnd->isVisible() && Page() != nullptr; }, 15000, 10) ||
        !PumpUntil([this] { return Keyboard() != nullptr && Keyboard()->IsLightThreadRunning(); }, 15000, 10)) {
      std::fprintf(stderr, "the keyboard did not connect\n");
      return false;
    }
    // The page and its keyboard stay for the whole run: looked up once, so
    // that the bench's own timers cost next to nothing.
    m_page = Page();
    m_keyboard = Keyboard();
    m_page->SetFunctionPage(1);  // the lighting page: LED buttons show colours
    // A sound source for the sound-driven mode, running while it is chosen.
    QObject::connect(&m_sound, &QTimer::timeout, [this] { FeedSound(); });
    // What the window used to do: the whole page repainted on every light
    // tick while the window was active.
    QObject::connect(&m_oldRepaint, &QTimer::timeout, [this] {
      if (m_wnd->isActiveWindow()) m_page->update();
    });
    return true;
  }

  CKeyboardPageUI* Page() const {
    return m_wnd->Pages() != nullptr ? dynamic_cast<CKeyboardPageUI*>(m_wnd->Pages()->CurrentPage()) : nullptr;
  }
  keyboard::CVantorKeyboardDevice* Keyboard() const {
    CKeyboardPageUI* page = Page();
    return page != nullptr ? page->Keyboard() : nullptr;
  }

  void SetMode(uint8_t mode) {
    if (mode == kStreamedMode)
      m_sound.start(kSoundPeriodMs);
    else
      m_sound.stop();
    LightState state = m_keyboard->CurrentLightState();
    state.selectItem = mode;
    state.light = 4;
    state.speed = 2;
    m_keyboard->SetKeyboardLightState(state);
    RunEventLoopFor(1000);  // settle
  }

  // Shown and active, shown behind another program's window, or hidden.
  enum class View { Shown, Behind, Hidden };
  void Show(View view) {
    if (view == View::Hidden) {
      m_front.hide();
      m_wnd->hide();
    } else {
      m_wnd->showNormal();
      if (view == View::Behind) {
        m_front.setWindowTitle("another program");
        m_front.resize(400, 300);
        m_front.show();
        m_front.raise();
        m_front.activateWindow();
        PumpUntil([this] { return !m_wnd->isActiveWindow(); }, 3000, 10);
      } else {
        m_front.hide();
        m_wnd->activateWindow();
        m_wnd->raise();
      }
    }
    RunEventLoopFor(1000);
  }

  void OldRepaint(bool on) {
    if (on) {
      m_oldRepaint.start(kOldLightTickMs);
    } else {
      m_oldRepaint.stop();
    }
  }

  int Finish() {
    m_sound.stop();
    m_oldRepaint.stop();
    QTimer::singleShot(0, m_wnd, [this] { m_wnd->OnMenuCommand("exit"); });
    int code = m_startup.Exec();
    m_startup.Shutdown();
    TearDownVirtualDevices();
    m_model.write("quit\n");
    if (!m_model.waitForFinished(5000)) m_model.kill();
    return code;
  }

  pid_t ModelPid() const { return static_cast<pid_t>(m_model.processId()); }
  const CKeyboardPageUI* PageUi() const { return m_page; }

 private:
  void FeedSound() {
    keyboard::CVantorKeyboardDevice* device = m_keyboard;
    ++m_nSoundStep;
    int values[kSpectrumBands];
    for (int i = 0; i < kSpectrumBands; ++i)
      values[i] = static_cast<int>(1000.0 + 900.0 * std::sin(0.3 * m_nSoundStep + 0.5 * i));
    device->OnAudioSpectrum(values, kSpectrumBands);
  }

  QProcess m_model;  // the emulated keyboard
  CStartup m_startup;
  CMainWnd* m_wnd = nullptr;
  CKeyboardPageUI* m_page = nullptr;
  keyboard::CVantorKeyboardDevice* m_keyboard = nullptr;
  QWidget m_front;  // another program's window, for the window behind it
  QTimer m_sound;
  QTimer m_oldRepaint;
  int m_nSoundStep = 0;
};

bool Report(const char* what, const CpuShare& share, double baseline, double goal) {
  const bool ok = share.program < goal;
  std::printf("%-46s %7.2f %% of a core   (", what, share.program);
  if (baseline >= 0) std::printf("before %6.2f %%, ", baseline);
  std::printf("goal < %.1f %%; keyboard model %.2f %%; %.1f preview frames/s) %s\n", goal, share.model, share.frames,
              ok ? "ok" : "MISSED");
  std::fflush(stdout);
  return ok;
}

int RunCpu(CBench& bench, int seconds, const std::string& only) {
  using View = CBench::View;
  struct Phase {
    const char* name;
    uint8_t mode;
    View view;
    double goal;
  } phases[] = {
      {"hardware mode, window shown", kHardwareMode, View::Shown, 0.5},
      {"hardware mode, window hidden", kHardwareMode, View::Hidden, 0.5},
      {"animated hardware mode, window shown", kAnimatedHardwareMode, View::Shown, 0.5},
      {"animated hardware mode, window behind another", kAnimatedHardwareMode, View::Behind, 0.5},
      {"animated hardware mode, window hidden", kAnimatedHardwareMode, View::Hidden, 0.5},
      {"mode 29 streaming, window shown", kStreamedMode, View::Shown, 5.0},
      {"mode 29 streaming, window hidden", kStreamedMode, View::Hidden, 2.0},
  };
  bool ok = true;
  for (const Phase& phase : phases) {
    if (!only.empty() && std::string(phase.name).rfind(only, 0) != 0) continue;
    bench.SetMode(phase.mode);
    bench.Show(phase.view);
    double baseline = -1;
    if (phase.view == View::Shown) {
      bench.OldRepaint(true);
      baseline = MeasureCpu(seconds, bench.ModelPid(), bench.PageUi()).program;
      bench.OldRepaint(false);
      // Two hundred whole repaints a second leave Qt's pixmap cache full of
      // style pixmaps, which its timer then thins out every ten seconds:
      // that is the baseline's cost, not the phase's.
      QPixmapCache::clear();
      RunEventLoopFor(500);
    }
    ok &= Report(phase.name, MeasureCpu(seconds, bench.ModelPid(), bench.PageUi()), baseline, phase.goal);
  }
  return ok ? 0 : 1;
}

int RunSoak(CBench& bench, int minutes) {
  bench.SetMode(kStreamedMode);
  bench.Show(CBench::View::Shown);
  long first = 0;
  for (int minute = 1; minute <= minutes; ++minute) {
    RunEventLoopFor(60 * 1000);
    const long rss = ResidentKb();
    if (minute == 1) first = rss;
    std::printf("minute %2d: resident %7ld kB  (%+.1f %% of minute one)\n", minute, rss,
                100.0 * static_cast<double>(rss - first) / static_cast<double>(first));
    std::fflush(stdout);
  }
  const long last = ResidentKb();
  const double growth = 100.0 * static_cast<double>(last - first) / static_cast<double>(first);
  const bool ok = std::fabs(growth) <= 5.0;
  std::printf("%-40s %+7.2f %%   (goal within 5 %% of minute one) %s\n", "resident memory at the end", growth,
              ok ? "ok" : "MISSED");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "cpu";
  if (what != "cpu" && what != "soak") {
    std::fprintf(stderr, "usage: bench_window cpu [seconds [phase]] | soak [minutes]\n");
    return 2;
  }
  const int amount = argc > 2 ? std::max(1, std::atoi(argv[2])) : (what == "cpu" ? 30 : 10);
  bench::CProgramHome home("window");
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  CBench bench;
  if (!bench.Start(argc, argv)) return 1;
  int result = what == "cpu" ? RunCpu(bench, amount, argc > 3 ? argv[3] : "") : RunSoak(bench, amount);
  int code = bench.Finish();
  return result != 0 || code != 0 ? 1 : 0;
}
