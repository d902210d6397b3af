#include "device/keyboard/light_thread.h"

#include <algorithm>
#include <chrono>

#include "device/keyboard/light_engine.h"
#include "device/light/light_clock.h"
#include "platform/debug_output.h"

namespace tarn::keyboard {

CKeyboardLightThread::CKeyboardLightThread(CKeyboardLightEngine& engine, IClock& clock, Flag channelOpen,
                                           Flag syncLight, Flag streaming, Notify moving)
    : m_engine(engine),
      m_clock(clock),
      m_channelOpen(std::move(channelOpen)),
      m_syncLight(std::move(syncLight)),
      m_streaming(std::move(streaming)),
      m_moving(std::move(moving)) {}

CKeyboardLightThread::~CKeyboardLightThread() { Stop(); }

void CKeyboardLightThread::Start() {
  Stop();
  m_stop.Reset();
  m_bStill = false;
  m_nextPassNs = 0;
  m_workPasses = 0;
  m_wakeUps = 0;
  m_shared = std::make_shared<Shared>();
  m_thread = std::thread(&CKeyboardLightThread::Loop, this, m_shared);
}

bool CKeyboardLightThread::Running() const { return m_thread.joinable(); }

void CKeyboardLightThread::Stop() {
  if (!m_thread.joinable()) return;
  m_stop.Set();
  bool ended;
  {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    ended = m_shared->done.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [&] { return m_shared->ended; });
  }
  if (ended) {
    DebugOutput("线程退出：：对象处于激发状态\n");
  } else {
    // Threads are never killed here: the loop checks the stop event on every
    // pass, so it ends as soon as its current step returns.
    DebugOutput("线程退出：：对象处于非激发状态，超时\n");
  }
  m_thread.join();
  m_shared.reset();
}

void CKeyboardLightThread::Wake() { m_wake.Set(); }

void CKeyboardLightThread::WantColours() {
  m_lastAskNs = SteadyNowNs();
  // The thread announces its sleep before it looks at the last ask, so
  // either it sees this ask or this sees its sleep.
  if (m_bIdle) Wake();
}

void CKeyboardLightThread::DrawSound() {
  m_bSoundPending = true;
  Wake();
}

int CKeyboardLightThread::MsToNextPass() const {
  const int64_t next = m_nextPassNs.load(std::memory_order_acquire);
  if (next == 0) return -1;
  const int64_t left = next - SteadyNowNs();
  return left <= 0 ? 0 : static_cast<int>((left + 999999) / 1000000);
}

bool CKeyboardLightThread::Wanted() const {
  if (Streaming()) return true;
  const int64_t ask = m_lastAskNs;
  const int64_t now = SteadyNowNs();
  return ask != 0 && now - ask < std::chrono::nanoseconds(std::chrono::milliseconds(kPreviewHoldMs)).count();
}

int CKeyboardLightThread::Sleep(int ms) {
  const int woken = WaitForEither(m_stop, m_wake, ms);
  m_wakeUps.fetch_add(1, std::memory_order_relaxed);
  if (woken == 2) m_wake.Reset();
  return woken;
}

void CKeyboardLightThread::Loop(std::shared_ptr<Shared> shared) {
  light::CLightPacer pacer(light::LightClockOf(m_clock.TickCount()));
  auto paused = [this] { return (m_channelOpen && !m_channelOpen()) || (m_syncLight && m_syncLight()); };
  // The last pass's colours, and since when they stand still.
  light::LedSnapshot lastLeds{};
  bool still = false;
  uint32_t stillSince = 0;
  auto stoodStill = [&] { return still && m_clock.TickCount() - stillSince >= kStillAfterMs; };
  // Whoever looks at still colours only now and then is told when that ends.
  auto publishStill = [this](bool now) {
    if (m_bStill.exchange(now, std::memory_order_acq_rel) && !now && m_moving) m_moving();
  };
  for (;;) {
    // Paused (channel closed, synchronised lighting): looked at now and then.
    // Unwanted: asleep until woken. Otherwise the design's 1 ms waits,
    // merged while no pass could do more than find the light clock unchanged
    // or count a tick: asleep until the mode's next step, and the ticks slept
    // through are counted then. A stop always wakes it at once, and a new
    // mode or list wakes it too.
    int wait = kPausedCheckMs;
    uint32_t ticksAhead = 1;
    const bool pausedBefore = paused();
    if (!pausedBefore) {
      m_bIdle = true;
      const bool wanted = Wanted();
      m_bIdle = !wanted;
      wait = -1;
      if (wanted) {
        ticksAhead = m_engine.TicksToNextStep(pacer.Ticks());
        wait = static_cast<int>(light::MsToLightTicksAhead(m_clock.TickCount(), ticksAhead));
      }
      if (wanted && stoodStill() && !Streaming()) wait = std::max(wait, kStillPassMs);
    }
    m_nextPassNs.store(wait >= 0 && !pausedBefore ? SteadyNowNs() + int64_t{wait} * 1000000 : 0, std::memory_order_release);
    const int woken = Sleep(wait);
    m_bIdle = false;
    if (woken == 2) still = false;  // something changed: the full pace again
    const bool pausedNow = paused();
    publishStill(stoodStill() && !pausedNow);
    if (woken == 1) {
      DebugOutput("KB灯光线程设定退出");
      break;
    }
    if (pausedNow || !Wanted()) continue;
    if (m_bSoundPending.exchange(false)) m_engine.DrawFreshSound();
    if (!pacer.OnPass(light::LightClockOf(m_clock.TickCount()), ticksAhead)) continue;
    m_engine.Pass(pacer.Ticks());
    m_workPasses.fetch_add(1, std::memory_order_relaxed);
    const light::LedSnapshot leds = m_engine.Leds().Snapshot();
    if (leds != lastLeds) {
      lastLeds = leds;
      still = false;
      publishStill(false);
    } else if (!still) {
      still = true;
      stillSince = m_clock.TickCount();
    }
  }
  m_nextPassNs = 0;
  std::lock_guard<std::mutex> lock(shared->mutex);
  shared->ended = true;
  shared->done.notify_all();
}

}  // namespace tarn::keyboard
