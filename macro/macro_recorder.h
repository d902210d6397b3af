#pragma once
// How delivered keys and mouse buttons become actions of the macro being
// edited: the repeat filters, the look-up, where the action goes, and the
// delays measured between events.
#include <cstdint>

#include "keyset/key_capture.h"
#include "macro/macro_event_list.h"

namespace tarn {

// Time modes of a recording.
inline constexpr int kRecordRealTime = 1;      // measured delays
inline constexpr int kRecordConstantTime = 2;  // the constant delay
inline constexpr int kRecordIgnoreTime = 3;    // no delays

struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class CMacroRecorder {
 public:
  static constexpr uint16_t kDefaultFixedDelay = 50;

  explicit CMacroRecorder(CMacroEventList& list) : m_list(list) {}

  // A recording starts at tick now. The repeat filters start empty, so a key
  // held through the end of the last recording is not taken for a repeat.
  void Begin(int timeMode, int hookMode, uint32_t now);
  void SetFixedDelay(uint16_t delay) { m_nFixedDelay = delay; }
  uint16_t FixedDelay() const { return m_nFixedDelay; }
  int TimeMode() const { return m_nTimeMode; }
  int HookMode() const { return m_nHookMode; }

  // A key press or release; true when the list changed.
  bool OnKey(bool down, ScanCode code, uint32_t tick);
  // A mouse message (513-524, X button for 523 and 524); a left button
  // inside the stop button is the click that ends the recording and is not
  // recorded. True when the list changed.
  bool OnMouse(unsigned message, unsigned xButton, bool hasPoint, int x, int y, const ScreenRect& stopButton,
               uint32_t tick);

 private:
  bool Record(const Json::Value& event, uint32_t tick);
  bool Replace(const Json::Value& event);
  uint16_t Interval(uint32_t tick);

  CMacroEventList& m_list;
  int m_nTimeMode = kRecordRealTime;
  int m_nHookMode = 0;
  uint16_t m_nFixedDelay = kDefaultFixedDelay;
  uint32_t m_dwLastTick = 0;
  // The last key pressed and not yet released, and the last mouse row taken.
  bool m_bKeyHeld = false;
  ScanCode m_lastKey;
  int m_nLastMouseRow = -1;
};

}  // namespace tarn
