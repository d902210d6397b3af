/*
 * Receives bus messages on the server's callback and pairs each spectrum message with the levels
 * message after it into a queued frame, stamped and numbered. WaitFor consumes that queue from the
 * test's thread, under the same mutex, woken through the condition variable.
 */
#include "tests/audio/main_window_stand_in.h"

#include "platform/bus_names.h"

namespace tarn::audio::test {

bool CMainWindowStandIn::Start() {
  return m_server.Start(DefaultBusPath(), [this](int, const BusMessage& message) { Take(message); });
}

bool CMainWindowStandIn::WaitFor(const std::function<bool(const SoundFrame&)>& wanted, SoundFrame& frame,
                                 int timeoutMs, Clock::time_point* arrived, int* index) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    while (!m_frames.empty()) {
      const Arrival next = m_frames.front();
      // Frames that fail wanted are dropped, so frame holds the last one looked at even when the
      // wait fails.
      m_frames.pop_front();
      frame = next.frame;
      if (wanted(frame)) {
        if (arrived != nullptr) *arrived = next.time;
        if (index != nullptr) *index = next.index;
        return true;
      }
    }
    if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_frames.empty()) return false;
  }
}

int CMainWindowStandIn::MalformedCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nMalformed;
}

int CMainWindowStandIn::FrameCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_nFrames;
}

void CMainWindowStandIn::Take(const BusMessage& message) {
  // Stamped before the lock, so a wait for WaitFor's hold on the mutex adds nothing to the arrival
  // time.
  const Clock::time_point now = Clock::now();
  std::lock_guard<std::mutex> lock(m_mutex);
  if (message.name != kCopyDataMessageName) return;
  if (message.lParam == kSoundSpectrumDataId) {
    if (message.data.size() != kSpectrumValues * 4) ++m_nMalformed;
    DecodeValues(message.data, m_pending.spectrum.data(), kSpectrumValues);
    m_bHaveSpectrum = true;
  } else if (message.lParam == kSoundLevelsDataId) {
    // Four bytes a value; levels with no spectrum since the last frame count as malformed but
    // still queue, with the older spectrum.
    if (message.data.size() != kLevelValues * 4 || !m_bHaveSpectrum) ++m_nMalformed;
    DecodeValues(message.data, m_pending.levels.data(), kLevelValues);
    m_frames.push_back({m_pending, now, m_nFrames++});
    m_bHaveSpectrum = false;
    m_changed.notify_all();
  }
}

}  // namespace tarn::audio::test
