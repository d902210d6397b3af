#pragma once
// The main window's sync-light thread: while any device takes part in
// synchronised lighting (command channel open and m_bSyncLight set) it steps
// the common effect at its speed and writes the entry into every LED of
// those devices. The UI thread hands over parameters and device lists under
// a lock; the thread works on copies, so it never reads either while they
// change. Every wait is on the stop event.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "device/worker_thread.h"
#include "platform/stop_event.h"
#include "lighting/sync_light.h"
#include "platform/clock.h"

namespace tarn {
class CVantorUSBDevice;
}

namespace tarn::lighting {

class CSyncLightThread {
 public:
  explicit CSyncLightThread(IClock& clock = SystemClock());
  ~CSyncLightThread();
  CSyncLightThread(const CSyncLightThread&) = delete;
  CSyncLightThread& operator=(const CSyncLightThread&) = delete;

  void Start();
  void Stop();
  bool Running() const { return m_worker.IsRunning(); }

  // UI thread. Devices in the order their LEDs are written; the lists only
  // grow, and the objects outlive the thread. Either wakes the thread.
  void SetDevices(std::vector<CVantorUSBDevice*> devices);
  void SetParams(const SyncLightParams& params);
  SyncLightParams Params() const;
  // Devices have just joined: the thread looks at once instead of at the
  // end of its idle wait or at the next step.
  void Wake() { m_wake.Set(); }

  // Steps run so far, passes of the loop (wake-ups) and idle seconds
  // waited, for tests and benchmarks.
  uint64_t Steps() const { return m_steps.load(); }
  uint64_t Passes() const { return m_passes.load(); }
  uint64_t IdleWaits() const { return m_idleWaits.load(); }

  static constexpr int kIdleWaitMs = 1000;
  static constexpr int kStopWaitMs = 1000;

 private:
  void Loop(const CStopEvent& stop);
  std::vector<CVantorUSBDevice*> TakingPart() const;

  IClock& m_clock;
  mutable std::mutex m_csShared;
  SyncLightParams m_params;
  std::vector<CVantorUSBDevice*> m_devices;
  std::atomic<uint64_t> m_steps{0};
  std::atomic<uint64_t> m_passes{0};
  std::atomic<uint64_t> m_idleWaits{0};
  CStopEvent m_wake;
  CWorkerThread m_worker;
};

}  // namespace tarn::lighting
