/*
 * Runs device work on one background thread, started at the first Post or Wake, and hands each
 * result back through a UI runner. Post queues jobs and can replace a queued job that has the same
 * key. Loop runs the jobs in order and interleaves a periodic tick, set by SetTick and armed by
 * Wake, whose return value sets the next period. The count of outstanding jobs lives in a shared
 * UiState, so completions that reach the UI after the worker is gone still find it; the busy
 * callback hears only changes between zero and non-zero. After Stop, nothing more is queued or
 * delivered.
 */
#include "device/device_worker.h"

#include <algorithm>

namespace tarn {

CDeviceWorker::~CDeviceWorker() { Stop(kStopWaitMs); }

void CDeviceWorker::SetUiRunner(UiRunner runner) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_toUi = std::move(runner);
}

void CDeviceWorker::SetTick(Tick tick) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_tick = std::move(tick);
}

void CDeviceWorker::SetBusyCallback(std::function<void(bool)> callback) {
  std::lock_guard<std::mutex> lock(m_ui->mutex);
  m_ui->busyCallback = std::move(callback);
}

bool CDeviceWorker::IsBusy() const {
  std::lock_guard<std::mutex> lock(m_ui->mutex);
  return m_ui->outstanding > 0;
}

bool CDeviceWorker::OnWorkerThread() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bStarted && std::this_thread::get_id() == m_threadId;
}

// The runner is copied under m_mutex and called outside it, so it may post back into the worker;
// without a runner the work runs at once on the calling thread, which for Complete is the worker
// thread.
void CDeviceWorker::ToUi(std::function<void()> work) {
  UiRunner runner;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    runner = m_toUi;
  }
  if (runner)
    runner(std::move(work));
  else
    work();
}

// Clamped at zero; the callback runs outside the lock and only when the count crosses zero: going
// from 1 to 0 reports false, going from 2 to 1 reports nothing.
void CDeviceWorker::ChangeOutstanding(const std::shared_ptr<UiState>& state, int delta) {
  std::function<void(bool)> callback;
  bool busy;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    const bool before = state->outstanding > 0;
    state->outstanding = std::max(0, state->outstanding + delta);
    busy = state->outstanding > 0;
    if (busy == before || state->stopped) return;
    callback = state->busyCallback;
  }
  if (callback) callback(busy);
}

void CDeviceWorker::Post(Work work, Done done, std::string coalesceKey) {
  bool becameBusy = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // After Stop a job is dropped without a word, and its done never runs.
    if (m_bStopping) return;
    StartLocked();
    bool replaced = false;
    if (!coalesceKey.empty()) {
      // A queued job with the same key is removed and the new one goes to the back. The removed
      // job's done never runs, and its count carries over to the new job. A job with that key that
      // is already running is no longer in the queue, so it is not replaced.
      auto same = std::find_if(m_queue.begin(), m_queue.end(), [&](const Job& job) { return job.key == coalesceKey; });
      if (same != m_queue.end()) {
        m_queue.erase(same);
        replaced = true;
      }
    }
    m_queue.push_back(Job{std::move(work), std::move(done), std::move(coalesceKey)});
    if (!replaced) {
      // Counted before the worker can see the job, so its completion never
      // comes before its count.
      std::lock_guard<std::mutex> ui(m_ui->mutex);
      becameBusy = m_ui->outstanding++ == 0;
    }
  }
  m_wake.notify_one();
  if (becameBusy) {
    ToUi([state = m_ui] {
      std::function<void(bool)> callback;
      {
        std::lock_guard<std::mutex> lock(state->mutex);
        // A completion that ran first already reported the idle state.
        if (state->stopped || state->outstanding == 0) return;
        callback = state->busyCallback;
      }
      if (callback) callback(true);
    });
  }
}

// done runs before the count drops, so IsBusy still reads true inside it; after Stop the
// completion is dropped and the count is left alone.
void CDeviceWorker::Complete(Done done, int result) {
  ToUi([state = m_ui, done = std::move(done), result] {
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      if (state->stopped) return;
    }
    if (done) done(result);
    ChangeOutstanding(state, -1);
  });
}

// Arms the tick from now, so Loop runs it at once if a tick function is set; also starts the
// thread if needed.
void CDeviceWorker::Wake() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStopping) return;
    StartLocked();
    m_bWakeTick = true;
  }
  m_wake.notify_one();
}

// Called with m_mutex held; the thread starts once, and because Post and Wake check m_bStopping
// first, never again after Stop.
void CDeviceWorker::StartLocked() {
  if (m_bStarted) return;
  m_bStarted = true;
  m_thread.Start([this](const CStopEvent& stop) { Loop(stop); });
}

void CDeviceWorker::Stop(int waitMs) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopping = true;
    // Queued jobs are discarded without their done; a job already running finishes, but its
    // completion is dropped because stopped is set below.
    m_queue.clear();
  }
  {
    std::lock_guard<std::mutex> lock(m_ui->mutex);
    m_ui->stopped = true;
    m_ui->outstanding = 0;
  }
  m_wake.notify_all();
  m_thread.Stop(waitMs);
}

void CDeviceWorker::Loop(const CStopEvent& stop) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point nextTick{};
  bool tickArmed = false;
  // After a tick a waiting operation goes first, so a tick that is always
  // due (frames slower than their period) cannot starve the queue.
  bool lastWasTick = false;
  std::unique_lock<std::mutex> lock(m_mutex);
  // Set under m_mutex; until then OnWorkerThread compares against the default id and returns
  // false.
  m_threadId = std::this_thread::get_id();
  for (;;) {
    if (m_bStopping || stop.IsSet()) break;
    if (m_bWakeTick) {
      m_bWakeTick = false;
      // Armed only if a tick function is set; setting nextTick to now makes the first tick due at
      // once.
      tickArmed = static_cast<bool>(m_tick);
      nextTick = Clock::now();
    }
    const bool tickDue = tickArmed && Clock::now() >= nextTick;
    // While a tick is due, a job runs only right after a tick: with a 5 ms period and 8 ms ticks,
    // ticks and jobs alternate.
    if (!m_queue.empty() && (!tickDue || lastWasTick)) {
      Job job = std::move(m_queue.front());
      m_queue.pop_front();
      lock.unlock();
      const int result = job.work ? job.work() : 0;
      Complete(std::move(job.done), result);
      lock.lock();
      lastWasTick = false;
      continue;
    }
    if (tickDue) {
      // Copied under the lock, so SetTick may replace it while this call runs.
      Tick tick = m_tick;
      lock.unlock();
      const int ms = tick();
      lock.lock();
      lastWasTick = true;
      // A negative return disarms the tick until the next Wake.
      if (ms < 0) {
        tickArmed = false;
      } else {
        // Paced from the last deadline, so the rate holds; a tick that fell
        // a whole period behind starts afresh instead of catching up.
        const auto period = std::chrono::milliseconds(ms);
        const auto now = Clock::now();
        nextTick += period;
        // With nextTick 100 and period 10: a tick ending at 115 moves nextTick to 110, due at
        // once; a tick ending at 125 also moves it to 110, but 120 is before 125, so nextTick
        // becomes 125.
        if (nextTick + period < now) nextTick = now;
      }
      continue;
    }
    auto woken = [&] { return m_bStopping || !m_queue.empty() || m_bWakeTick; };
    // Sleeps until the next deadline or until a job, a Wake or Stop arrives; while the tick is
    // disarmed there is no deadline.
    if (tickArmed)
      m_wake.wait_until(lock, nextTick, woken);
    else
      m_wake.wait(lock, woken);
  }
}

}  // namespace tarn
