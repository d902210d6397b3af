#pragma once
// The process's input hook as the UI thread uses it: the capture backend the
// session allows, deliveries through the event loop, the heartbeat that
// tells the capture thread the window is alive, and the window's own reasons
// to end a capture: hidden (or minimised), or no longer active while a key
// is captured. Recording, and key capture on RECORD, go on in an inactive
// window: a RECORD grab takes the focus from it.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "macro/device_hook.h"

namespace tarn {

// A capture of the backend that ChooseCaptureBackend picks for this session.
std::unique_ptr<IInputCapture> MakeSessionInputCapture(IClock& clock);

class CInputHookHost : public QObject {
 public:
  // factory: the captures (the session's by default); clock: what they
  // stamp events with. The host is the process's hook while it lives.
  explicit CInputHookHost(CDeviceHook::CaptureFactory factory = {}, IClock& clock = SystemClock());
  ~CInputHookHost() override;
  CDeviceHook& Hook() { return m_hook; }

  // Ends a capture when this window hides or, for key capture, deactivates.
  void WatchWindow(QWidget* window);
  // The system is about to sleep: nothing may stay grabbed through it.
  void OnSuspend() { m_hook.EndHooks(CaptureEnd::Suspended); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CDeviceHook m_hook;
  QTimer m_beat;
  QPointer<QWidget> m_window;
};

}  // namespace tarn
