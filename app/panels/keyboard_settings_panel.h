#pragma once
// The settings page's keyboard controls: polling rate, repeat rate and
// delay, Windows-key lock and the rollover flags, and "reset_repeat_btn".
// One row per control: what the user changes is stored in the device's
// stage words (and its profile) at once; the rows marked so send the
// settings block too. A new settings control is a row here and a control in
// the layout.
#include "app/panels/panel.h"
#include "profile/stage_fields.h"

namespace tarn {

class CKeyboardSettingsPanel : public CPanel {
 public:
  using CPanel::CPanel;

  void AddRoutes(CNotifyRouter& router) override;
  void Refresh() override;
  void OnLanguageChanged() override { Refresh(); }

  // What a field's control shows: the checked choice (-1 for none), 0 or 1
  // for a check box, a slider's value. Show sets it without a notification.
  int Shown(StageField field) const;
  void Show(StageField field, int value) const;

  // "reset_repeat_btn": repeat rate and delay back to the default profile's.
  void ResetRepeat() const;

 private:
  void OnUserChange(StageField field, int value) const;
};

}  // namespace tarn
