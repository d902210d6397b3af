// Recording on a private Xvfb: an XTEST key (flushed) until its action is in
// the macro's list, through capture, the queue to the UI thread and the
// recorder; the baseline is a bare RECORD client in the same run. Then a
// macro of 4000 actions read into the list and saved.
#include <linux/input.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "bench/macro_document_timing.h"
#include "macro/device_hook.h"
#include "macro/macro_editor.h"
#include "macro/macro_event.h"
#include "macro/macro_recorder.h"
#include "platform/paths.h"
#include "tests/support/xvfb_server.h"

namespace tarn {
namespace {

using Clock = std::chrono::steady_clock;
// Each round is a press and a release, so Measure waits for up to 2000 events but samples only the
// presses, giving at most 1000 samples.
constexpr int kKeys = 1000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double p50;
  double p99;
};

// Sorts its own copy and picks the elements at size/2 and size*99/100. For example, 1000 samples
// give indices 500 and 990, and the 10 rounds from LoadAndSave give 5 and 9. The vector must not
// be empty, which is why main checks for at least 100 samples first.
Figures Percentiles(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// Taps keys alternately so no press is taken for a repeat; measures from the
// injection to `seen(n)`.
template <class Wait>
std::vector<double> Measure(const test::CXvfbServer& server, Wait waitFor) {
  std::vector<double> samples;
  const uint16_t keys[] = {KEY_A, KEY_S};
  for (int i = 0; i < kKeys; ++i) {
    const uint16_t key = keys[i % 2];
    const Clock::time_point start = Clock::now();
    server.Key(key, true);
    // Every press and every release counts as one event, so press i is event 2i+1 and its release
    // is 2i+2. A wait that fails ends the loop early, and main then reports too few samples.
    if (!waitFor(i * 2 + 1)) break;
    samples.push_back(Ms(Clock::now() - start));
    // The release is not timed, but it is still awaited so that the next press starts with nothing
    // in flight.
    server.Key(key, false);
    waitFor(i * 2 + 2);
  }
  return samples;
}

// A bare RECORD client: the capture thread's callback is the end point.
std::vector<double> BareRecord(const test::CXvfbServer& server) {
  std::unique_ptr<CInputCaptureBase> capture = MakeRecordCapture(SystemClock(), server.Name());
  std::mutex lock;
  std::condition_variable signal;
  // Counts every event the capture thread delivers; it is read and written only under the lock.
  int seen = 0;
  std::string why;
  if (!capture->Start(false, [&](const InputEvent&) {
        std::lock_guard<std::mutex> guard(lock);
        ++seen;
        signal.notify_all();
      }, &why)) {
    std::fprintf(stderr, "RECORD cannot start: %s\n", why.c_str());
    return {};
  }
  std::vector<double> samples = Measure(server, [&](int count) {
    std::unique_lock<std::mutex> guard(lock);
    // Returns false once 5 s pass without the count being reached, which ends Measure.
    return signal.wait_for(guard, std::chrono::seconds(5), [&] { return seen >= count; });
  });
  capture->Stop();
  return samples;
}

// The whole path: capture, the queue, the UI thread (this one), the recorder.
std::vector<double> ToTheRow(const test::CXvfbServer& server) {
  std::mutex lock;
  std::condition_variable signal;
  // Work that the hook posts for the UI thread; here the measuring thread is the UI thread and
  // drains this queue inside its wait.
  std::deque<std::function<void()>> posted;
  CDeviceHook hook([&] { return std::unique_ptr<IInputCapture>(MakeRecordCapture(SystemClock(), server.Name())); },
                   [&](std::function<void()> work) {
                     std::lock_guard<std::mutex> guard(lock);
                     posted.push_back(std::move(work));
                     signal.notify_all();
                   });
  // Forwards only key events to the recorder; the wait checks the size of this list.
  struct CTarget : IHookTarget {
    void OnHookKey(int, const HookKey& key) override { recorder.OnKey(key.down, key.code, key.tick); }
    void OnHookMouse(int, const HookMouse&) override {}
    void OnHookEnded(CaptureEnd) override {}
    CMacroEventList list;
    CMacroRecorder recorder{list};
  } target;
  // The recorder is begun before the hooks are installed, so it is already recording when the
  // first posted key runs.
  target.recorder.Begin(kRecordRealTime, kHookRecordAppend, SystemClock().TickCount());
  std::string why;
  if (!hook.InstallHooks(0, kHookRecordAppend, &target, true, true, &why)) {
    std::fprintf(stderr, "hook cannot start: %s\n", why.c_str());
    return {};
  }
  std::vector<double> samples = Measure(server, [&](int count) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
    // Compares the number of recorded actions with Measure's event number, so it expects one
    // action per press and one per release.
    while (target.list.Size() < static_cast<size_t>(count)) {
      std::unique_lock<std::mutex> guard(lock);
      // The deadline is fixed before the loop, so repeated wakeups share a single 5 s limit.
      if (!signal.wait_until(guard, until, [&] { return !posted.empty(); })) return false;
      // Takes the whole queue and unlocks before running it, so the hook can post more work
      // meanwhile; clear() leaves the moved-from deque known empty.
      std::deque<std::function<void()>> work = std::move(posted);
      posted.clear();
      guard.unlock();
      for (auto& w : work) w();
    }
    return true;
  });
  hook.UninstallHooks();
  return samples;
}

void LoadAndSave() {
  const std::string folder = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/tarn-bench-macro/";
  EnsureFolder(folder);
  CMacroEditor editor(folder);
  // Each pass opens and deletes the first macro until none are left, so the bench starts from an
  // empty macro list.
  while (editor.MacroCount() > 0) {
    editor.OpenMacro(0);
    CBasicProfiledata document;
    editor.DeleteMacro(document, {});
  }
  editor.AddMacro();
  std::vector<Json::Value> events;
  // Fills the macro with kMaxMacroEvents key actions: even i presses and odd i releases, key codes
  // cycle through 4..29, and the tick is i.
  for (size_t i = 0; i < kMaxMacroEvents; ++i) {
    events.push_back(MakeMacroEvent(kMacroKey, i % 2 == 0, static_cast<uint8_t>(4 + i % 26), static_cast<uint16_t>(i)));
  }
  editor.Actions().Assign(events);
  // Saved once before timing, so the first timed reload reads a file holding every action.
  editor.Save();
  const bench::DocumentTimings timings = bench::TimeReloadAndSave(editor, 10);
  const Figures load = Percentiles(timings.loads);
  const Figures save = Percentiles(timings.saves);
  std::printf("4000 actions: load p50 %.2f ms (goal < 300), save p50 %.2f ms (goal < 50), %zu actions read\n",
              load.p50, save.p50, editor.Actions().Size());
}

}  // namespace
}  // namespace tarn

int main() {
  tarn::test::CXvfbServer server;
  if (!server.Ready()) {
    std::printf("skipped: %s\n", server.Why().c_str());
    return 0;
  }
  // Both runs use the same server in this process, so the difference between their medians is the
  // cost of the hook, queue and recorder.
  const std::vector<double> bare = tarn::BareRecord(server);
  const std::vector<double> full = tarn::ToTheRow(server);
  if (bare.size() < 100 || full.size() < 100) {
    std::printf("too few samples: %zu bare, %zu full\n", bare.size(), full.size());
    return 1;
  }
  const tarn::Figures b = tarn::Percentiles(bare);
  const tarn::Figures f = tarn::Percentiles(full);
  std::printf("XTEST key to its action, %zu keys: p50 %.3f ms, p99 %.3f ms (goal p99 < 5 ms)\n", full.size(), f.p50,
              f.p99);
  std::printf("  baseline, bare RECORD client, %zu keys: p50 %.3f ms, p99 %.3f ms; added at the median %.3f ms "
              "(goal < 1 ms)\n",
              bare.size(), b.p50, b.p99, f.p50 - b.p50);
  tarn::LoadAndSave();
  return 0;
}
