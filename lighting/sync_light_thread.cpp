/*
 * Runs the sync-light loop on a worker thread: it sleeps until the next step is due, copies the
 * participating devices and the parameters under m_csShared, asks the pacer whether a step is due
 * and writes one entry into every LED. SetDevices and SetParams replace the shared copies and set
 * m_wake, so the loop re-evaluates at once. Stop ends the worker, waiting up to kStopWaitMs, and
 * the destructor calls it.
 */
#include "lighting/sync_light_thread.h"

#include "device/light/light_clock.h"
#include "device/vantor_usb_device.h"
#include "platform/debug_output.h"

namespace tarn::lighting {

CSyncLightThread::CSyncLightThread(IClock& clock) : m_clock(clock) {}

CSyncLightThread::~CSyncLightThread() { Stop(); }

void CSyncLightThread::Start() {
  m_worker.Start([this](const CStopEvent& stop) { Loop(stop); });
}

void CSyncLightThread::Stop() {
  if (m_worker.IsRunning()) m_worker.Stop(kStopWaitMs);
}

void CSyncLightThread::SetDevices(std::vector<CVantorUSBDevice*> devices) {
  {
    std::lock_guard<std::mutex> lock(m_csShared);
    m_devices = std::move(devices);
  }
  Wake();
}

void CSyncLightThread::SetParams(const SyncLightParams& params) {
  {
    std::lock_guard<std::mutex> lock(m_csShared);
    m_params = params;
  }
  Wake();  // a faster speed or another effect shows from now on
}

SyncLightParams CSyncLightThread::Params() const {
  std::lock_guard<std::mutex> lock(m_csShared);
  return m_params;
}

std::vector<CVantorUSBDevice*> CSyncLightThread::TakingPart() const {
  std::vector<CVantorUSBDevice*> devices;
  {
    std::lock_guard<std::mutex> lock(m_csShared);
    devices = m_devices;
  }
  // The filter runs on the copy after the lock is released, so the UI thread is not held while
  // each device's channel is checked.
  std::erase_if(devices,
                [](CVantorUSBDevice* d) { return !d->m_cmdChannel.IsOpen() || !d->m_cmdChannel.m_bSyncLight; });
  return devices;
}

void CSyncLightThread::Loop(const CStopEvent& stop) {
  CSyncLightEffect effect;
  CSyncLightPacer pacer(m_clock.TickCount());
  uint32_t ticksAhead = 1;
  for (;;) {
    // Passes between two steps would only count light ticks, so the wait
    // runs to the next step and the ticks slept through are counted then.
    // A stop ends it at once; new parameters or devices wake it early.
    const int wait = static_cast<int>(light::MsToLightTicksAhead(m_clock.TickCount(), ticksAhead));
    // 1 means the stop event and ends the loop; 2 means m_wake, which is reset so it does not fire
    // again; any other result falls through to a normal pass.
    int woken = WaitForEither(stop, m_wake, wait);
    if (woken == 1) break;
    if (woken == 2) m_wake.Reset();
    m_passes.fetch_add(1, std::memory_order_relaxed);
    std::vector<CVantorUSBDevice*> devices = TakingPart();
    // With no device taking part the loop sleeps an idle second and resets ticksAhead to 1, so the
    // next wait is one light tick rather than a stale step interval.
    if (devices.empty()) {
      m_idleWaits.fetch_add(1, std::memory_order_relaxed);
      woken = WaitForEither(stop, m_wake, kIdleWaitMs);
      if (woken == 1) break;
      if (woken == 2) m_wake.Reset();
      ticksAhead = 1;
      continue;
    }
    const SyncLightParams params = Params();
    const uint32_t now = m_clock.TickCount();
    const bool due = pacer.OnPass(now, params.speed, ticksAhead);
    // Recomputed after every pass, due or not, so the next wait covers just the ticks left until
    // the step at the current speed.
    ticksAhead = pacer.TicksToNextStep(params.speed);
    if (!due) continue;
    const LightColor c = effect.Step(params, now);
    // One entry per step, written to each LED of each device in list order.
    const uint32_t entry = MakeLedEntry(c.red, c.green, c.blue, c.alpha);
    for (CVantorUSBDevice* device : devices)
      for (int i = 0; i < device->LedCount(); ++i) device->SetLedColor(i, entry);
    m_steps.fetch_add(1, std::memory_order_relaxed);
  }
  DebugOutput("同步灯光线程设定退出");
}

}  // namespace tarn::lighting
