#pragma once
// Desktop-wide keyboard and mouse input while a macro is recorded or a key
// is captured. One interface, one file per backend: X11 RECORD, evdev, and
// Tarn's own window (the last lives beside the app, since it needs Qt).
//
// A backend delivers events by value on its capture thread, stamped there
// with the clock; the receiver queues them to the UI thread. With keys kept,
// no other program sees a key (lock keys still toggle).
//
// A running capture ends itself, releasing every grab, when nothing was typed
// or clicked for a while, or when the UI thread stopped beating (a frozen
// window must not hold the keyboard); it then delivers one Ended event.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace tarn {

enum class InputKind : uint8_t { Key, Button, Ended };
enum class InputButton : uint8_t { None, Left, Right, Middle, Back, Forward };
// Why a capture ended: the first three the capture decides itself; the
// others the program decides (its window hidden or no longer active, the
// system going to sleep) and end it through CDeviceHook::EndHooks.
enum class CaptureEnd : uint8_t { None, Idle, UiSilent, DeviceLost, Hidden, Deactivated, Suspended };

struct InputEvent {
  InputKind kind = InputKind::Key;
  bool press = false;
  uint16_t key = 0;  // Linux input key code (evdev KEY_*)
  InputButton button = InputButton::None;
  // The pointer's screen point where the backend knows it, in the display
  // server's own pixels (not a scaled toolkit's coordinates).
  bool hasPoint = false;
  int x = 0;
  int y = 0;
  uint32_t tick = 0;  // stamped on the capture thread
  CaptureEnd end = CaptureEnd::None;
};

enum class CaptureBackend : uint8_t { None, Record, Evdev, Window };

const char* CaptureBackendName(CaptureBackend backend);

struct CaptureLimits {
  uint32_t idleMs = 70000;     // no key or button for this long ends the capture
  uint32_t uiSilentMs = 5000;  // no Beat() for this long ends the capture
};

class IInputCapture {
 public:
  using Sink = std::function<void(const InputEvent&)>;
  virtual ~IInputCapture() = default;

  virtual CaptureBackend Backend() const = 0;
  // Starts delivering to sink. Returns only once input is seen, so nothing
  // sent after it is lost. On failure nothing runs and whyId names the
  // language text that says why.
  virtual bool Start(bool keepKeys, Sink sink, std::string* whyId) = 0;
  // Releases every grab; the sink is not called once this returns.
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  // Whether keys are being kept from other programs right now.
  virtual bool HoldsGrab() const = 0;
  // The UI thread is alive; call at least every second while running.
  virtual void Beat() = 0;
};

// The part every threaded backend shares: the clock, the sink, and the two
// time limits checked on the capture thread.
class CInputCaptureBase : public IInputCapture {
 public:
  explicit CInputCaptureBase(IClock& clock) : m_clock(clock) {}
  void SetLimits(CaptureLimits limits) { m_limits = limits; }
  void Beat() override { m_lastBeat = m_clock.TickCount(); }

 protected:
  // Called by Start before the thread runs.
  void Arm(Sink sink);
  // Stamps and delivers one event (capture thread).
  void Emit(InputEvent event);
  // The limit that ran out, or None (capture thread).
  CaptureEnd Expired() const;
  void EmitEnded(CaptureEnd why);

  IClock& m_clock;

 private:
  Sink m_sink;
  CaptureLimits m_limits;
  std::atomic<uint32_t> m_lastBeat{0};
  std::atomic<uint32_t> m_lastInput{0};
};

// ---- the choice of backend ----

struct CaptureFacts {
  std::string override;  // TARN_CAPTURE: "record", "evdev", "window" or empty
  bool wayland = false;  // a Wayland session
  bool xDisplayWithRecord = false;
  bool evdevReadable = false;
};

// RECORD on an X11 display that has it; on Wayland (or without X) evdev
// where readable, else the window. TARN_CAPTURE overrides.
CaptureBackend ChooseCaptureBackend(const CaptureFacts& facts);
// The facts of this process's environment.
CaptureFacts ProbeCaptureFacts();

// ---- the threaded backends ----

// X11 RECORD on connections of its own; keys are kept by a keyboard grab.
// display: an X display name, empty for $DISPLAY.
std::unique_ptr<CInputCaptureBase> MakeRecordCapture(IClock& clock, const std::string& display = {});
bool DisplayHasRecord(const std::string& display = {});

// Keyboards and mice under the folder (normally /dev/input); keyboards are
// grabbed to keep keys.
std::unique_ptr<CInputCaptureBase> MakeEvdevCapture(IClock& clock, const std::string& folder = "/dev/input");
// Whether at least one keyboard node there can be opened.
bool EvdevReadable(const std::string& folder = "/dev/input");
// One kernel input event as a capture event: keys and the five mouse
// buttons, presses and releases only (auto-repeat, value 2, is dropped).
std::optional<InputEvent> DecodeEvdevEvent(uint16_t type, uint16_t code, int32_t value);

}  // namespace tarn
