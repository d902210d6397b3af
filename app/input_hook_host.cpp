/*
 * Connects the process's CDeviceHook to the Qt UI thread. The constructor picks the capture
 * factory and routes the hook's deliveries onto the application's thread. It also gives the hook
 * the cursor position and a test for points inside the watched window, starts a one-second
 * heartbeat and registers the hook as the process hook. The destructor unregisters it only while
 * it is still the registered one. The event filter ends hooks when the window hides or is
 * minimised, and ends single-key capture on deactivation unless the backend is RECORD.
 */
#include "app/input_hook_host.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>

#include "app/input_capture_window.h"
#include "ui/display_pixels.h"
#include "ui/post_to_thread.h"

namespace tarn {

std::unique_ptr<IInputCapture> MakeSessionInputCapture(IClock& clock) {
  // Window and None both fall through to the window capture, so a capture object is always made,
  // even with no system backend.
  switch (ChooseCaptureBackend(ProbeCaptureFacts())) {
    case CaptureBackend::Record: return MakeRecordCapture(clock);
    case CaptureBackend::Evdev: return MakeEvdevCapture(clock);
    case CaptureBackend::Window:
    case CaptureBackend::None: break;
  }
  return std::make_unique<CWindowInputCapture>(clock);
}

CInputHookHost::CInputHookHost(CDeviceHook::CaptureFactory factory, IClock& clock)
    : m_hook(factory ? std::move(factory) : [c = &clock] { return MakeSessionInputCapture(*c); },
             [](std::function<void()> work) {
               PostToThreadOf(QCoreApplication::instance(), std::move(work));
             }) {
  m_hook.SetClock(clock);
  m_hook.SetPointerSource([](int* x, int* y) {
    const QPoint at = ToDisplayPixels(QCursor::pos());
    *x = at.x();
    *y = at.y();
    return true;
  });
  m_hook.SetOwnWindowTest([this](int x, int y) {
    // m_window is a QPointer: a destroyed window reads as null, and then no point counts as inside
    // it.
    return m_window != nullptr && ToDisplayPixels(m_window->frameGeometry()).contains(x, y);
  });
  // The capture thread gives the keyboard back when this stops beating.
  m_beat.setInterval(1000);
  QObject::connect(&m_beat, &QTimer::timeout, [this] { m_hook.Beat(); });
  m_beat.start();
  SetProcessHook(&m_hook);
}

CInputHookHost::~CInputHookHost() {
  if (ProcessHook() == &m_hook) SetProcessHook(nullptr);
}

void CInputHookHost::WatchWindow(QWidget* window) {
  // The previous window is detached, so only one window's events end a capture.
  if (m_window != nullptr) m_window->removeEventFilter(this);
  m_window = window;
  if (window != nullptr) window->installEventFilter(this);
}

bool CInputHookHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window || !m_hook.IsInstalled()) return false;
  switch (event->type()) {
    case QEvent::Hide: m_hook.EndHooks(CaptureEnd::Hidden); break;
    case QEvent::WindowStateChange:
      if (m_window->isMinimized()) m_hook.EndHooks(CaptureEnd::Hidden);
      break;
    case QEvent::WindowDeactivate:
      // An X keyboard grab takes the activation from the window itself;
      // that key capture ends at a click elsewhere or when idle.
      if (m_hook.Mode() == kHookSingleKey && m_hook.Backend() != CaptureBackend::Record)
        m_hook.EndHooks(CaptureEnd::Deactivated);
      break;
    default: break;
  }
  // The filter only watches; every event still reaches the window.
  return false;
}

}  // namespace tarn
