#pragma once
// Capture events on their way from the capture thread to the UI thread.
// The first event into an empty queue wakes the receiver once; it then takes
// everything that piled up.
#include <functional>
#include <mutex>
#include <vector>

#include "platform/input_capture.h"

namespace tarn {

class CInputEventQueue {
 public:
  using Wake = std::function<void()>;
  void SetWake(Wake wake);
  // Any thread.
  void Push(const InputEvent& event);
  // The receiver's thread.
  std::vector<InputEvent> TakeAll();
  void Clear();

 private:
  std::mutex m_lock;
  std::vector<InputEvent> m_events;
  Wake m_wake;
};

}  // namespace tarn
