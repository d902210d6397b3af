#pragma once
// The process's one input hook: while installed, every key (and, for the
// recording modes, every mouse button) anywhere on the desktop is delivered
// on the UI thread to the target, in the form the recording and key capture
// handlers read, and keys are kept from every other program.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "keyset/key_capture.h"
#include "platform/input_capture.h"
#include "platform/input_event_queue.h"

namespace tarn {

// Hook modes.
inline constexpr int kHookSingleKey = 1;     // key capture of the key setting panel
inline constexpr int kHookRecordAppend = 4;  // record at the end
inline constexpr int kHookRecordBefore = 8;  // record before the selected action
inline constexpr int kHookRecordAfter = 16;  // record after the selected action
inline constexpr int kHookReplace = 32;      // replace the selected action

bool IsRecordingHookMode(int mode);

// A key as the keyboard hook reports it.
struct HookKey {
  bool down = false;
  ScanCode code;
  uint16_t linuxKey = 0;
  uint32_t tick = 0;
};

// A mouse button as a mouse message: 513-524, with the X button number
// (1 back, 2 forward) for 523 and 524, and the pointer's screen point.
struct HookMouse {
  unsigned message = 0;
  unsigned xButton = 0;
  bool hasPoint = false;
  int x = 0;
  int y = 0;
  uint32_t tick = 0;
};

// The mouse message of a captured button; 0 for none.
unsigned MouseMessageOf(InputButton button, bool press, unsigned* xButton);

class IHookTarget {
 public:
  virtual ~IHookTarget() = default;
  virtual void OnHookKey(int mode, const HookKey& key) = 0;
  virtual void OnHookMouse(int mode, const HookMouse& mouse) = 0;
  // The capture ended by itself (idle, UI silent, input device gone); the
  // hooks are already removed.
  virtual void OnHookEnded(CaptureEnd why) = 0;
};

class CDeviceHook {
 public:
  using CaptureFactory = std::function<std::unique_ptr<IInputCapture>()>;
  // Runs a function later on the UI thread.
  using Post = std::function<void(std::function<void()>)>;
  // The pointer's screen point in the display's own pixels, for backends
  // that do not report it.
  using PointerSource = std::function<bool(int* x, int* y)>;

  CDeviceHook(CaptureFactory factory, Post post);
  ~CDeviceHook();
  CDeviceHook(const CDeviceHook&) = delete;
  CDeviceHook& operator=(const CDeviceHook&) = delete;

  // Removes a previous installation, then starts capture for the mode.
  // useKeyboardHook: keys are delivered and kept; useMouseHook: buttons are
  // delivered. False, with nothing installed and whyId naming the language
  // text that says why, when the capture cannot start.
  bool InstallHooks(int value, int mode, IHookTarget* target, bool useKeyboardHook, bool useMouseHook,
                    std::string* whyId = nullptr);
  // Releases every grab. True when something was installed.
  bool UninstallHooks();
  // Ends an installed capture for the program's own reason: every grab is
  // released, then the target hears OnHookEnded(why). False when nothing
  // was installed.
  bool EndHooks(CaptureEnd why);

  bool IsInstalled() const { return m_capture != nullptr; }
  int Mode() const { return m_nMode; }
  CaptureBackend Backend() const;
  bool HoldsGrab() const;
  void SetPointerSource(PointerSource source) { m_pointer = std::move(source); }
  // Whether a point (the display's own pixels) lies on the program's window.
  // A key capture ends (CaptureEnd::Deactivated) at a button pressed
  // elsewhere, where a capture reports the point: a keyboard grab leaves
  // the window without the activation, so no loss of it tells that the user
  // went on to another program.
  using OwnWindowTest = std::function<bool(int x, int y)>;
  void SetOwnWindowTest(OwnWindowTest test) { m_ownWindow = std::move(test); }
  // The clock the captures stamp events with, so that a recording's start
  // and its events are measured alike.
  void SetClock(IClock& clock) { m_pClock = &clock; }
  uint32_t Now() const { return m_pClock->TickCount(); }

  // The UI thread is alive (a timer of at most a second while installed).
  void Beat();
  // Hands what the capture queued to the target (UI thread).
  void Deliver();

 private:
  void DeliverOne(const InputEvent& event);

  CaptureFactory m_factory;
  Post m_post;
  PointerSource m_pointer;
  OwnWindowTest m_ownWindow;
  IClock* m_pClock = &SystemClock();
  std::unique_ptr<IInputCapture> m_capture;
  std::shared_ptr<CInputEventQueue> m_queue;
  // Posted deliveries check this, so none runs after the hook is gone.
  std::shared_ptr<bool> m_alive;
  IHookTarget* m_pTarget = nullptr;
  int m_nValue = 0;
  int m_nMode = 0;
  bool m_bKeys = false;
  bool m_bMouse = false;
};

// The process's one hook, registered by whoever owns it (the main window);
// null when there is none.
CDeviceHook* ProcessHook();
void SetProcessHook(CDeviceHook* hook);

}  // namespace tarn
