#include "app/input_hook_host.h"

#include <QCoreApplication>
#include <QCursor>

#include "app/input_capture_window.h"

namespace tarn {

std::unique_ptr<IInputCapture> MakeSessionInputCapture(IClock& clock) {
  switch (ChooseCaptureBackend(ProbeCaptureFacts())) {
    case CaptureBackend::Record: return MakeRecordCapture(clock);
    case CaptureBackend::Evdev: return MakeEvdevCapture(clock);
    case CaptureBackend::Window:
    case CaptureBackend::None: break;
  }
  return std::make_unique<CWindowInputCapture>(clock);
}

CInputHookHost::CInputHookHost(CDeviceHook::CaptureFactory factory)
    : m_hook(factory ? std::move(factory) : [] { return MakeSessionInputCapture(SystemClock()); },
             [](std::function<void()> work) {
               QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
             }) {
  m_hook.SetPointerSource([](int* x, int* y) {
    const QPoint at = QCursor::pos();
    *x = at.x();
    *y = at.y();
    return true;
  });
  // The capture thread gives the keyboard back when this stops beating.
  m_beat.setInterval(1000);
  QObject::connect(&m_beat, &QTimer::timeout, [this] { m_hook.Beat(); });
  m_beat.start();
}

}  // namespace tarn
