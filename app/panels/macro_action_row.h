#pragma once
// One row of the macro editor's action list: the event's name, whether it
// presses or releases (or the distance of a move) and its delay field. The
// row carries its event as styled JSON text; every row is made and redrawn
// from its event by the same routine.
#include <json/json.h>

#include <string>

#include "ui/list_control.h"

namespace tarn {

class CEditUI;
class CLabelUI;

class CMacroActionRow : public CListContainerElementUI {
 public:
  static constexpr const char* kRowName = "macro_action";
  static constexpr const char* kDelayName = "macro_delay";
  static constexpr int kRowHeight = 30;

  explicit CMacroActionRow(const Json::Value& event);

  // Redraws the row for an event (a replaced key, a new delay).
  void Show(const Json::Value& event);
  CEditUI* DelayEdit() const { return m_pDelay; }
  CLabelUI* NameLabel() const { return m_pName; }
  CLabelUI* ActionLabel() const { return m_pAction; }

 private:
  CLabelUI* m_pName = nullptr;
  CLabelUI* m_pAction = nullptr;
  CEditUI* m_pDelay = nullptr;
};

}  // namespace tarn
