/*
 * Captures the keys and mouse buttons delivered to the application's own windows, through an
 * application-wide event filter, and passes them on as InputEvents to the sink the base class
 * holds. Start arms the sink and installs the filter and a one-second idle timer. Stop removes
 * both and does nothing when not running. Each timer tick beats the base class and, once Expired
 * gives a reason, stops and reports that reason.
 */
#include "app/input_capture_window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/display_pixels.h"

namespace tarn {
namespace {

// Any other button maps to None, which the filter passes on without emitting.
InputButton ButtonOfQt(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return InputButton::Left;
    case Qt::RightButton: return InputButton::Right;
    case Qt::MiddleButton: return InputButton::Middle;
    case Qt::BackButton: return InputButton::Back;
    case Qt::ForwardButton: return InputButton::Forward;
    default: return InputButton::None;
  }
}

}  // namespace

CWindowInputCapture::CWindowInputCapture(IClock& clock) : CInputCaptureBase(clock) {
  m_idleCheck.setInterval(1000);
  QObject::connect(&m_idleCheck, &QTimer::timeout, this, [this] { CheckIdle(); });
}

CWindowInputCapture::~CWindowInputCapture() { Stop(); }

bool CWindowInputCapture::Start(bool keepKeys, Sink sink, std::string* whyId) {
  // A restart begins from a stopped state, so the filter is never installed twice.
  Stop();
  if (QCoreApplication::instance() == nullptr) {
    // whyId receives a text id, not a message.
    if (whyId != nullptr) *whyId = "capture_text_unavailable";
    return false;
  }
  Arm(std::move(sink));
  m_bKeepKeys = keepKeys;
  m_bRunning = true;
  QCoreApplication::instance()->installEventFilter(this);
  m_idleCheck.start();
  return true;
}

void CWindowInputCapture::Stop() {
  if (!m_bRunning) return;
  m_bRunning = false;
  m_idleCheck.stop();
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

void CWindowInputCapture::CheckIdle() {
  // The UI thread is the capture thread here: only the idle limit applies.
  Beat();
  const CaptureEnd why = Expired();
  // None means no limit has run out yet.
  if (why == CaptureEnd::None) return;
  // Stopped before the end is reported, so the capture no longer runs when the sink hears of it.
  Stop();
  EmitEnded(why);
}

bool CWindowInputCapture::eventFilter(QObject* watched, QEvent* event) {
  // An event reaches the window first and then its controls; take it once,
  // at the window.
  if (!m_bRunning || !watched->isWindowType()) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Only the first press is emitted, not its repeats; repeats are still kept from the controls
      // when keys are kept.
      if (key->isAutoRepeat()) return m_bKeepKeys;
      // X11 and Wayland both give the XKB key code: the kernel's plus 8.
      const quint32 native = key->nativeScanCode();
      // A code below 8 has no kernel code and is not emitted. Example: native 38 is sent as key
      // 30.
      if (native >= 8) {
        InputEvent input;
        input.kind = InputKind::Key;
        input.press = event->type() == QEvent::KeyPress;
        input.key = static_cast<uint16_t>(native - 8);
        Emit(input);
      }
      return m_bKeepKeys;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      InputEvent input;
      input.kind = InputKind::Button;
      input.button = ButtonOfQt(mouse->button());
      if (input.button == InputButton::None) return false;
      // A double click counts as a press.
      input.press = event->type() != QEvent::MouseButtonRelease;
      const QPoint global = ToDisplayPixels(mouse->globalPosition().toPoint());
      input.hasPoint = true;
      input.x = global.x();
      input.y = global.y();
      Emit(input);
      return false;  // the stop button must still take its click
    }
    default: return false;
  }
}

}  // namespace tarn
