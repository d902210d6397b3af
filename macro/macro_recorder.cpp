/*
 * Turns each delivered key or mouse-button event into a JSON action. Depending on the hook mode,
 * it either inserts the action into the shared CMacroEventList at a place the mode chooses or, in
 * replace mode, overwrites the selected action's button and type. Begin must be called before a
 * recording to set the modes, the clock and the repeat filters. Each recorded event's interval
 * since the previous one becomes the delay of the action before it.
 */
#include "macro/macro_recorder.h"

#include "macro/device_hook.h"
#include "macro/macro_event.h"
#include "macro/mouse_actions.h"

namespace tarn {

void CMacroRecorder::Begin(int timeMode, int hookMode, uint32_t now) {
  m_nTimeMode = timeMode;
  m_nHookMode = hookMode;
  m_dwLastTick = now;
  m_bKeyHeld = false;
  m_lastKey = ScanCode{};
  m_nLastMouseRow = -1;
}

bool CMacroRecorder::OnKey(bool down, ScanCode code, uint32_t tick) {
  if (down) {
    // A second press of the held key without a release is auto-repeat and is dropped; releasing a
    // different key leaves the held key in place, and releases are always recorded.
    if (m_bKeyHeld && m_lastKey == code) return false;  // auto-repeat
    m_bKeyHeld = true;
    m_lastKey = code;
  } else if (m_bKeyHeld && m_lastKey == code) {
    m_bKeyHeld = false;
  }
  std::optional<Json::Value> event = KeyEvent(code, down, 0);
  if (!event) return false;
  return m_nHookMode == kHookReplace ? Replace(*event) : Record(*event, tick);
}

bool CMacroRecorder::OnMouse(unsigned message, unsigned xButton, bool hasPoint, int x, int y,
                             const ScreenRect& stopButton, uint32_t tick) {
  const int row = FindMouseActionRow(message, xButton);
  if (row < 0) return false;
  // Rows, not message numbers: "back" pressed while "forward" is held shares
  // the forward press's message but is another action.
  if (row == m_nLastMouseRow) return false;
  m_nLastMouseRow = row;
  // The row is stored before the stop-button test, so the click that ends recording still counts
  // for the repeat filter.
  if ((message == kMsgLeftDown || message == kMsgLeftUp) && hasPoint && stopButton.Contains(x, y)) return false;
  std::optional<Json::Value> event = MouseButtonEvent(message, xButton, 0);
  if (!event) return false;
  return m_nHookMode == kHookReplace ? Replace(*event) : Record(*event, tick);
}

uint16_t CMacroRecorder::Interval(uint32_t tick) {
  if (m_nTimeMode == kRecordConstantTime) return m_nFixedDelay;
  // Outside real-time mode m_dwLastTick does not move.
  if (m_nTimeMode != kRecordRealTime) return 0;
  // Unsigned subtraction stays right across a tick wrap: a last tick of 0xFFFFFFF0 and a tick of
  // 0x10 give 32.
  const uint32_t elapsed = tick - m_dwLastTick;
  m_dwLastTick = tick;
  return elapsed > 65534 ? kMaxMacroDelay : static_cast<uint16_t>(elapsed);
}

bool CMacroRecorder::Record(const Json::Value& made, uint32_t tick) {
  const size_t size = m_list.Size();
  if (size >= kMaxMacroEvents) return false;
  const int selected = m_list.Selected();
  size_t at = size;
  // In after mode with row 2 selected, the event goes to 3 and row 2 gets the interval; in before
  // mode it goes to 2 and row 1 gets the interval.
  int before = static_cast<int>(size) - 1;  // the action whose delay the interval becomes
  switch (m_nHookMode) {
    case kHookRecordAppend: break;
    case kHookRecordBefore:
      if (selected < 0) return false;
      at = static_cast<size_t>(selected);
      before = selected - 1;
      break;
    case kHookRecordAfter:
      if (selected < 0) return false;
      at = static_cast<size_t>(selected) + 1;
      before = selected;
      break;
    default: return false;
  }
  // The interval is taken only after the checks above pass, so a refused event does not restart
  // the clock.
  const uint16_t interval = Interval(tick);
  const bool first = size == 0 || at == 0;
  const uint16_t delay = (!first && m_nTimeMode == kRecordConstantTime) ? m_nFixedDelay : 0;
  // A delay is the wait after its event: the time measured up to this event
  // belongs to the one before it.
  if (before >= 0) m_list.SetDelay(static_cast<size_t>(before), interval);
  Json::Value event = made;
  event["Delay"] = DelayText(delay);
  m_list.InsertAt(at, std::move(event));
  // In before mode the row that was selected has moved down one; selecting it again keeps later
  // recordings going in before it.
  m_list.Select(m_nHookMode == kHookRecordBefore ? selected + 1 : static_cast<int>(at));
  return true;
}

bool CMacroRecorder::Replace(const Json::Value& made) {
  const int selected = m_list.Selected();
  if (selected < 0) return false;
  Json::Value* event = m_list.EventAt(static_cast<size_t>(selected));
  if (event == nullptr) return false;
  // Only Button and Type are replaced; the event's Delay and other members stay.
  if (!event->isObject()) *event = Json::Value(Json::objectValue);
  (*event)["Button"] = made["Button"];
  (*event)["Type"] = made["Type"];
  return true;
}

}  // namespace tarn
