#pragma once
// Stands in for the main window on the message bus: takes the capture
// program's frames (a spectrum message, then a levels message) off the bus
// with the time each arrived.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "audio/sound_frame.h"
#include "platform/message_bus.h"

namespace tarn::audio::test {

class CMainWindowStandIn {
 public:
  using Clock = std::chrono::steady_clock;

  bool Start();
  CMessageBusServer& Server() { return m_server; }

  // Takes frames until one satisfies `wanted`, within timeoutMs; `arrived`
  // and `index` (counted from the first frame) tell when it came.
  bool WaitFor(const std::function<bool(const SoundFrame&)>& wanted, SoundFrame& frame, int timeoutMs,
               Clock::time_point* arrived = nullptr, int* index = nullptr);
  // Frames that broke the layout: wrong sizes, levels without a spectrum.
  int MalformedCount();
  int FrameCount();

 private:
  struct Arrival {
    SoundFrame frame;
    Clock::time_point time;
    int index;
  };
  void Take(const BusMessage& message);

  CMessageBusServer m_server;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Arrival> m_frames;
  SoundFrame m_pending;
  bool m_bHaveSpectrum = false;
  int m_nMalformed = 0;
  int m_nFrames = 0;
};

}  // namespace tarn::audio::test
