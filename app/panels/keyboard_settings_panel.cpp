/*
 * Keeps the keyboard settings controls and the device's stage words in step, driven by one table:
 * each row of kRows ties a control name and the notification it raises to one stage field.
 * AddRoutes registers a handler per row, and a user change goes to OnUserChange, which writes that
 * one field into the current stage words and stores them. Rows marked writesDevice also post a
 * settings write to the device. Refresh and ResetRepeat work the other way, putting stored values
 * into the controls through Show, which raises no notification, so nothing is written back.
 */
#include "app/panels/keyboard_settings_panel.h"

#include <algorithm>

#include "device/stage_settings.h"
#include "ui/basic_controls.h"
#include "ui/input_controls.h"
#include "ui/ui_string.h"

namespace tarn {

namespace {

enum class SettingControl { Choice, Check, Slider };

// RowOf returns the first row with a given field, so each field may appear in only one row. Shown,
// Show and OnUserChange all find a control's kind and name through that row.
struct Row {
  const char* type;  // the notification a user change raises
  const char* name;  // full name; for a choice the prefix of its numbered options
  SettingControl control;
  StageField field;
  int choices;        // options 0 .. choices - 1 of a choice
  bool writesDevice;  // the settings block goes to the device at once
};

constexpr const char* kSelect = "selectchanged";
constexpr const char* kValue = "valuechanged";
constexpr int kFieldMax = 0xFFFF;

// A choice row with 4 choices expects options named with its prefix plus 0 to 3, such as
// polling_rate_option_0 to polling_rate_option_3. Check and slider rows each name a single control
// and have 0 choices.
const Row kRows[] = {
    {kSelect, "polling_rate_option_", SettingControl::Choice, StageField::PollingRate, 4, true},
    {kSelect, "repeat_delay_check_", SettingControl::Choice, StageField::RepeatDelay, 4, false},
    {kSelect, "winlockflag_option", SettingControl::Check, StageField::WinFlag, 0, true},
    {kSelect, "wflag_option", SettingControl::Check, StageField::WFlag, 0, true},
    {kSelect, "6flag_option", SettingControl::Check, StageField::Key6Flag, 0, true},
    {kValue, "repeat_rate_slider", SettingControl::Slider, StageField::Repeat, 0, false},
};

// A choice outside its options reads as the first; other values fit a field.
uint16_t FieldValue(const Row& row, int value) {
  // With 4 choices, 4 or -1 is stored as 0, the first option. A slider value of 70000 is clamped
  // to 65535, and -5 to 0.
  if (row.control == SettingControl::Choice && (value < 0 || value >= row.choices)) return 0;
  return static_cast<uint16_t>(std::clamp(value, 0, kFieldMax));
}

const Row* RowOf(StageField field) {
  for (const Row& row : kRows)
    if (row.field == field) return &row;
  return nullptr;
}

}  // namespace

void CKeyboardSettingsPanel::AddRoutes(CNotifyRouter& router) {
  for (const Row& row : kRows) {
    const Row* r = &row;
    switch (row.control) {
      case SettingControl::Choice:
        // The router passes the number after the prefix as n. Show checks option n and unchecks
        // the rest of the group before the change is stored.
        router.OnPrefix(row.type, row.name, [this, r](TNotifyUI&, int n) {
          if (n < 0 || n >= r->choices) return;
          Show(r->field, n);
          OnUserChange(r->field, n);
        });
        break;
      case SettingControl::Check:
      case SettingControl::Slider:
        // For a check box or slider, the new value is read back from the control itself.
        router.OnName(row.type, row.name, [this, r](TNotifyUI&) { OnUserChange(r->field, Shown(r->field)); });
        break;
    }
  }
  router.OnName("click", "reset_repeat_btn", [this](TNotifyUI&) { ResetRepeat(); });
}

void CKeyboardSettingsPanel::OnUserChange(StageField field, int value) const {
  auto* settings = DeviceAs<IStageSettings>();
  const Row& row = *RowOf(field);
  if (settings == nullptr) return;
  // The whole block is read, one field is changed and the block is stored, so the other fields
  // keep their values.
  StageWords words = settings->CurrentStageWords();
  SetStageField(words, row.field, FieldValue(row, value));
  settings->StoreStageWords(words);
  if (!row.writesDevice) return;
  // Clicks that queue up behind a write are sent once, as they stand last.
  Device()->PostSettingsWrite(Page().ScreenWidth(), Page().ScreenHeight());
}

int CKeyboardSettingsPanel::Shown(StageField field) const {
  const Row* row = RowOf(field);
  if (row == nullptr) return -1;
  switch (row->control) {
    case SettingControl::Choice:
      // The first checked option wins. The result is -1 when no option is checked or the options
      // are missing.
      for (int i = 0; i < row->choices; ++i) {
        auto* option = ControlAs<COptionUI>(StringFormat("%s%d", row->name, i));
        if (option != nullptr && option->IsSelected()) return i;
      }
      return -1;
    case SettingControl::Check: {
      auto* option = ControlAs<COptionUI>(row->name);
      return option != nullptr && option->IsSelected() ? 1 : 0;
    }
    case SettingControl::Slider: {
      auto* slider = ControlAs<CSliderUI>(row->name);
      return slider != nullptr ? slider->GetValue() : 0;
    }
  }
  return -1;
}

void CKeyboardSettingsPanel::Show(StageField field, int value) const {
  const Row* row = RowOf(field);
  if (row == nullptr) return;
  switch (row->control) {
    case SettingControl::Choice:
      // An out-of-range value shows the first option, matching the 0 that FieldValue stores for
      // it.
      if (value < 0 || value >= row->choices) value = 0;
      for (int i = 0; i < row->choices; ++i)
        if (auto* option = ControlAs<COptionUI>(StringFormat("%s%d", row->name, i))) option->setChecked(i == value);
      break;
    case SettingControl::Check:
      if (auto* option = ControlAs<COptionUI>(row->name)) option->setChecked(value != 0);
      break;
    case SettingControl::Slider:
      if (auto* slider = ControlAs<CSliderUI>(row->name)) slider->SetValue(value);
      break;
  }
  // The label is set after the options, so Shown reads the choice just made: choice 2 gives
  // 2*250+250 = 750ms, and choice 0 gives 250ms.
  if (field == StageField::RepeatDelay) {
    if (auto* label = ControlAs<CLabelUI>("repeat_delay_time_label1")) {
      label->SetResourceText(false);
      label->SetText(Translate("Repeat_Delay_Time") + std::to_string(Shown(field) * 250 + 250) + "ms");
    }
  }
}

void CKeyboardSettingsPanel::Refresh() {
  auto* settings = DeviceAs<IStageSettings>();
  if (settings == nullptr) return;
  const StageWords words = settings->CurrentStageWords();
  for (const Row& row : kRows) Show(row.field, GetStageField(words, row.field));
  if (auto* edit = ControlAs<CEditUI>("repeat_input_richedit")) {
    // The edit is emptied and its placeholder translated again here, because OnLanguageChanged
    // simply calls Refresh.
    edit->SetText("");
    edit->setPlaceholderText(QString::fromStdString(Translate("Repeat_input_text")));
  }
}

void CKeyboardSettingsPanel::ResetRepeat() const {
  auto* settings = DeviceAs<IStageSettings>();
  if (settings == nullptr) return;
  const StageWords defaults = settings->DefaultStageWords();
  StageWords words = settings->CurrentStageWords();
  for (StageField field : {StageField::Repeat, StageField::RepeatDelay}) {
    // Defaults pass through FieldValue, so an out-of-range default delay is shown and stored as 0.
    // Both fields are stored together after the loop, and no settings write is posted, as with
    // these two rows in OnUserChange.
    const uint16_t value = FieldValue(*RowOf(field), GetStageField(defaults, field));
    SetStageField(words, field, value);
    Show(field, value);
  }
  settings->StoreStageWords(words);
}

}  // namespace tarn
