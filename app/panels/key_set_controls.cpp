/*
 * Copies between the key setting controls and a KeyPanelView through two tables of member
 * pointers, so Read and Write walk the same combos and edits in the same way. Bind looks up the
 * controls under the panel's root and reports whether all required ones are there. Read turns
 * combo selections, edit numbers, check boxes and a layout's visibility into view fields; Write
 * puts them back, and hides the function controls when the view's page has no combo item. The key
 * text is kept as its id, and only its language text reaches the edit.
 */
#include "app/panels/key_set_controls.h"

#include "ui/basic_controls.h"
#include "ui/container.h"
#include "ui/input_controls.h"
#include "ui/ui_string.h"

namespace tarn {
namespace {

// Combos and the view member each shows, as one table.
struct ComboRow {
  const char* name;
  // Member pointer to the view's int field that holds this combo's selected index.
  int KeyPanelView::*item;
};
constexpr ComboRow kCombos[] = {
    {"keyset_mousekey_combo", &KeyPanelView::mouseButton}, {"keyset_mouseswing_combo", &KeyPanelView::moveDirection},
    {"keyset_mousewheel_combo", &KeyPanelView::wheelDirection}, {"keyset_mousedpi_combo", &KeyPanelView::dpi},
    {"keyset_media_combo", &KeyPanelView::media},           {"keyset_system_combo", &KeyPanelView::system},
    {"keyset_macro_combo", &KeyPanelView::macro},           {"keyset_macro_over_combo", &KeyPanelView::runMode},
    {"keyset_gunkey_combo", &KeyPanelView::recoil},         {"keyset_combokey_combo", &KeyPanelView::shortcut},
};

struct EditRow {
  const char* name;
  // Member pointer to the unsigned view field that this edit shows as a decimal number.
  unsigned KeyPanelView::*value;
};
constexpr EditRow kEdits[] = {
    {"keyset_mouseswing_num_edit", &KeyPanelView::moveCount},
    {"keyset_mouseswing_delay_edit", &KeyPanelView::moveDelay},
    {"keyset_mouseswing_speed_edit", &KeyPanelView::moveSpeed},
    {"keyset_mousewheel_num_edit", &KeyPanelView::wheelCount},
    {"keyset_mousewheel_delay_edit", &KeyPanelView::wheelDelay},
    {"keyset_mousewheel_speed_edit", &KeyPanelView::wheelSpeed},
    {"keyset_mousefire_interval_edit", &KeyPanelView::fireInterval},
    {"keyset_mousefire_num_edit", &KeyPanelView::fireCount},
    {"keyset_macro_cycle_edit", &KeyPanelView::repeatCount},
};

// Check boxes "key_ComBox_check_0" to "key_ComBox_check_4"; the first selected one sets
// modifierCheck.
constexpr int kModifierChecks = 5;
// Device types whose function combo offers DPI and recoil items.
constexpr int kDeviceTypeMouse = 2;

unsigned NumberOf(const std::string& text) {
  const int value = ToInt(text);  // text that is no number reads 0
  // Negative values become 0: "-5" gives 0, and "12" gives 12.
  return value < 0 ? 0u : static_cast<unsigned>(value);
}

}  // namespace

CControlUI* CKeySetControls::Find(const char* name) const {
  return m_pRoot != nullptr ? m_pRoot->FindSubControl(name) : nullptr;
}

bool CKeySetControls::Bind(CContainerUI* root) {
  // The root is kept even when a control is missing, so later lookups still search it.
  m_pRoot = root;
  // Required are the function combo, the page tab layout, the key text edit, all ten combos as
  // combo controls and all nine edits; the modifier checks, the hint, the cycle layout and
  // "text_test" are optional.
  bool all = Find("keyset_function_combo") != nullptr && Find("function_switch_tablayout") != nullptr &&
             Find("keyset_keyboard_text_edit") != nullptr;
  for (const ComboRow& row : kCombos) all = all && dynamic_cast<CComboUI*>(Find(row.name)) != nullptr;
  for (const EditRow& row : kEdits) all = all && Find(row.name) != nullptr;
  return all;
}

std::string CKeySetControls::TextOf(const std::string& id) const {
  CControlUI* label = Find("text_test");
  if (label == nullptr || id.empty()) return id;
  // The label turns the id into its language text; an empty id or a missing label gives the id
  // unchanged.
  label->SetText(id);
  return label->GetText();
}

int CKeySetControls::FunctionItemOfPage(int page) const {
  auto* combo = dynamic_cast<CComboUI*>(Find("keyset_function_combo"));
  if (combo == nullptr || page < 0) return -1;
  // Item user data holds the page number: the first item whose data reads as the page wins, and
  // items without data are skipped.
  for (int i = 0; i < combo->GetCount(); ++i) {
    const std::string data = combo->GetItemUserData(i);
    if (!data.empty() && ToInt(data) == page) return i;
  }
  return -1;
}

void CKeySetControls::SetDeviceType(int type) {
  auto* combo = dynamic_cast<CComboUI*>(Find("keyset_function_combo"));
  // Only a type other than 2 loses items; a repeated call finds them gone and removes nothing.
  if (combo == nullptr || type == kDeviceTypeMouse) return;
  for (int page : {static_cast<int>(kPageRecoil), static_cast<int>(kPageDpi)}) {
    // Each item is searched again because removing one shifts the indices after it.
    const int item = FunctionItemOfPage(page);
    if (item >= 0) combo->RemoveItem(item);
  }
}

KeyPanelView CKeySetControls::Read() const {
  KeyPanelView view;
  auto* function = dynamic_cast<CComboUI*>(Find("keyset_function_combo"));
  const int item = function != nullptr ? function->GetCurSel() : -1;
  const std::string data = item >= 0 ? function->GetItemUserData(item) : std::string();
  // -1 with no item selected, or with an item that has no user data.
  view.page = data.empty() ? -1 : ToInt(data);
  for (const ComboRow& row : kCombos) {
    if (auto* combo = dynamic_cast<CComboUI*>(Find(row.name))) view.*row.item = combo->GetCurSel();
  }
  for (const EditRow& row : kEdits) {
    if (CControlUI* edit = Find(row.name)) view.*row.value = NumberOf(edit->GetText());
  }
  view.modifierCheck = -1;
  // Stops at the first selected check; -1 when none of the five is selected.
  for (int n = 0; n < kModifierChecks && view.modifierCheck < 0; ++n) {
    auto* check = dynamic_cast<COptionUI*>(Find(("key_ComBox_check_" + std::to_string(n)).c_str()));
    if (check != nullptr && check->IsSelected()) view.modifierCheck = n;
  }
  // The stored id, not the edit's text, which shows the translated form.
  view.keyText = m_sKeyText;
  if (CControlUI* cycle = Find("keyset_macro_cycle_layout")) view.repeatShown = cycle->IsVisible();
  return view;
}

void CKeySetControls::ShowLayout(bool shown) {
  if (CControlUI* layout = Find("keyset_layout")) layout->SetVisible(shown);
  if (CControlUI* hint = Find("keyset_pick_hint")) hint->SetVisible(!shown);
}

bool CKeySetControls::IsLayoutShown() const {
  CControlUI* layout = Find("keyset_layout");
  return layout != nullptr && layout->IsVisible();
}

void CKeySetControls::Write(const KeyPanelView& view) {
  const int item = FunctionItemOfPage(view.page);
  // A page without a combo item hides the controls and shows the pick hint, and nothing else is
  // written.
  ShowLayout(item >= 0);
  if (item < 0) return;
  if (auto* function = dynamic_cast<CComboUI*>(Find("keyset_function_combo"))) function->SelectItem(item);
  // The page number is used directly as the tab layout's index.
  if (auto* pages = dynamic_cast<CTabLayoutUI*>(Find("function_switch_tablayout"))) pages->SelectItem(view.page);
  for (const ComboRow& row : kCombos) {
    if (auto* combo = dynamic_cast<CComboUI*>(Find(row.name))) combo->SelectItem(view.*row.item);
  }
  for (const EditRow& row : kEdits) {
    if (CControlUI* edit = Find(row.name)) edit->SetText(std::to_string(view.*row.value));
  }
  for (int n = 0; n < kModifierChecks; ++n) {
    auto* check = dynamic_cast<COptionUI*>(Find(("key_ComBox_check_" + std::to_string(n)).c_str()));
    // Exactly the check numbered modifierCheck is selected; -1 clears all five.
    if (check != nullptr) check->Selected(n == view.modifierCheck);
  }
  m_sKeyText = view.keyText;
  // The id is stored first, so a later Read returns the id and not the translated text.
  if (CControlUI* text = Find("keyset_keyboard_text_edit")) text->SetText(TextOf(m_sKeyText));
  if (CControlUI* cycle = Find("keyset_macro_cycle_layout")) cycle->SetVisible(view.repeatShown);
}

}  // namespace tarn
