/*
 * Keeps an ordered vector of JSON events and one selected index, -1 for none, which the move,
 * delete and hand-insert operations act on. Each operation checks the selection and bounds first
 * and returns false without touching the vector when they fail. Recorded inserts go through
 * InsertAt and leave the selection to the caller.
 */
#include "macro/macro_event_list.h"

#include "macro/macro_event.h"

namespace tarn {

void CMacroEventList::Assign(std::vector<Json::Value> events) {
  m_events = std::move(events);
  m_nSelected = -1;
}

void CMacroEventList::Select(int row) {
  // Any row that is negative or at least the size clears the selection rather than keeping the old
  // one.
  m_nSelected = (row >= 0 && static_cast<size_t>(row) < m_events.size()) ? row : -1;
}

bool CMacroEventList::MoveSelectedTo(size_t to) {
  if (m_nSelected < 0) return false;
  const size_t from = static_cast<size_t>(m_nSelected);
  if (from == to || to >= m_events.size()) return false;
  // The event is moved out, erased and reinserted at to, so the rows between shift by one: moving
  // row 3 to 1 in five rows gives the order 0,3,1,2,4.
  Json::Value event = std::move(m_events[from]);
  m_events.erase(m_events.begin() + static_cast<std::ptrdiff_t>(from));
  m_events.insert(m_events.begin() + static_cast<std::ptrdiff_t>(to), std::move(event));
  m_nSelected = static_cast<int>(to);
  return true;
}

bool CMacroEventList::MoveToTop() { return m_nSelected > 0 && MoveSelectedTo(0); }

bool CMacroEventList::MoveUp() { return m_nSelected > 0 && MoveSelectedTo(static_cast<size_t>(m_nSelected) - 1); }

bool CMacroEventList::MoveDown() { return m_nSelected >= 0 && MoveSelectedTo(static_cast<size_t>(m_nSelected) + 1); }

// For the last row, MoveSelectedTo sees from equal to to and returns false; an empty list never
// reaches it.
bool CMacroEventList::MoveToBottom() { return !m_events.empty() && MoveSelectedTo(m_events.size() - 1); }

bool CMacroEventList::DeleteSelected() {
  if (m_nSelected < 0) return false;
  m_events.erase(m_events.begin() + m_nSelected);
  m_nSelected = -1;
  return true;
}

bool CMacroEventList::DeleteAll() {
  const bool had = !m_events.empty();
  m_events.clear();
  m_nSelected = -1;
  return had;
}

size_t CMacroEventList::InsertByHand(Json::Value event) {
  size_t at = 0;
  // With three rows and row 2 selected the event lands at 3, the end; with none selected it lands
  // at 1.
  if (!m_events.empty()) at = (m_nSelected >= 0 ? static_cast<size_t>(m_nSelected) : 0) + 1;
  m_events.insert(m_events.begin() + static_cast<std::ptrdiff_t>(at), std::move(event));
  m_nSelected = static_cast<int>(at);
  return at;
}

void CMacroEventList::InsertAt(size_t at, Json::Value event) {
  if (at > m_events.size()) at = m_events.size();
  m_events.insert(m_events.begin() + static_cast<std::ptrdiff_t>(at), std::move(event));
}

bool CMacroEventList::SetDelay(size_t row, uint16_t delay) {
  if (row >= m_events.size() || !m_events[row].isObject()) return false;
  m_events[row]["Delay"] = DelayText(delay);
  return true;
}

}  // namespace tarn
