/*
 * Mirrors a CProfileList into the profile bar's controls: each operation first changes the list,
 * then brings the combo's items and selection and the name edit in line with it. The combo pointer
 * is looked up once and cached, while the other controls are looked up on each use. The eight
 * settings-page buttons are found through a name table indexed by page number minus one, and
 * InitProfiles hides or shows some of them according to the device type code.
 */
#include "app/panels/device_profile_ui.h"

#include <algorithm>

#include "ui/basic_controls.h"
#include "ui/input_controls.h"
#include "ui/ui_string.h"
#include "ui/window.h"

namespace tarn {
namespace {

// Page n's button is kOpTabs[n - 1]; this order fixes the page numbers that kVisibility and
// SelectOpTab use.
const char* const kOpTabs[CDeviceProfileUI::kPageCount] = {
    "deng_Op_tab",       "key_Op_tab",  "macro_Op_tab", "system_Op_tab", "cursor_Op_tab",
    "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};

// One device type's page numbers to hide and to show: type 2 changes nothing, and type 7 hides
// pages 2 to 5 and shows pages 6 to 8.
struct TabVisibility {
  int type;
  std::vector<int> hidden;
  std::vector<int> shown;
};
// Pages by device type code; the others stay as the layout has them.
const TabVisibility kVisibility[] = {
    {1, {5}, {}},
    {2, {}, {}},
    {3, {5, 3, 4, 2}, {}},
    {4, {5, 3, 2}, {}},
    {5, {5, 3, 4, 2}, {}},
    {7, {5, 3, 4, 2}, {6, 7, 8}},
};

// Combo items show the profile name as text and as tool tip.
void AddItem(CComboUI* combo, const std::string& name) {
  int item = combo->AddItem(name);
  combo->setItemData(item, QString::fromStdString(name), Qt::ToolTipRole);
}

}  // namespace

CComboUI* CDeviceProfileUI::Combo() {
  // Cached from the first lookup that finds the combo; while it is missing, every call searches
  // again.
  if (m_pCombo == nullptr) m_pCombo = dynamic_cast<CComboUI*>(FindSubControl("device_profile_combo"));
  return m_pCombo;
}
CEditUI* CDeviceProfileUI::NameEdit() const { return dynamic_cast<CEditUI*>(FindSubControl("device_profile_name_edit")); }
CControlUI* CDeviceProfileUI::Menu() const { return FindSubControl("profile_menu_layout"); }
COptionUI* CDeviceProfileUI::OpTab(int page) const {
  // Pages outside 1-8 give null, so callers need no range check.
  if (page < 1 || page > kPageCount) return nullptr;
  return dynamic_cast<COptionUI*>(FindSubControl(kOpTabs[page - 1]));
}

const char* CDeviceProfileUI::OpTabName(int page) {
  return page >= 1 && page <= kPageCount ? kOpTabs[page - 1] : nullptr;
}

void CDeviceProfileUI::FillCombo() {
  CComboUI* combo = Combo();
  if (combo == nullptr) return;
  combo->SetResourceText(false);
  // Items are rebuilt from scratch in list order, so combo index i stays list entry i.
  combo->RemoveAll();
  for (const ProfileListEntry& entry : m_list.Entries()) {
    AddItem(combo, entry.name);
  }
}

void CDeviceProfileUI::InitProfiles() {
  m_list.Load();
  FillCombo();
  // No notification: set-up shows the stored selection without raising a profile switch.
  SelectProfile(m_list.GetSelected(), false);
  for (const TabVisibility& row : kVisibility) {
    // Hiding is applied before showing, and a type without a row keeps the layout's visibility.
    if (row.type != m_list.GetDeviceType()) continue;
    for (int page : row.hidden)
      if (COptionUI* tab = OpTab(page)) tab->SetVisible(false);
    for (int page : row.shown)
      if (COptionUI* tab = OpTab(page)) tab->SetVisible(true);
  }
}

void CDeviceProfileUI::SelectProfile(int index, bool notify) {
  CComboUI* combo = Combo();
  if (combo == nullptr) return;
  int old = combo->GetCurSel();
  // An index the combo refuses changes nothing, not even the list's stored selection.
  if (!combo->SelectItem(index)) return;
  // Raised before the name edit and the list follow, with the new and the previous index, so a
  // listener still finds the list on the old selection.
  if (notify) combo->SendNotify("itemselect", index, old);
  SetEditedName(combo->GetItemText(index));
  m_list.Select(index);
}

int CDeviceProfileUI::GetSelectedIndex() const {
  // Looked up anew because this method is const and cannot fill the cache.
  auto* combo = dynamic_cast<CComboUI*>(FindSubControl("device_profile_combo"));
  return combo == nullptr ? -1 : combo->GetCurSel();
}

std::string CDeviceProfileUI::GetEditedName() const {
  CEditUI* edit = NameEdit();
  return edit == nullptr ? std::string() : edit->GetText();
}

void CDeviceProfileUI::SetEditedName(const std::string& text) {
  if (CEditUI* edit = NameEdit()) edit->SetText(text);
}

void CDeviceProfileUI::ShowProfileMenu(bool show) {
  if (CControlUI* menu = Menu()) menu->SetVisible(show);
}

bool CDeviceProfileUI::IsProfileMenuVisible() const {
  CControlUI* menu = Menu();
  return menu != nullptr && !menu->GetWidget()->isHidden();
}

int CDeviceProfileUI::GetProfileCount() { return m_list.Reread(); }

void CDeviceProfileUI::ReloadList() {
  CComboUI* combo = Combo();
  if (combo == nullptr) return;
  m_list.Reread();
  FillCombo();
  // The index of the stored UUID after the reread, the last matching entry if there are several;
  // it is 0 when the profile is no longer listed, so a profile gone from the file leaves the first
  // one shown. No itemselect is raised.
  int index = 0;
  for (int i = 0; i < m_list.Count(); ++i)
    if (m_list.Entries()[static_cast<size_t>(i)].uuid == m_list.GetSelectedUUID()) index = i;
  combo->SelectItem(index);
  SetEditedName(combo->GetItemText(index));
}

bool CDeviceProfileUI::AddProfile() {
  CComboUI* combo = Combo();
  if (combo == nullptr) return false;
  int index = m_list.Add();
  if (index < 0) return false;
  // The new entry is appended to the combo without changing the selection.
  AddItem(combo, m_list.Entries()[static_cast<size_t>(index)].name);
  return true;
}

bool CDeviceProfileUI::DeleteProfile() {
  CComboUI* combo = Combo();
  if (combo == nullptr) return false;
  int sel = combo->GetCurSel();
  // Refused with nothing selected or with only one profile, so the list is never emptied through
  // here.
  if (sel < 0 || combo->GetCount() < 2) return false;
  if (!m_list.Delete(sel)) return false;
  combo->RemoveItem(sel);
  // The neighbour takes the selection as if the user chose it, so the
  // device switches to it.
  int next = std::clamp(sel == 0 ? 0 : sel - 1, 0, combo->GetCount() - 1);
  // The neighbour is sel - 1, or 0 when the first was removed: deleting item 3 selects 2, and
  // deleting item 0 selects the old item 1, now at 0.
  combo->SelectItem(next);
  combo->SendNotify("itemselect", next, sel);
  return true;
}

bool CDeviceProfileUI::CopyProfile() {
  CComboUI* combo = Combo();
  if (combo == nullptr || combo->GetCurSel() < 0) return false;
  int index = m_list.Copy(combo->GetCurSel());
  if (index < 0) return false;
  AddItem(combo, m_list.Entries()[static_cast<size_t>(index)].name);
  return true;
}

bool CDeviceProfileUI::ImportProfile(const std::string& path) {
  CComboUI* combo = Combo();
  if (combo == nullptr) return false;
  int index = m_list.Import(path);
  if (index < 0) return false;
  AddItem(combo, m_list.Entries()[static_cast<size_t>(index)].name);
  return true;
}

bool CDeviceProfileUI::ExportProfile(const std::string& path) {
  CComboUI* combo = Combo();
  return combo != nullptr && m_list.Export(combo->GetCurSel(), path);
}

bool CDeviceProfileUI::ResetSelectedProfile() {
  CComboUI* combo = Combo();
  return combo != nullptr && m_list.Reset(combo->GetCurSel());
}

int CDeviceProfileUI::RenameProfile(const std::string& name) {
  CComboUI* combo = Combo();
  if (combo == nullptr) return kRenameFailed;
  int sel = combo->GetCurSel();
  int result = m_list.Rename(sel, name);
  // Any other result leaves the combo and the name edit as they were.
  if (result != kRenameDone) return result;
  // The combo's texts follow the list.
  FillCombo();
  // Set again after the rebuild, without notification.
  combo->SelectItem(sel);
  SetEditedName(name);
  return result;
}

void CDeviceProfileUI::SelectOpTab(int page) {
  COptionUI* tabs[kPageCount];
  for (int i = 0; i < kPageCount; ++i) {
    tabs[i] = OpTab(i + 1);
    // All eight buttons are gathered first; a missing one stops the call before any is changed.
    if (tabs[i] == nullptr) return;
  }
  if (page >= 1 && page <= kPageCount) {
    for (int i = 0; i < kPageCount; ++i) tabs[i]->setChecked(i + 1 == page);
    return;
  }
  // With no valid page, pages 1 to 7 are cleared and page 8 keeps its state: SelectOpTab(0)
  // unchecks the first seven.
  for (int i = 0; i < kPageCount - 1; ++i) tabs[i]->setChecked(false);
}

}  // namespace tarn
