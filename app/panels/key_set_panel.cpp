#include "app/panels/key_set_panel.h"

#include <QWidget>

#include "device/key_assignments.h"
#include "keyset/key_capture.h"
#include "keyset/macro_references.h"
#include "platform/debug_output.h"
#include "ui/basic_controls.h"
#include "ui/container.h"
#include "ui/dialog_builder.h"
#include "ui/input_controls.h"

namespace tarn {
namespace {

// Controls whose change is applied at once.
constexpr const char* kApplyingCombos[] = {
    "keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mousewheel_combo", "keyset_mousedpi_combo",
    "keyset_media_combo",    "keyset_system_combo",     "keyset_macro_combo",      "keyset_gunkey_combo",
    "keyset_combokey_combo",
};
constexpr const char* kApplyingEdits[] = {
    "keyset_mouseswing_num_edit",   "keyset_mouseswing_delay_edit",   "keyset_mouseswing_speed_edit",
    "keyset_mousewheel_num_edit",   "keyset_mousewheel_delay_edit",   "keyset_mousewheel_speed_edit",
    "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit",    "keyset_macro_cycle_edit",
};
constexpr const char* kSaveButtons[] = {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"};
constexpr const char* kModifierCheckPrefix = "key_ComBox_check_";
constexpr const char* kKeyTextEdit = "keyset_keyboard_text_edit";
constexpr int kModifierChecks = 5;

}  // namespace

CKeySetPanel::~CKeySetPanel() { EndCapture(); }

CControlUI* CKeySetPanel::Find(const char* name) const {
  return m_pRoot != nullptr ? m_pRoot->FindSubControl(name) : nullptr;
}

void CKeySetPanel::Init() {
  auto* item = dynamic_cast<CContainerUI*>(Page().FindSubControl("KeySetControlItem"));
  if (item == nullptr) return;
  // A page layout may hold the panel's controls already; otherwise they are
  // built into their place.
  if (item->FindSubControl("keyset_layout") == nullptr) {
    CDialogBuilder builder;
    if (builder.Create(kLayout, nullptr, Page().GetWindow(), item) == nullptr) {
      DebugOutputF("key panel: %s", builder.LastError().c_str());
      return;
    }
  }
  if (!m_controls.Bind(item)) {
    DebugOutputF("key panel: a control of %s is missing", kLayout);
    return;
  }
  m_pRoot = item;
  CVantorUSBDevice* device = Device();
  SetDeviceType(device != nullptr ? device->m_nCategory : 0);
  ShowPanel(false);
  SetMacroNames({});
}

void CKeySetPanel::AddRoutes(CNotifyRouter& router) {
  // Every row acts only on a panel that found its controls.
  auto route = [this, &router](const char* type, const char* name, std::function<void()> action) {
    router.OnName(type, name, [this, action = std::move(action)](TNotifyUI&) {
      if (m_pRoot != nullptr) action();
    });
  };
  route("itemselect", "keyset_function_combo", [this] { OnFunctionSelected(); });
  route("itemselect", "keyset_macro_over_combo", [this] { OnRunModeSelected(); });
  for (const char* name : kApplyingCombos) route("itemselect", name, [this] { Apply(); });
  for (const char* name : kApplyingEdits) route("killfocus", name, [this] { Apply(); });
  router.OnPrefix("selectchanged", kModifierCheckPrefix, [this](TNotifyUI&, int n) {
    if (m_pRoot == nullptr || n < 0 || n >= kModifierChecks) return;
    SetModifierCheck(n);
    Apply();
  });
  route("setfocus", kKeyTextEdit, [this] { StartCapture(); });
  route("killfocus", kKeyTextEdit, [this] {
    if (!KeyFieldKeepsFocus()) EndCapture();
  });
  route("click", "key_butt_keysave", [this] { Apply(); });
  route("click", "key_butt_keydefalut", [this] {
    ShowDefault();
    EnableSaveButtons(true);
    m_bPending = true;
  });
  route("click", "key_butt_keycancel", [this] {
    ShowCurrent();
    EnableSaveButtons(false);
    m_bPending = false;
  });
  route("click", "key_butt_prosave", [this] { Save(); });
}

void CKeySetPanel::Refresh() {
  auto* keys = DeviceAs<IKeyAssignments>();
  if (m_pRoot == nullptr || keys == nullptr) return;
  if (keys->MacroNames() != m_macroNames) SetMacroNames(keys->MacroNames());
  // A profile switch or reset may have changed the shown key's function.
  KeyEntry entry;
  if (IsPanelShown() && keys->GetKeyEntry(Device()->m_nSelectedKey, entry)) SetKeyEntry(entry);
}

void CKeySetPanel::OnProfileReset() {
  // Hidden again until a key is chosen, as after set-up.
  if (m_pRoot != nullptr) ShowPanel(false);
}

void CKeySetPanel::OnLanguageChanged() {
  // The key text is a language text: shown again in the new language.
  if (m_pRoot != nullptr) m_controls.Write(m_controls.Read());
}

void CKeySetPanel::OnPictureSelection(const PictureSelection& selection) {
  auto* keys = DeviceAs<IKeyAssignments>();
  if (m_pRoot == nullptr || keys == nullptr || selection.band || selection.keys.size() != 1) return;
  // The page decides whether a click selects its key (a mouse keeps its
  // only left button from being changed).
  const int index = selection.keys.front();
  if (Device()->m_nSelectedKey != index) return;
  if (keys->MacroNames() != m_macroNames) SetMacroNames(keys->MacroNames());
  ShowPanel(true);
  KeyEntry entry;
  if (keys->GetKeyEntry(index, entry)) SetKeyEntry(entry);
}

// ---- operations ----

void CKeySetPanel::SetDeviceType(int type) { m_controls.SetDeviceType(type); }

void CKeySetPanel::FillMacroCombo() {
  auto* combo = dynamic_cast<CComboUI*>(Find("keyset_macro_combo"));
  if (combo == nullptr) return;
  const int selected = combo->GetCurSel();
  combo->RemoveAll();
  for (const std::string& name : m_macroNames) combo->AddItem(name);
  combo->SelectItem(selected < static_cast<int>(m_macroNames.size()) ? selected : -1);
  // An empty list would leave the user before an empty combo box.
  if (CControlUI* hint = Find("keyset_macro_none_hint")) hint->SetVisible(m_macroNames.empty());
}

void CKeySetPanel::SetMacroNames(const std::vector<std::string>& names) {
  m_macroNames = names;
  FillMacroCombo();
  if (auto* combo = dynamic_cast<CComboUI*>(Find("keyset_macro_combo"))) combo->SelectItem(-1);
}

void CKeySetPanel::AddMacroName(const std::string& name) {
  m_macroNames.push_back(name);
  FillMacroCombo();
}

void CKeySetPanel::RenameMacroName(int index, const std::string& name) {
  if (index < 0 || index >= static_cast<int>(m_macroNames.size()) || name.empty()) return;
  m_macroNames[static_cast<size_t>(index)] = name;
  FillMacroCombo();
}

void CKeySetPanel::RemoveMacroName(int index) {
  if (index < 0 || index >= static_cast<int>(m_macroNames.size())) return;
  auto* combo = dynamic_cast<CComboUI*>(Find("keyset_macro_combo"));
  const int selected = combo != nullptr ? combo->GetCurSel() : -1;
  m_macroNames.erase(m_macroNames.begin() + index);
  FillMacroCombo();
  // The items after the removed one moved up; the removed one names none.
  if (combo != nullptr) combo->SelectItem(selected == index ? -1 : selected > index ? selected - 1 : selected);
}

void CKeySetPanel::ShowPanel(bool shown) { m_controls.ShowLayout(shown); }

bool CKeySetPanel::IsPanelShown() const { return m_controls.IsLayoutShown(); }

void CKeySetPanel::SetKeyEntry(const KeyEntry& entry) {
  m_entry = entry;
  ShowAssignment(m_entry.current);
}

void CKeySetPanel::ShowDefault() { ShowAssignment(m_entry.defaultAssignment); }

void CKeySetPanel::ShowCurrent() { ShowAssignment(m_entry.current); }

void CKeySetPanel::ShowAssignment(const KeyAssignment& assignment) {
  if (m_pRoot == nullptr) return;
  KeyPanelView view = m_controls.Read();
  ShowKeyFunction(FunctionOf(assignment), m_entry, m_macroNames.size(), view);
  m_controls.Write(view);
}

KeyEntry CKeySetPanel::BuildAssignment() {
  if (m_pRoot != nullptr) BuildKeyFunction(m_controls.Read(), m_entry);
  return m_entry;
}

void CKeySetPanel::SetModifierCheck(int check) {
  KeyPanelView view = m_controls.Read();
  view.modifierCheck = check;
  m_controls.Write(view);
}

int CKeySetPanel::GetModifierCheck() const { return m_controls.Read().modifierCheck; }

void CKeySetPanel::EnableSaveButtons(bool enabled) {
  for (const char* name : kSaveButtons)
    if (CControlUI* button = Find(name)) button->SetEnabled(enabled);
}

void CKeySetPanel::OnFunctionSelected() {
  KeyPanelView view = m_controls.Read();
  // The keyboard-key page starts empty: the key is captured anew.
  if (view.page == kPageKeyboardKey) {
    view.keyText.clear();
    view.modifierCheck = -1;
  }
  m_controls.Write(view);
  Apply();
}

void CKeySetPanel::OnRunModeSelected() {
  KeyPanelView view = m_controls.Read();
  view.repeatShown = view.runMode == kRunModeRepeat;
  m_controls.Write(view);
  Apply();
}

void CKeySetPanel::Apply() {
  const KeyEntry entry = BuildAssignment();
  if (auto* keys = DeviceAs<IKeyAssignments>()) {
    keys->SetSelectedEntry(entry);
    Page().UpdateKeyCaptions();
  }
  ++m_nChanges;
  m_bPending = true;
  EnableSaveButtons(true);
}

void CKeySetPanel::Save() {
  auto* keys = DeviceAs<IKeyAssignments>();
  if (keys == nullptr || m_bSaving) return;
  m_bSaving = true;
  // The buttons wait for the result; the mark stays until the keys are on
  // the device.
  EnableSaveButtons(false);
  const int changes = m_nChanges;
  RunOnDevice(keys->PrepareKeySave(), [this, changes](int result) {
    m_bSaving = false;
    if (result > 0) ShowMessageWithNumber("message_text_16", result);
    if (result < 0) ShowMessage("message_text_7");
    if (result > 0) {
      // Nothing was written: the device and the profile file keep what they
      // had, and the change stays in memory to be saved again.
      EnableSaveButtons(true);
      return;
    }
    // A failed write does not cost the user the change: it goes into the
    // profile file, which the device takes at its next download, and the
    // buttons stay for another try.
    Device()->SaveProfile();
    // A change applied while the save ran is still to be saved.
    if (result < 0 || changes != m_nChanges) {
      EnableSaveButtons(true);
      return;
    }
    m_bPending = false;
  });
}

// ---- key capture ----

void CKeySetPanel::StartCapture() {
  CDeviceHook* hook = ProcessHook();
  if (hook == nullptr || m_bCapturing) return;
  // A recording of the macro editor keeps the hook.
  if (hook->IsInstalled()) return;
  std::string why;
  m_bCapturing = hook->InstallHooks(0, kHookSingleKey, this, true, false, &why);
  if (m_bCapturing) {
    m_pHook = hook;
    CControlUI* field = Find(kKeyTextEdit);
    QWidget* widget = field != nullptr ? field->GetWidget() : nullptr;
    m_clickOutside = std::make_unique<CClickOutside>(widget, [this, widget] {
      EndCapture();
      // The field gives up the focus, or the window, active again, would
      // hand it back and start another capture.
      if (widget != nullptr) widget->clearFocus();
    });
    return;
  }
  DebugOutputF("key capture not started: %s", why.c_str());
  if (!why.empty()) ShowMessage(why);
}

void CKeySetPanel::OnHookEnded(CaptureEnd why) {
  EndCapture();
  // Gone to another program: the field gives up the focus, or the window,
  // active again, would hand it back and start another capture.
  if (why != CaptureEnd::Deactivated) return;
  if (CControlUI* field = Find(kKeyTextEdit)) field->GetWidget()->clearFocus();
}

void CKeySetPanel::EndCapture() {
  // Called from the watcher's own event filter too.
  if (m_clickOutside != nullptr) m_clickOutside.release()->deleteLater();
  if (!m_bCapturing) return;
  m_bCapturing = false;
  if (m_pHook != nullptr && m_pHook->IsInstalled() && m_pHook->Mode() == kHookSingleKey) m_pHook->UninstallHooks();
}

bool CKeySetPanel::KeyFieldKeepsFocus() const {
  // The hook's keyboard grab takes the activation from the window: the field
  // keeps the window's focus then, and the capture goes on.
  CControlUI* field = Find(kKeyTextEdit);
  QWidget* widget = field != nullptr ? field->GetWidget() : nullptr;
  if (widget == nullptr) return false;
  QWidget* window = widget->window();
  return window->focusWidget() == widget && !window->isActiveWindow();
}

void CKeySetPanel::OnHookKey(int mode, const HookKey& key) {
  if (mode != kHookSingleKey || !m_bCapturing || m_pRoot == nullptr) return;
  KeyPanelView view = m_controls.Read();
  // Another key clicked meanwhile may show another page.
  if (view.page != kPageKeyboardKey || !IsPanelShown()) return;
  const std::optional<KeyCapture> capture = CaptureKeyMessage(key.down, key.code, view.modifierCheck);
  if (!capture) return;
  view.modifierCheck = capture->modifierCheck;
  view.keyText = capture->keyText;
  m_controls.Write(view);
  SetFunction(m_entry.current, capture->function);
  Apply();
}

}  // namespace tarn
