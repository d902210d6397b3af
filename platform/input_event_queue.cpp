/*
 * Carries input events between threads under one mutex: Push wakes the receiver only on the step
 * from empty to non-empty, and TakeAll empties the queue in one swap.
 */
#include "platform/input_event_queue.h"

#include <utility>

namespace tarn {

void CInputEventQueue::SetWake(Wake wake) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_wake = std::move(wake);
}

void CInputEventQueue::Push(const InputEvent& event) {
  Wake wake;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.push_back(event);
    if (m_events.size() == 1) wake = m_wake;
  }
  // The wake runs after the lock is released, so a wake that calls TakeAll at once cannot
  // deadlock.
  if (wake) wake();
}

std::vector<InputEvent> CInputEventQueue::TakeAll() {
  std::lock_guard<std::mutex> lock(m_lock);
  return std::exchange(m_events, {});
}

void CInputEventQueue::Clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_events.clear();
}

}  // namespace tarn
