/*
 * Shows a device's lighting state and its sound-light state in the lighting controls, and turns
 * user edits back into stored device state. Refresh reads the mode list, the audio state and the
 * light state through the device interfaces and shows them. ShowLayout enables or hides sections
 * according to lighting::LayoutForMode for the device type and mode. The handlers in AddRoutes go
 * through StoreLight, which edits one field of the device's light state, keeps it and posts a
 * settings write, or through StoreAudio, which keeps the sound state, saves and applies the
 * profile, then shows it again. m_audioState holds the last sound state shown or gathered, and
 * each sound edit starts from it.
 */
#include "app/panels/light_control_panel.h"

#include "device/light_panel_device.h"
#include "device/light_state_device.h"
#include "lighting/colour_edit.h"
#include "lighting/light_store.h"
#include "platform/debug_output.h"
#include "ui/basic_controls.h"
#include "ui/color_palette.h"
#include "ui/container.h"
#include "ui/input_controls.h"
#include "ui/ui_string.h"

namespace tarn {

using lighting::LightField;
using lighting::PanelSection;

namespace {

constexpr const char* kModeCombo = "light_combo_modeSelect";
constexpr const char* kCustomCombo = "light_combo_custommodeSelect";
constexpr const char* kZzccCombo = "light_combo_ZZCCmodeSelect";
constexpr const char* kAudioCombo = "light_combo_audiomodeSelect";
constexpr const char* kLightSlider = "deng_light_slider";
constexpr const char* kSpeedSlider = "deng_speed_slider";
// Indexes 0, 1 and 2 are red, green and blue, matching the shifts of 16, 8 and 0 used to split an
// ARGB value.
constexpr const char* kEdits[3] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
constexpr const char* kPalette = "deng_Color_Pallet";
constexpr const char* kColourButton = "deng_colordp_btn";
constexpr const char* kOptionPrefix = "color_option_";
constexpr const char* kMultiCheck = "deng_7color_check";
constexpr const char* kFxLeft = "deng_FXL_check";
constexpr const char* kFxRight = "deng_FXR_check";
constexpr const char* kSameMode = "deng_same_mode";
constexpr const char* kAudioMultiCheck = "deng_7audiocolor_check";
constexpr const char* kBackCheck = "audio_BkColor_check";
constexpr const char* kForeCheck = "audio_FgColor_check";
constexpr const char* kAudioEdits[3] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
constexpr const char* kAudioPalette = "deng_audioColor_Pallet";
constexpr const char* kAudioColourButton = "deng_audiocolordp_btn";
constexpr const char* kAudioOptionPrefix = "audiocolor_option_";
constexpr const char* kSetAudioError = " SetAudioLightInfo control is NULL";
constexpr const char* kGetAudioError = "GetAudioLightInfo control is NULL";

// The containers the layout switches, in PanelSection order where they
// stand for a section.
constexpr const char* kSectionNames[lighting::kPanelSectionCount] = {
    "lighteffect_layout", kMultiCheck,         "deng_color_layout", "colorpallet_layout",
    "deng_light_layout",  "deng_speed_layout", "deng_fx_layout"};
// The height given to every mode combo item, shown or not.
constexpr int kModeItemHeight = 30;
// The function page of the device page that shows this panel.
constexpr int kLightingPage = 1;

// Slider, check and combo rows whose change is stored as one light field.
enum class Reads { ComboChoice, Slider, Check, FixedWhenSelected };
// One row per control whose change becomes one LightField; AddRoutes builds one handler per row.
struct FieldRow {
  const char* type;
  const char* name;
  Reads reads;
  LightField field;
  // Left stores direction 1 and right stores 0, matching SetDirection, where any non-zero value
  // checks left.
  int fixed;             // the value of a FixedWhenSelected row
  // When true, StoreLight clears the command channel's m_bSyncLight before storing.
  bool leavesSync;       // the device leaves synchronised lighting
  // The handler ignores the change unless IsKeyboard() is true.
  bool keyboardOnly;
};
const FieldRow kFieldRows[] = {
    {"valuechanged", kLightSlider, Reads::Slider, LightField::Light, 0, true, false},
    {"valuechanged", kSpeedSlider, Reads::Slider, LightField::Speed, 0, true, false},
    {"selectchanged", kMultiCheck, Reads::Check, LightField::MultiColour, 0, true, false},
    {"selectchanged", kFxLeft, Reads::FixedWhenSelected, LightField::Direction, 1, true, false},
    {"selectchanged", kFxRight, Reads::FixedWhenSelected, LightField::Direction, 0, true, false},
    {"itemselect", kZzccCombo, Reads::ComboChoice, LightField::ZzccMode, 0, false, true},
};

uint32_t OpaqueOf(uint8_t r, uint8_t g, uint8_t b) { return lighting::OpaqueColour(r, g, b); }

}  // namespace

// The callbacks registered in Init capture this, so they are cleared before the panel goes away.
CLightControlUI::~CLightControlUI() {
  if (auto* custom = DeviceAs<ICustomLightDevice>()) custom->SetCustomGroupView(nullptr, nullptr);
}

// The device type set here is later passed to LayoutForMode, which chooses what ShowLayout
// enables.
void CLightControlUI::Init() {
  if (Device() != nullptr) SetDeviceType(Device()->m_nCategory);
  // The engine asks which group the combo shows when it keeps custom
  // colours, and shows the group it loads.
  if (auto* custom = DeviceAs<ICustomLightDevice>())
    custom->SetCustomGroupView([this] { return GetCustomGroup(); },
                               [this](unsigned group) { ShowCustomGroup(static_cast<int>(group)); });
}

// ---------------------------------------------------------------- showing

void CLightControlUI::SetDeviceType(int kind) { m_nDeviceType = kind; }

void CLightControlUI::SetModeList(const std::vector<std::string>& names, const std::vector<uint8_t>& visible,
                                  int maxLight, int maxSpeed) {
  m_modeNames = names;
  m_modeVisible = visible;
  if (auto* combo = ControlAs<CComboUI>(kModeCombo)) {
    combo->RemoveAll();
    for (size_t i = 0; i < names.size(); ++i) {
      const int item = combo->AddItem(names[i]);
      // A name beyond the end of visible is shown: with 5 names and 3 flags, items 3 and 4 are
      // visible.
      const bool shown = i >= visible.size() || visible[i] != 0;
      combo->SetItemLook(item, kModeItemHeight, Translate(names[i]), shown);
    }
  }
  if (auto* slider = ControlAs<CSliderUI>(kLightSlider)) slider->SetMaxValue(maxLight);
  if (auto* slider = ControlAs<CSliderUI>(kSpeedSlider)) slider->SetMaxValue(maxSpeed);
}

// The mode is shown first because ShowMode also lays out the sections. The sliders, colour,
// multi-colour check, ZZCC mode and direction follow.
void CLightControlUI::ShowLightState(uint32_t first, uint32_t second, uint32_t third, uint16_t group) {
  const LightState state = lighting::UnpackLightState({first, second, third, group});
  ShowMode(state.selectItem);
  if (auto* slider = ControlAs<CSliderUI>(kLightSlider)) slider->SetValue(state.light);
  if (auto* slider = ControlAs<CSliderUI>(kSpeedSlider)) slider->SetValue(state.speed);
  ShowColour(OpaqueOf(state.red, state.green, state.blue));
  SetMultiColour(state.multiColor != 0);
  ShowZZCCMode(state.zzccLedMode);
  SetDirection(state.fx);
  ShowLayout(state.selectItem);
}

void CLightControlUI::ShowColour(uint32_t argb) const {
  // For 0xFF336699 the edits read "51", "102" and "153". The alpha byte is only used by the
  // palette and the colour button.
  for (int c = 0; c < 3; ++c) SetEditText(c, std::to_string((argb >> (16 - 8 * c)) & 0xFF));
  SetPaletteColour(argb);
}

void CLightControlUI::ShowMode(int mode) {
  if (auto* combo = ControlAs<CComboUI>(kModeCombo)) combo->SelectItem(mode);
  ShowLayout(mode);
}

int CLightControlUI::GetMode() const {
  auto* combo = ControlAs<CComboUI>(kModeCombo);
  return combo != nullptr ? combo->GetCurSel() : -1;
}

void CLightControlUI::ShowCustomGroup(int group) {
  // A group at or past the item count leaves the combo with no selection.
  if (auto* combo = ControlAs<CComboUI>(kCustomCombo)) combo->SelectItem(group < combo->GetCount() ? group : -1);
}

int CLightControlUI::GetCustomGroup() const {
  auto* combo = ControlAs<CComboUI>(kCustomCombo);
  return combo != nullptr ? combo->GetCurSel() : -1;
}

void CLightControlUI::ShowZZCCMode(int mode) {
  if (auto* combo = ControlAs<CComboUI>(kZzccCombo)) combo->SelectItem(mode < combo->GetCount() ? mode : -1);
}

int CLightControlUI::GetZZCCMode() const {
  auto* combo = ControlAs<CComboUI>(kZzccCombo);
  return combo != nullptr ? combo->GetCurSel() : -1;
}

int CLightControlUI::GetLight() const {
  auto* slider = ControlAs<CSliderUI>(kLightSlider);
  return slider != nullptr ? slider->GetValue() : 0;
}

int CLightControlUI::GetSpeed() const {
  auto* slider = ControlAs<CSliderUI>(kSpeedSlider);
  return slider != nullptr ? slider->GetValue() : 0;
}

std::string CLightControlUI::EditText(int component) const {
  auto* edit = component >= 0 && component < 3 ? ControlAs<CEditUI>(kEdits[component]) : nullptr;
  return edit != nullptr ? edit->GetText() : std::string();
}

void CLightControlUI::SetEditText(int component, const std::string& text) const {
  if (auto* edit = component >= 0 && component < 3 ? ControlAs<CEditUI>(kEdits[component]) : nullptr)
    edit->SetText(text);
}

void CLightControlUI::SetPaletteColour(uint32_t argb) const {
  if (auto* palette = ControlAs<CColorPaletteUI>(kPalette)) palette->SetSelectColor(argb);
  if (auto* button = ControlAs<CControlUI>(kColourButton)) button->SetBkColor(argb);
}

uint32_t CLightControlUI::GetPaletteColour() const {
  auto* palette = ControlAs<CColorPaletteUI>(kPalette);
  // When there is no palette, the result is opaque black.
  return palette != nullptr ? palette->GetSelectColor() : 0xFF000000u;
}

void CLightControlUI::SetMultiColour(bool on) const {
  if (auto* check = ControlAs<COptionUI>(kMultiCheck)) check->Selected(on);
}

bool CLightControlUI::GetMultiColour() const {
  auto* check = ControlAs<COptionUI>(kMultiCheck);
  return check != nullptr && check->IsSelected();
}

void CLightControlUI::SetDirection(int fx) const {
  if (auto* left = ControlAs<COptionUI>(kFxLeft)) left->Selected(fx != 0);
  if (auto* right = ControlAs<COptionUI>(kFxRight)) right->Selected(fx == 0);
}

uint32_t CLightControlUI::GetOptionColour(int n) const {
  auto* option = ControlAs<CControlUI>(kOptionPrefix + std::to_string(n));
  return option != nullptr ? option->GetBkColor() : 0;
}

void CLightControlUI::SetSameModeAllowed(bool on) {
  m_bSameModeAllowed = on;
  ShowLayout(GetMode());
}

void CLightControlUI::ShowSoundNotice(bool missing) {
  m_bSoundServerMissing = missing;
  ShowLayout(GetMode());
}

// Sections are enabled in PanelSection order from the layout. The sound notice shows only when the
// sound server is missing and the mode is a sound mode.
void CLightControlUI::ShowLayout(int mode) {
  const lighting::LightPanelLayout layout = lighting::LayoutForMode(m_nDeviceType, mode);
  if (auto* notice = ControlAs<CControlUI>("light_sound_notice"))
    notice->SetVisible(m_bSoundServerMissing && lighting::IsSoundLightMode(mode));
  for (size_t i = 0; i < lighting::kPanelSectionCount; ++i)
    if (auto* section = ControlAs<CControlUI>(kSectionNames[i])) section->SetEnabled(layout.enabled[i]);
  if (auto* same = ControlAs<CControlUI>(kSameMode)) same->SetVisible(layout.sameMode && m_bSameModeAllowed);
  // Layouts without keyboard sections stop here. The custom, speed, ZZCC and audio areas, the
  // colour tab and the direction texts are left as they were.
  if (!layout.keyboardSections) return;
  auto show = [this](const char* name, bool visible) {
    if (auto* control = ControlAs<CControlUI>(name)) control->SetVisible(visible);
  };
  show("lightcustom_layout", layout.customVisible);
  show("deng_speed_layout", layout.speedVisible);
  show("light_combo_ZZCCmodeSelectLayout", layout.zzccVisible);
  show("light_combo_AudiomodeSelectLayout", layout.audioVisible);
  if (auto* colour = ControlAs<CControlUI>("light_color_layout")) colour->SetEnabled(layout.colourEnabled);
  if (auto* tabs = ControlAs<CTabLayoutUI>("light_color_tablayout")) tabs->SelectItem(layout.colourTab);
  if (auto* left = ControlAs<CControlUI>(kFxLeft)) left->SetText(layout.fxLeftText);
  if (auto* right = ControlAs<CControlUI>(kFxRight)) right->SetText(layout.fxRightText);
}

void CLightControlUI::Refresh() {
  if (auto* panelDevice = DeviceAs<ILightPanelDevice>()) {
    ILightPanelDevice::ModeList modes = panelDevice->LightModes();
    // The combo is rebuilt only when the names or visibility change, because SetModeList empties
    // it and refills it.
    if (modes.names != m_modeNames || modes.visible != m_modeVisible)
      SetModeList(modes.names, modes.visible, modes.maxLight, modes.maxSpeed);
    ShowAudioState(panelDevice->GetAudioLight());
  }
  if (auto* lights = DeviceAs<ILightStateDevice>()) {
    const LightState state = lights->GetLightState();
    // The state is packed into words and then unpacked by ShowLightState, so both callers show the
    // state through the same path.
    const lighting::LightStateWords words = lighting::PackLightState(state);
    ShowLightState(words.first, words.second, words.third, words.group);
    if (IsKeyboard()) ShowCustomGroup(state.customGroup);
  }
}

// ---------------------------------------------------------------- sound light

bool CLightControlUI::ShowAudioLightState(uint32_t first, uint32_t second, uint8_t colourType) {
  return ShowAudioState(lighting::UnpackAudioLightState(first, second, colourType));
}

bool CLightControlUI::ShowAudioState(const AudioLightState& state) {
  m_audioState = state;
  auto* combo = ControlAs<CComboUI>(kAudioCombo);
  auto* button = ControlAs<CControlUI>(kAudioColourButton);
  // m_audioState is already updated at this point, even when the controls are missing and false is
  // returned.
  if (combo == nullptr || button == nullptr) {
    DebugOutput(kSetAudioError);
    return false;
  }
  combo->SelectItem(state.audioMode < combo->GetCount() ? state.audioMode : -1);
  // A non-zero colour type means foreground. The multi-colour check is updated only in that case.
  const bool foreground = state.colorTypeFlags != 0;
  if (auto* back = ControlAs<COptionUI>(kBackCheck)) back->setChecked(!foreground);
  if (auto* fore = ControlAs<COptionUI>(kForeCheck)) fore->setChecked(foreground);
  if (foreground)
    if (auto* multi = ControlAs<COptionUI>(kAudioMultiCheck)) multi->setChecked(state.sevenColorFlags != 0);
  const uint32_t colour = lighting::AudioEditedColour(state);
  for (int c = 0; c < 3; ++c)
    if (auto* edit = ControlAs<CEditUI>(kAudioEdits[c])) edit->SetText(std::to_string((colour >> (16 - 8 * c)) & 0xFF));
  if (auto* palette = ControlAs<CColorPaletteUI>(kAudioPalette)) palette->SetSelectColor(colour);
  button->SetBkColor(colour);
  // Audio mode 3 disables the audio colour edits and palette, and any other mode enables them.
  const bool colours = state.audioMode != 3;
  for (const char* name : {"light_audiocolor_layout", "audiocolorpallet_layout"})
    if (auto* section = ControlAs<CControlUI>(name)) section->SetEnabled(colours);
  return true;
}

std::optional<AudioLightState> CLightControlUI::GetAudioLightState(bool takeButtonColour) {
  auto* combo = ControlAs<CComboUI>(kAudioCombo);
  auto* multi = ControlAs<COptionUI>(kAudioMultiCheck);
  auto* back = ControlAs<COptionUI>(kBackCheck);
  auto* fore = ControlAs<COptionUI>(kForeCheck);
  auto* button = ControlAs<CControlUI>(kAudioColourButton);
  if (combo == nullptr || multi == nullptr || back == nullptr || fore == nullptr || button == nullptr) {
    DebugOutput(kGetAudioError);
    return std::nullopt;
  }
  AudioLightState state = m_audioState;
  // With no item selected, GetCurSel gives -1, which is stored as mode 0.
  state.audioMode = static_cast<uint8_t>(std::max(combo->GetCurSel(), 0));
  state.sevenColorFlags = multi->IsSelected() ? 1 : 0;
  // The new colour type comes from the previous type and the two check boxes together, not from
  // either check alone.
  state.colorTypeFlags =
      lighting::NextColourType(m_audioState.colorTypeFlags != 0, back->IsSelected(), fore->IsSelected());
  // When takeButtonColour is true, the colour button's background becomes the edited colour.
  // Otherwise the colour stays as it was in m_audioState.
  if (takeButtonColour) lighting::SetAudioEditedColour(state, button->GetBkColor());
  m_audioState = state;
  return state;
}

uint32_t CLightControlUI::GetAudioOptionColour(int n) const {
  const std::string name = kAudioOptionPrefix + std::to_string(n);
  auto* option = ControlAs<CControlUI>(name);
  if (option == nullptr) {
    DebugOutput(name);
    DebugOutput("GetLightAudioColor");
    return 0;
  }
  return option->GetBkColor();
}

uint32_t CLightControlUI::GetAudioPaletteColour() const {
  auto* palette = ControlAs<CColorPaletteUI>(kAudioPalette);
  return palette != nullptr ? palette->GetSelectColor() : 0xFF000000u;
}

std::string CLightControlUI::GetAudioEdit(int component) const {
  auto* edit = component >= 0 && component < 3 ? ControlAs<CEditUI>(kAudioEdits[component]) : nullptr;
  return edit != nullptr ? edit->GetText() : std::string();
}

// ---------------------------------------------------------------- user actions

void CLightControlUI::AddRoutes(CNotifyRouter& router) {
  router.OnName("itemselect", kModeCombo, [this](TNotifyUI& msg) {
    // For an itemselect, wParam carries the chosen item index. ShowMode lays out the sections
    // before the mode is stored and synchronised lighting is left.
    const int mode = static_cast<int>(msg.wParam);
    ShowMode(mode);
    StoreLight(LightField::Mode, mode, true);
  });
  for (const FieldRow& row : kFieldRows) {
    const FieldRow* r = &row;
    router.OnName(row.type, row.name, [this, r](TNotifyUI& msg) {
      if (r->keyboardOnly && !IsKeyboard()) return;
      int64_t value = 0;
      switch (r->reads) {
        case Reads::ComboChoice: value = msg.wParam; break;
        // The value is read back from the slider that raised the change.
        case Reads::Slider: value = r->field == LightField::Light ? GetLight() : GetSpeed(); break;
        case Reads::Check: value = GetMultiColour() ? 1 : 0; break;
        case Reads::FixedWhenSelected: {
          auto* option = dynamic_cast<COptionUI*>(msg.pSender);
          // Checking one direction option also unselects the other, which raises its own
          // selectchanged. Only the option now selected acts, so each click stores one direction.
          if (option == nullptr || !option->IsSelected()) return;
          SetDirection(r->fixed);
          value = r->fixed;
          break;
        }
      }
      StoreLight(r->field, value, r->leavesSync);
    });
  }
  router.OnName("itemselect", kCustomCombo, [this](TNotifyUI& msg) {
    auto* custom = DeviceAs<ICustomLightDevice>();
    // A negative wParam means no group was chosen, so nothing is sent.
    if (!IsKeyboard() || custom == nullptr || msg.wParam < 0) return;
    custom->SelectCustomGroup(static_cast<unsigned>(msg.wParam));
    // The group is selected and the settings write posted before LoadCustomColours runs, so that
    // call follows the new group.
    Device()->PostSettingsWrite(Page().ScreenWidth(), Page().ScreenHeight());
    custom->LoadCustomColours();
  });
  router.OnName("colorchanged", kPalette, [this](TNotifyUI&) { OnColourChosen(GetPaletteColour(), true); });
  for (int c = 0; c < 3; ++c)
    router.OnName("killfocus", kEdits[c], [this, c](TNotifyUI&) { OnColourEdit(c); });
  router.OnPrefix("click", kOptionPrefix, [this](TNotifyUI&, int n) { OnColourChosen(GetOptionColour(n), false); });
  for (const auto& [name, on] : {std::pair{"custom_bright_color_btn", true}, std::pair{"custom_off_color_btn", false}}) {
    const bool fill = on;
    // Bright fills the custom colours with true and off with false. Both act only on a keyboard
    // with custom lighting.
    router.OnName("click", name, [this, fill](TNotifyUI&) {
      auto* custom = DeviceAs<ICustomLightDevice>();
      if (IsKeyboard() && custom != nullptr) custom->FillCustomColours(fill);
    });
  }

  router.OnName("itemselect", kAudioCombo, [this](TNotifyUI&) { OnAudioChoice(true); });
  router.OnName("selectchanged", kAudioMultiCheck, [this](TNotifyUI&) { OnAudioChoice(true); });
  for (const char* name : {kBackCheck, kForeCheck})
    router.OnName("selectchanged", name, [this](TNotifyUI&) { OnAudioChoice(false); });
  router.OnName("colorchanged", kAudioPalette, [this](TNotifyUI&) { OnAudioColour(GetAudioPaletteColour()); });
  for (int c = 0; c < 3; ++c)
    router.OnName("killfocus", kAudioEdits[c], [this, c](TNotifyUI&) { OnAudioColourEdit(c); });
  router.OnPrefix("click", kAudioOptionPrefix, [this](TNotifyUI&, int n) { OnAudioColour(GetAudioOptionColour(n)); });
  router.OnName("click", "Close_bkColor_btn", [this](TNotifyUI&) {
    AudioLightState state = m_audioState;
    // The background colour becomes black, and the other sound fields keep the values in
    // m_audioState.
    state.bkColorR = state.bkColorG = state.bkColorB = 0;
    StoreAudio(state);
  });
}

void CLightControlUI::StoreLight(LightField field, int64_t value, bool leaveSync) {
  CVantorUSBDevice* device = Device();
  auto* lights = DeviceAs<ILightStateDevice>();
  if (device == nullptr || lights == nullptr) return;
  if (leaveSync) device->m_cmdChannel.m_bSyncLight = 0;
  LightState state = lights->GetLightState();
  // The device's current state is read fresh, one field is edited and the whole state is kept, so
  // edits from other controls are not lost.
  lighting::ApplyLightEdit(state, field, value);
  lighting::KeepLightState(*device, state);
  // Edits that queue up behind a write go out once, as they stand last.
  device->PostSettingsWrite(Page().ScreenWidth(), Page().ScreenHeight());
}

void CLightControlUI::OnColourChosen(uint32_t argb, bool leaveSync) {
  StoreLight(LightField::Colour, argb, leaveSync);
  // The shown colour is made opaque whatever alpha the chosen value had. The value stored above is
  // the one passed in.
  ShowColour(argb | 0xFF000000u);
  SetMultiColour(false);
}

void CLightControlUI::OnColourEdit(int component) {
  // The parsed value is stored. When the parser gives rewrite text, it replaces what was typed, so
  // the edit shows what was kept.
  const lighting::ColourComponent typed = lighting::ParseColourComponent(EditText(component));
  if (!typed.rewrite.empty()) SetEditText(component, typed.rewrite);
  constexpr LightField kFields[3] = {LightField::Red, LightField::Green, LightField::Blue};
  StoreLight(kFields[component], typed.value, true);
  SetMultiColour(false);
  if (auto* lights = DeviceAs<ILightStateDevice>()) {
    const LightState state = lights->GetLightState();
    // The palette is rebuilt from the stored red, green and blue, so it shows all three components
    // after one is edited.
    SetPaletteColour(OpaqueOf(state.red, state.green, state.blue));
  }
}

void CLightControlUI::StoreAudio(const AudioLightState& state) {
  CVantorUSBDevice* device = Device();
  auto* panelDevice = DeviceAs<ILightPanelDevice>();
  if (device == nullptr || panelDevice == nullptr) return;
  // The state is kept, then the profile is saved and applied, and the controls are shown again
  // from the same state, which also updates m_audioState.
  panelDevice->KeepAudioLight(state);
  device->SaveProfile();
  device->ApplyProfile();
  ShowAudioState(state);
}

void CLightControlUI::OnAudioChoice(bool takeButtonColour) {
  // Nothing is stored when GetAudioLightState finds a control missing.
  if (std::optional<AudioLightState> state = GetAudioLightState(takeButtonColour)) StoreAudio(*state);
}

void CLightControlUI::OnAudioColour(uint32_t argb) {
  AudioLightState state = m_audioState;
  lighting::SetAudioEditedColour(state, argb);
  StoreAudio(state);
}

void CLightControlUI::OnAudioColourEdit(int component) {
  // The edit is committed when it loses the focus, like the light colour edits.
  auto* edit = ControlAs<CEditUI>(kAudioEdits[component]);
  if (edit == nullptr) return;
  const lighting::ColourComponent typed = lighting::ParseColourComponent(edit->GetText());
  if (!typed.rewrite.empty()) edit->SetText(typed.rewrite);
  AudioLightState state = m_audioState;
  lighting::SetAudioEditedComponent(state, component, typed.value);
  StoreAudio(state);
}

// ---------------------------------------------------------------- per-key colours

void CLightControlUI::OnPictureSelection(const PictureSelection& selection) {
  // Picks on the key setting page choose keys, not colours; the device
  // colours only in its custom mode.
  auto* custom = DeviceAs<ICustomLightDevice>();
  if (custom == nullptr || Device()->GetFunctionPage() != kLightingPage) return;
  // Key and LED buttons share their numbers on the picture.
  std::vector<int> leds = selection.keys;
  // Lights are appended after keys, and nothing is coloured when both lists are empty.
  leds.insert(leds.end(), selection.lights.begin(), selection.lights.end());
  if (!leds.empty()) custom->ColourCustomLeds(leds);
}

}  // namespace tarn
