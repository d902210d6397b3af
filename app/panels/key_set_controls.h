#pragma once
// The key setting panel's controls, read into and written from the values
// the panel logic works on (keyset/key_panel_logic.h). Writing raises no
// notification, so showing a code never applies it.
#include <string>

#include "keyset/key_panel_logic.h"

namespace tarn {

class CContainerUI;
class CControlUI;

class CKeySetControls {
 public:
  // Looks the controls up inside the panel's root; false when one is missing.
  bool Bind(CContainerUI* root);
  KeyPanelView Read() const;
  void Write(const KeyPanelView& view);
  // The function combo's item for a page, -1 when the layout has none (a
  // keyboard hides the DPI and recoil items).
  int FunctionItemOfPage(int page) const;
  // Hides the function items a device type does not offer.
  void SetDeviceType(int type);
  // Shows the function controls, or in their place the hint to click a key.
  void ShowLayout(bool shown);
  bool IsLayoutShown() const;

 private:
  CControlUI* Find(const char* name) const;
  // The language text of an id, through the panel's hidden label "text_test".
  std::string TextOf(const std::string& id) const;

  CContainerUI* m_pRoot = nullptr;
  std::string m_sKeyText;  // the key text's id; the edit shows its language text
};

}  // namespace tarn
