#pragma once
// The keyboard's light thread: whenever the light clock (the millisecond
// clock at the system timer's granularity) has moved, it counts ticks and
// lets the engine run the current mode's step at the pace of its speed
// table, then the per-key effects. Ticks at which nothing but the count
// would change are slept through and counted at the next pass. The effects
// are only worth running while someone looks at the LEDs: the frames
// streamed to the keyboard or the on-screen preview. Otherwise the thread
// sleeps until woken.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "device/light/light_clock.h"
#include "platform/clock.h"
#include "platform/stop_event.h"

namespace tarn::keyboard {

class CKeyboardLightEngine;

class CKeyboardLightThread {
 public:
  using Flag = std::function<bool()>;
  using Notify = std::function<void()>;
  // channelOpen: the command channel is open; syncLight: the main window's
  // synchronised lighting drives the LEDs meanwhile; streaming: frames carry
  // the LEDs to the keyboard. Without a streaming flag the effects always
  // run. moving: called on the thread when colours that stood still change
  // again, so a preview that looks at still colours only now and then can
  // look at once.
  CKeyboardLightThread(CKeyboardLightEngine& engine, IClock& clock, Flag channelOpen, Flag syncLight,
                       Flag streaming = {}, Notify moving = {});
  ~CKeyboardLightThread();
  CKeyboardLightThread(const CKeyboardLightThread&) = delete;
  CKeyboardLightThread& operator=(const CKeyboardLightThread&) = delete;

  // Stops a running thread first, then starts a new one.
  void Start();
  // Signals the stop event and waits up to 1000 ms for the thread.
  void Stop();
  bool Running() const;

  // Any thread. Something the flags depend on changed (the mode, the link,
  // the frames, the lighting control): the thread looks again at once.
  void Wake();
  // The on-screen preview shows the colours: the effects run until
  // kPreviewHoldMs after the last ask.
  void WantColours();
  // Sound data came that the current mode draws: drawn now rather than at
  // the mode's next step.
  void DrawSound();

  // Passes of the current run that did effect work, and the times its
  // thread woke up, for tests and benchmarks.
  uint64_t WorkPasses() const { return m_workPasses.load(); }
  uint64_t WakeUps() const { return m_wakeUps.load(); }
  // Any thread: the colours have not changed for kStillAfterMs.
  bool Still() const { return m_bStill.load(std::memory_order_acquire); }
  // Any thread: milliseconds until the thread's next pass, when it may
  // change the colours (0 when that is due now); -1 while it sleeps until
  // woken or is paused. A preview looks then rather than at a fixed pace.
  int MsToNextPass() const;

  // The preview asks at least every 400 ms while it is shown.
  static constexpr int kPreviewHoldMs = 500;
  // With only the preview looking, colours that stood still this long are
  // looked at every kStillPassMs until they move (the preview is then told)
  // or the thread is woken.
  static constexpr int kStillAfterMs = 1000;
  static constexpr int kStillPassMs = 100;
  // Closed channel, synchronised lighting: looked at again this often.
  static constexpr int kPausedCheckMs = 100;
  static constexpr int kStopWaitMs = 1000;

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool ended = false;
  };
  void Loop(std::shared_ptr<Shared> shared);
  bool Wanted() const;
  bool Streaming() const { return !m_streaming || m_streaming(); }
  // Waits up to ms (negative: without limit) for a stop or a wake: 1 on a
  // stop, 2 on a wake, 0 when the time ran out.
  int Sleep(int ms);

  CKeyboardLightEngine& m_engine;
  IClock& m_clock;
  Flag m_channelOpen;
  Flag m_syncLight;
  Flag m_streaming;
  Notify m_moving;
  CStopEvent m_stop;
  CStopEvent m_wake;
  std::atomic<bool> m_bIdle{false};
  std::atomic<bool> m_bStill{false};
  std::atomic<bool> m_bSoundPending{false};
  std::atomic<int64_t> m_lastAskNs{0};
  std::atomic<int64_t> m_nextPassNs{0};  // steady clock; 0: not known
  std::thread m_thread;
  std::shared_ptr<Shared> m_shared;
  std::atomic<uint64_t> m_workPasses{0};
  std::atomic<uint64_t> m_wakeUps{0};
};

}  // namespace tarn::keyboard
