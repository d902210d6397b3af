#pragma once
// The thread a device object runs its exchanges on, so that the window never
// waits on a device. Operations run one at a time in order of posting; each
// result goes back to the UI thread. Between operations the worker runs one
// repeating task (the light frames) at the pace that task asks for.
//
// A post with a coalesce key replaces a queued, not yet running post with
// the same key: the replaced one is dropped without its completion, and the
// new one takes its turn at the end of the queue. So a burst of settings
// clicks becomes one write of the latest block, after everything the user
// asked for before it.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "device/worker_thread.h"

namespace tarn {

class CDeviceWorker {
 public:
  using Work = std::function<int()>;
  using Done = std::function<void(int)>;
  // Hands a completion to the UI thread (from any thread).
  using UiRunner = std::function<void(std::function<void()>)>;
  // The repeating task: runs on the worker, gives the milliseconds until its
  // next run, or a negative number to wait until Wake().
  using Tick = std::function<int()>;

  CDeviceWorker() = default;
  ~CDeviceWorker();
  CDeviceWorker(const CDeviceWorker&) = delete;
  CDeviceWorker& operator=(const CDeviceWorker&) = delete;

  void SetUiRunner(UiRunner runner);
  void SetTick(Tick tick);

  // Queues `work`; `done(result)` then runs on the UI thread. Starts the
  // thread on first use. After Stop nothing runs and nothing completes.
  void Post(Work work, Done done = {}, std::string coalesceKey = {});
  // Something posted whose completion has not run yet.
  bool IsBusy() const;
  // Called on the UI thread when IsBusy changes.
  void SetBusyCallback(std::function<void(bool busy)> callback);

  // Starts the thread (once) and runs the tick at once.
  void Wake();
  // Sets the stop event and waits up to waitMs for the running operation;
  // queued ones are dropped with their completions. Final.
  void Stop(int waitMs);
  bool OnWorkerThread() const;

  static constexpr int kStopWaitMs = 1000;

 private:
  struct Job {
    Work work;
    Done done;
    std::string key;
  };
  // What the UI side of a completion needs, shared so that a completion
  // still queued on the UI thread outlives the worker safely.
  struct UiState {
    std::mutex mutex;
    int outstanding = 0;
    bool stopped = false;
    std::function<void(bool)> busyCallback;
  };

  void StartLocked();
  void Loop(const CStopEvent& stop);
  void Complete(Done done, int result);
  void ToUi(std::function<void()> work);
  static void ChangeOutstanding(const std::shared_ptr<UiState>& state, int delta);

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_queue;
  bool m_bWakeTick = false;
  bool m_bStopping = false;
  bool m_bStarted = false;
  Tick m_tick;
  UiRunner m_toUi;
  std::shared_ptr<UiState> m_ui = std::make_shared<UiState>();
  std::thread::id m_threadId;
  CWorkerThread m_thread;
};

}  // namespace tarn
