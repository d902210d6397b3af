#include "app/keyboard_page/keyboard_page_ui.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "app/panels/keyboard_settings_panel.h"
#include "app/panels/profile_bar_panel.h"
#include "keyset/function_name.h"
#include "platform/debug_output.h"
#include "profile/data_folders.h"
#include "profile/json_file.h"
#include "profile/keyboard_profile.h"
#include "ui/basic_controls.h"
#include "ui/controls/device_key_button.h"
#include "ui/input_controls.h"
#include "ui/resource_manager.h"
#include "ui/screen_paint.h"
#include "ui/ui_string.h"

namespace tarn {

CKeyboardPageUI::CKeyboardPageUI() {
  m_lightTimer.setSingleShot(true);
  QObject::connect(&m_lightTimer, &QTimer::timeout, this, [this]() { FlushLights(); });
}

CKeyboardPageUI::~CKeyboardPageUI() {
  StopDeviceThreads();
  m_lightTimer.stop();
  if (keyboard::CVantorKeyboardDevice* device = Keyboard()) device->SetPanelRefresher(nullptr);
}

keyboard::CVantorKeyboardDevice* CKeyboardPageUI::Keyboard() const {
  return dynamic_cast<keyboard::CVantorKeyboardDevice*>(GetDevice());
}

CKeyboardSettingsPanel* CKeyboardPageUI::Settings() const { return FindPanel<CKeyboardSettingsPanel>(); }
CProfileBarPanel* CKeyboardPageUI::ProfileBarPanel() const { return FindPanel<CProfileBarPanel>(); }

// ---- building ----

void CKeyboardPageUI::BuildPage() {
  keyboard::CVantorKeyboardDevice* device = Keyboard();
  m_keyButtons.clear();
  m_lightButtons.clear();
  m_pendingLights.clear();
  m_captions.clear();
  if (device == nullptr || device->m_strLayoutFile.empty()) return;
  m_keyButtons.assign(static_cast<size_t>(device->KeyCount()), nullptr);
  m_lightButtons.assign(static_cast<size_t>(device->LedCount()), nullptr);
  m_pendingLights.assign(m_lightButtons.size(), std::nullopt);
  m_captions.assign(static_cast<size_t>(device->KeyCount()), {});
  auto* panel = dynamic_cast<CContainerUI*>(FindSubControl("keyboard_device_key_light"));
  if (panel != nullptr) {
    for (int i = 0; i < panel->GetCount(); ++i) {
      auto* button = dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(i));
      if (button == nullptr || button->GetClass() != CDeviceKeyButtonUI::kClassName) continue;
      std::string prefix;
      int number = -1;
      if (!SplitNameNumber(button->GetName(), prefix, number)) continue;
      if (EqualsNoCase(prefix, "key_") && number < static_cast<int>(m_keyButtons.size())) {
        m_keyButtons[static_cast<size_t>(number)] = button;
      } else if (EqualsNoCase(prefix, "light_") && number < static_cast<int>(m_lightButtons.size())) {
        m_lightButtons[static_cast<size_t>(number)] = button;
        button->SetLightOverlay(0xFFFFFF, 255, true);
        button->RepaintLook();
      }
    }
  }
  m_pKeyArea = panel;
  // The profile bar panel has selected the profile by now.
  LoadDeviceFiles();

  // The device asks for a refresh from its notification thread too; the
  // controls change on the UI thread only.
  device->SetPanelRefresher([this]() { RunOnUiThread([this]() { RefreshPanels(); }); });
}

std::vector<int> CKeyboardPageUI::KeyButtonIndices() {
  std::vector<int> out;
  for (size_t i = 0; i < m_keyButtons.size(); ++i)
    if (m_keyButtons[i] != nullptr) out.push_back(static_cast<int>(i));
  return out;
}

std::vector<int> CKeyboardPageUI::LightButtonIndices() {
  std::vector<int> out;
  for (size_t i = 0; i < m_lightButtons.size(); ++i)
    if (m_lightButtons[i] != nullptr) out.push_back(static_cast<int>(i));
  return out;
}

CDeviceKeyButtonUI* CKeyboardPageUI::KeyButtonAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_keyButtons.size())) return nullptr;
  return m_keyButtons[static_cast<size_t>(index)];
}

CDeviceKeyButtonUI* CKeyboardPageUI::LightButtonAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_lightButtons.size())) return nullptr;
  return m_lightButtons[static_cast<size_t>(index)];
}

const std::string& CKeyboardPageUI::KeyCaption(int index) const {
  static const std::string kNone;
  if (index < 0 || index >= static_cast<int>(m_captions.size())) return kNone;
  return m_captions[static_cast<size_t>(index)];
}

// ---- on-screen lights ----

bool CKeyboardPageUI::IsLightPictureShown() {
  // A page that cannot be seen (another tab, the window hidden or
  // minimised) paints nothing; the colours catch up once it is seen again.
  return IsOnScreen(m_pKeyArea != nullptr ? m_pKeyArea->GetWidget() : this);
}

bool CKeyboardPageUI::IsLightButtonShown(int index) {
  // Asked for each of a hundred LEDs a pass, after the picture as a whole:
  // a shown button is one whose containers up to the window are shown too,
  // which Qt keeps in the button's own flag.
  CDeviceKeyButtonUI* button = LightButtonAt(index);
  return button != nullptr && button->isVisible();
}

void CKeyboardPageUI::PaintLightButton(int index, uint32_t rgb, uint8_t brightness) {
  CDeviceKeyButtonUI* button = LightButtonAt(index);
  if (button == nullptr) return;
  keyboard::CVantorKeyboardDevice* device = Keyboard();
  if (device == nullptr || !device->m_bControlLight) {
    // Outside the light refresh (the page being built): the colour as asked.
    button->SetLightOverlay(rgb, brightness, true);
    button->RepaintLook();
    return;
  }
  // On the lighting page a button shows its LED's own colour, so the user
  // sees the colours chosen there; elsewhere the LEDs show nothing. (The
  // refresh asks whether the button is shown before it paints it.)
  LightPaint paint{0, 0};
  if (device->GetFunctionPage() == 1) paint = {rgb, brightness};
  m_pendingLights[static_cast<size_t>(index)] = paint;
  if (!m_lightTimer.isActive()) {
    // At most one flush a screen frame; a pass that comes later than that (a
    // preview paced slower than the screen) is shown as soon as the pass has
    // ended, without a wake-up of its own.
    const int frameMs = ScreenFrameIntervalMs(this);
    const qint64 since = m_sinceFlush.isValid() ? m_sinceFlush.elapsed() : frameMs;
    m_lightTimer.start(static_cast<int>(std::max<qint64>(0, frameMs - since)));
  }
}

void CKeyboardPageUI::FlushLights() {
  // The changed buttons are repainted as one rectangle of the picture, which
  // draws its buttons itself: Qt merges, clips and flushes every rectangle
  // of a region on its own, and a region of a hundred small LEDs costs more
  // than repainting the whole rectangle from the buttons' cached looks.
  std::map<QWidget*, QRect> changed;
  bool any = false;
  for (size_t index = 0; index < m_pendingLights.size(); ++index) {
    std::optional<LightPaint>& pending = m_pendingLights[index];
    if (!pending) continue;
    const LightPaint paint = *pending;
    pending.reset();
    CDeviceKeyButtonUI* button = LightButtonAt(static_cast<int>(index));
    if (button == nullptr) continue;
    if (!button->SetLightOverlay(paint.color, paint.brightness, true)) continue;
    QWidget* widget = button->GetWidget();
    if (QWidget* parent = widget->parentWidget())
      changed[parent] |= widget->geometry();
    else
      button->RepaintLook();
    ++m_nLightRepaints;
    any = true;
  }
  for (const auto& [parent, area] : changed) parent->update(area);
  if (any) ++m_nLightFlushes;
  m_sinceFlush.start();
}

// ---- profile and captions ----

void CKeyboardPageUI::LoadDeviceFiles() {
  if (keyboard::CVantorKeyboardDevice* device = Keyboard()) device->LoadDeviceFiles();
}

void CKeyboardPageUI::CheckMacroKeys() {
  keyboard::CVantorKeyboardDevice* device = Keyboard();
  if (device == nullptr) return;
  KeyList before = device->Keys();
  device->CheckMacroKeys();
  KeyList after = device->Keys();
  bool changed = before.size() != after.size();
  for (size_t i = 0; !changed && i < before.size(); ++i) changed = !(before[i].current == after[i].current);
  if (changed) UpdateKeyCaptions();
}

void CKeyboardPageUI::RefreshPanels() {
  if (Keyboard() == nullptr) return;
  LoadDeviceFiles();
  UpdateKeyCaptions();
  CDevicePageUI::RefreshPanels();
}

void CKeyboardPageUI::OnLanguageChanged() {
  UpdateKeyCaptions();
  CDevicePageUI::OnLanguageChanged();
}

void CKeyboardPageUI::UpdateKeyCaptions() {
  keyboard::CVantorKeyboardDevice* device = Keyboard();
  if (device == nullptr) return;
  TextLookup lookup = [this](std::string_view id) { return Translate(std::string(id)); };
  KeyList keys = device->Keys();
  const std::vector<std::string>& macros = device->NameLists().macroNames;
  for (size_t n = 0; n < keys.size() && n < m_captions.size(); ++n) {
    const KeyAssignment& a = keys[n].current;
    FunctionName name = NameOfFunction(KeyFunction{a.type, a.param1, a.param2}, macros, lookup);
    SetKeyCaption(static_cast<int>(n), CaptionOf(name, lookup, m_captions[n]));
  }
}

void CKeyboardPageUI::SetKeyCaption(int index, const std::string& caption) {
  CDeviceKeyButtonUI* button = KeyButtonAt(index);
  if (button == nullptr) return;
  m_captions[static_cast<size_t>(index)] = caption;
  std::string defaultName;
  if (index < static_cast<int>(keyboard::kKeyIdentityRows)) {
    const keyboard::KeyIdentity& row = keyboard::KeyIdentityTable()[static_cast<size_t>(index)];
    TextLookup lookup = [this](std::string_view id) { return Translate(std::string(id)); };
    keyboard::CVantorKeyboardDevice* device = Keyboard();
    static const std::vector<std::string> kNoMacros;
    FunctionName name = NameOfFunction(KeyFunction{row.type, row.param1, row.param2},
                                       device != nullptr ? device->NameLists().macroNames : kNoMacros, lookup);
    defaultName = CaptionOf(name, lookup, {});
  }
  button->SetDefaultFlag(EqualsNoCase(caption, defaultName) ? 1 : 0);
  // Title, then what the key does now.
  button->setToolTip(QString::fromStdString(defaultName + "\n" + Translate("Key_Set") + caption));
}

void CKeyboardPageUI::SelectKey(int index) {
  if (keyboard::CVantorKeyboardDevice* device = Keyboard()) device->SelectKey(index);
}

void CKeyboardPageUI::SetSelectedEntry(const KeyEntry& entry) {
  keyboard::CVantorKeyboardDevice* device = Keyboard();
  if (device == nullptr) return;
  int selected = device->m_nSelectedKey;
  KeyList keys = device->Keys();
  if (selected < 0 || selected >= static_cast<int>(keys.size())) return;
  keys[static_cast<size_t>(selected)] = entry;
  SetKeyList(keys);
}

void CKeyboardPageUI::SetKeyList(const KeyList& keys) {
  keyboard::CVantorKeyboardDevice* device = Keyboard();
  if (device == nullptr) return;
  device->SetKeyList(keys);
  UpdateKeyCaptions();
}

void CKeyboardPageUI::SetStages(uint32_t a, uint32_t b, uint32_t c) {
  keyboard::CVantorKeyboardDevice* device = Keyboard();
  if (device == nullptr) return;
  device->SetStages(a, b, c);
  device->SaveProfile();
}

StageWords CKeyboardPageUI::GetStages() const {
  keyboard::CVantorKeyboardDevice* device = Keyboard();
  if (device == nullptr) return {};
  keyboard::KeyboardStages stages = device->Stages();
  return {stages.words[0], stages.words[1], stages.words[2]};
}

void CKeyboardPageUI::SetFunctionPage(int page) {
  keyboard::CVantorKeyboardDevice* device = Keyboard();
  if (device == nullptr) return;
  CDevicePageUI::SetFunctionPage(page);
  CDeviceKeyButtonUI* fn = KeyButtonAt(kFnKeyIndex);
  if (fn == nullptr) return;
  if (page == 1) fn->SetEnabled(true);
  if (page == 2) fn->SetEnabled(false);
}

void CKeyboardPageUI::OnKeyClicked(int index) { SelectKey(index); }

}  // namespace tarn
