/*
 * Installs and runs the process's input capture for key capture and macro recording. InstallHooks
 * builds a capture from the factory and an event queue; the capture's callback pushes events into
 * the queue, the queue's wake posts Deliver to the UI thread, and Deliver passes each event
 * through DeliverOne to the target or ends the hooks. Weak pointers to m_alive and to the queue
 * keep a late callback or posted delivery from using a destroyed hook or a replaced queue.
 */
#include "macro/device_hook.h"

#include "keyset/linux_key_map.h"
#include "macro/mouse_actions.h"
#include "platform/debug_output.h"

namespace tarn {

namespace {
// Not owned here: SetProcessHook only stores the pointer.
CDeviceHook* g_processHook = nullptr;
}  // namespace

CDeviceHook* ProcessHook() { return g_processHook; }
void SetProcessHook(CDeviceHook* hook) { g_processHook = hook; }

bool IsRecordingHookMode(int mode) {
  // Only these four modes can deliver mouse buttons; kHookSingleKey does not, even with
  // useMouseHook.
  return mode == kHookRecordAppend || mode == kHookRecordBefore || mode == kHookRecordAfter || mode == kHookReplace;
}

// The X buttons share one down/up pair and differ only by *xButton; an unlisted button returns 0
// and leaves *xButton untouched.
unsigned MouseMessageOf(InputButton button, bool press, unsigned* xButton) {
  struct Row {
    InputButton button;
    unsigned down;
    unsigned up;
    unsigned xButton;
  };
  static constexpr Row kRows[] = {
      {InputButton::Left, kMsgLeftDown, kMsgLeftUp, 0},
      {InputButton::Right, kMsgRightDown, kMsgRightUp, 0},
      {InputButton::Middle, kMsgMiddleDown, kMsgMiddleUp, 0},
      {InputButton::Back, kMsgXDown, kMsgXUp, kXButtonBack},
      {InputButton::Forward, kMsgXDown, kMsgXUp, kXButtonForward},
  };
  for (const Row& row : kRows) {
    if (row.button != button) continue;
    if (xButton != nullptr) *xButton = row.xButton;
    return press ? row.down : row.up;
  }
  return 0;
}

CDeviceHook::CDeviceHook(CaptureFactory factory, Post post)
    : m_factory(std::move(factory)), m_post(std::move(post)), m_alive(std::make_shared<bool>(true)) {}

CDeviceHook::~CDeviceHook() {
  // Capture stops first, then the flag is cleared, so a delivery already posted finds it false and
  // does nothing.
  UninstallHooks();
  *m_alive = false;
}

bool CDeviceHook::InstallHooks(int value, int mode, IHookTarget* target, bool useKeyboardHook, bool useMouseHook,
                               std::string* whyId) {
  // A new install removes the previous one first, so at most one capture runs.
  UninstallHooks();
  std::unique_ptr<IInputCapture> capture = m_factory ? m_factory() : nullptr;
  if (capture == nullptr) {
    if (whyId != nullptr) *whyId = "capture_text_unavailable";
    return false;
  }
  auto queue = std::make_shared<CInputEventQueue>();
  std::weak_ptr<bool> alive = m_alive;
  // The posted function locks the weak alive flag before calling Deliver, so a hook destroyed
  // between posting and running is never touched.
  queue->SetWake([this, alive, post = m_post] {
    if (!post) return;
    post([this, alive] {
      std::shared_ptr<bool> still = alive.lock();
      if (still && *still) Deliver();
    });
  });
  std::weak_ptr<CInputEventQueue> weakQueue = queue;
  // The capture holds only a weak queue pointer, so events arriving after the queue is reset are
  // dropped.
  const bool started = capture->Start(
      useKeyboardHook,
      [weakQueue](const InputEvent& event) {
        if (std::shared_ptr<CInputEventQueue> q = weakQueue.lock()) q->Push(event);
      },
      whyId);
  // On failure the local capture and queue are destroyed, and since UninstallHooks already ran,
  // nothing stays installed.
  if (!started) return false;
  m_capture = std::move(capture);
  m_queue = std::move(queue);
  m_pTarget = target;
  m_nValue = value;
  m_nMode = mode;
  m_bKeys = useKeyboardHook;
  // Mouse delivery needs both the flag and a recording mode.
  m_bMouse = useMouseHook && IsRecordingHookMode(mode);
  DebugOutputF("hooks installed: mode %d, capture %s", mode, CaptureBackendName(m_capture->Backend()));
  return true;
}

bool CDeviceHook::UninstallHooks() {
  if (m_capture == nullptr) return false;
  m_capture->Stop();
  m_capture.reset();
  m_queue.reset();
  m_pTarget = nullptr;
  DebugOutputF("hooks removed: mode %d", m_nMode);
  return true;
}

bool CDeviceHook::EndHooks(CaptureEnd why) {
  // Read before UninstallHooks clears m_pTarget, so the target can still be told.
  IHookTarget* target = m_pTarget;
  if (!UninstallHooks()) return false;
  if (target != nullptr) target->OnHookEnded(why);
  return true;
}

CaptureBackend CDeviceHook::Backend() const {
  return m_capture != nullptr ? m_capture->Backend() : CaptureBackend::None;
}

bool CDeviceHook::HoldsGrab() const { return m_capture != nullptr && m_capture->HoldsGrab(); }

void CDeviceHook::Beat() {
  if (m_capture != nullptr) m_capture->Beat();
}

void CDeviceHook::Deliver() {
  if (m_queue == nullptr) return;
  // The local copy keeps the queue alive while a handler may reset m_queue; the comparison then
  // drops the rest of the old batch.
  std::shared_ptr<CInputEventQueue> queue = m_queue;
  for (const InputEvent& event : queue->TakeAll()) {
    // A target may remove the hooks while handling an event.
    if (m_queue != queue) return;
    DeliverOne(event);
  }
}

void CDeviceHook::DeliverOne(const InputEvent& event) {
  IHookTarget* target = m_pTarget;
  if (target == nullptr) return;
  switch (event.kind) {
    case InputKind::Ended: EndHooks(event.end); return;
    case InputKind::Key: {
      if (!m_bKeys) return;
      std::optional<ScanCode> code = ScanCodeOfLinuxKey(event.key);
      if (!code) return;  // a key no handler can look up
      HookKey key;
      key.down = event.press;
      key.code = *code;
      key.linuxKey = event.key;
      key.tick = event.tick;
      target->OnHookKey(m_nMode, key);
      return;
    }
    case InputKind::Button: {
      // In key capture, a press reported outside the program's window ends the hooks as
      // Deactivated; with no point or no own-window test, nothing ends.
      if (m_nMode == kHookSingleKey && event.press && event.hasPoint && m_ownWindow && !m_ownWindow(event.x, event.y)) {
        EndHooks(CaptureEnd::Deactivated);
        return;
      }
      if (!m_bMouse) return;
      HookMouse mouse;
      mouse.message = MouseMessageOf(event.button, event.press, &mouse.xButton);
      // Unlisted buttons map to 0 and are dropped.
      if (mouse.message == 0) return;
      mouse.hasPoint = event.hasPoint;
      mouse.x = event.x;
      mouse.y = event.y;
      // Backends without a point fall back to the pointer source; hasPoint stays false when that
      // is unset or fails.
      if (!mouse.hasPoint && m_pointer) mouse.hasPoint = m_pointer(&mouse.x, &mouse.y);
      mouse.tick = event.tick;
      target->OnHookMouse(m_nMode, mouse);
      return;
    }
  }
}

}  // namespace tarn
