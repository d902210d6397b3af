#pragma once
// The process's input hook as the UI thread uses it: the capture backend the
// session allows, deliveries through the event loop, and the heartbeat that
// tells the capture thread the window is alive.
#include <QTimer>

#include <memory>

#include "macro/device_hook.h"

namespace tarn {

// A capture of the backend that ChooseCaptureBackend picks for this session.
std::unique_ptr<IInputCapture> MakeSessionInputCapture(IClock& clock);

class CInputHookHost {
 public:
  explicit CInputHookHost(CDeviceHook::CaptureFactory factory = {});
  CDeviceHook& Hook() { return m_hook; }

 private:
  CDeviceHook m_hook;
  QTimer m_beat;
};

}  // namespace tarn
