#pragma once
// The key setting panel: the function of the key clicked on the device
// picture, edited on twelve pages ("function_switch_tablayout") and applied
// at every change to the device's key list and the profile in memory.
// "key_butt_prosave" writes the macros the keys use and the key table on the
// device's worker, then saves the profile file. A keystroke is captured
// into "keyset_keyboard_text_edit" while it has the focus. The rules of
// showing and building a code are keyset/key_panel_logic.h's; the device is
// reached through IKeyAssignments, so the keyboard and the mouse share it.
#include <memory>
#include <string>
#include <vector>

#include "app/panels/click_outside.h"
#include "app/panels/key_set_controls.h"
#include "app/panels/panel.h"
#include "macro/device_hook.h"
#include "profile/profile_records.h"

namespace tarn {

class CContainerUI;

class CKeySetPanel : public CPanel, public IHookTarget {
 public:
  static constexpr const char* kLayout = "XML\\CustomControlXML\\KeySetControl.xml";

  using CPanel::CPanel;
  ~CKeySetPanel() override;

  void Init() override;
  void AddRoutes(CNotifyRouter& router) override;
  // The macro names again (the macro editor may have changed them) and the
  // selected key's function.
  void Refresh() override;
  void OnLanguageChanged() override;
  void OnPictureSelection(const PictureSelection& selection) override;
  void OnProfileReset() override;
  void OnDeviceLost() override { EndCapture(); }

  // ---- the panel's operations ----
  // Device type 1 (keyboard) offers no DPI and no recoil items.
  void SetDeviceType(int type);
  // The macro combo in macro list order, with no item selected.
  void SetMacroNames(const std::vector<std::string>& names);
  void AddMacroName(const std::string& name);
  void RenameMacroName(int index, const std::string& name);
  void RemoveMacroName(int index);
  void ShowPanel(bool shown);
  bool IsPanelShown() const;
  void SetKeyEntry(const KeyEntry& entry);
  void ShowDefault();
  void ShowCurrent();
  void ShowAssignment(const KeyAssignment& assignment);
  // The code of the page shown, stored as the entry's current half.
  KeyEntry BuildAssignment();
  const KeyEntry& CurrentEntry() const { return m_entry; }
  void SetModifierCheck(int check);
  int GetModifierCheck() const;
  void EnableSaveButtons(bool enabled);
  // A key change not yet saved: set by an apply and by "key_butt_keydefalut",
  // cleared by "key_butt_keycancel" and a finished save.
  bool IsKeyChangePending() const { return m_bPending; }

  // The code built from the controls goes to the selected key.
  void Apply();
  // "key_butt_prosave": macros, then the key table, on the device's worker.
  void Save();
  bool IsSaving() const { return m_bSaving; }
  bool IsCapturing() const { return m_bCapturing; }

  // ---- IHookTarget: key capture ----
  void OnHookKey(int mode, const HookKey& key) override;
  void OnHookMouse(int mode, const HookMouse& mouse) override {}
  void OnHookEnded(CaptureEnd why) override;

 private:
  CControlUI* Find(const char* name) const;
  void OnFunctionSelected();
  void OnRunModeSelected();
  void StartCapture();
  void EndCapture();
  bool KeyFieldKeepsFocus() const;
  void FillMacroCombo();

  CContainerUI* m_pRoot = nullptr;
  CKeySetControls m_controls;
  KeyEntry m_entry;
  std::vector<std::string> m_macroNames;
  CDeviceHook* m_pHook = nullptr;  // the hook a capture runs on
  std::unique_ptr<CClickOutside> m_clickOutside;  // a click elsewhere ends the capture
  int m_nChanges = 0;  // applies so far: a save knows whether it saved the last
  bool m_bPending = false;
  bool m_bSaving = false;
  bool m_bCapturing = false;
};

}  // namespace tarn
