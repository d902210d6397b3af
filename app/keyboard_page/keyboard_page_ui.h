#pragma once
// The keyboard's page: the key picture and its buttons. The protocol and
// profile work is the keyboard device object's; the page shows its state.
#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/pages/device_page_ui.h"
#include "device/keyboard/key_identity.h"
#include "device/keyboard/keyboard_device.h"

namespace tarn {

class CDeviceKeyButtonUI;
class CKeyboardSettingsPanel;
class CProfileBarPanel;

// The keyboard's page: the key picture with its captions and on-screen
// lights. Its panels (profile bar, keyboard settings, and the others as
// they come) are added by the device class table.
class CKeyboardPageUI : public CDevicePageUI {
 public:
  static constexpr const char* kClassName = "KeyboardDevice";
  static constexpr int kFnKeyIndex = 110;

  CKeyboardPageUI();
  ~CKeyboardPageUI() override;
  std::string GetClass() const override { return kClassName; }

  keyboard::CVantorKeyboardDevice* Keyboard() const;

  // ---- page operations ----
  void BuildPage() override;
  void OnKeyClicked(int index) override;
  // The panels, then the key captions.
  void RefreshPanels() override;
  void OnLanguageChanged() override;
  void LoadDeviceFiles();
  // Keys naming a macro that is gone take their default; captions follow.
  void CheckMacroKeys();
  void UpdateKeyCaptions() override;
  void SetKeyCaption(int index, const std::string& caption);
  void SelectKey(int index);
  void SetSelectedEntry(const KeyEntry& entry);
  void SetKeyList(const KeyList& keys);
  void SetStages(uint32_t a, uint32_t b, uint32_t c);
  StageWords GetStages() const;
  // Key button 110 can be pressed on the lighting page and not on the keys page.
  void SetFunctionPage(int page) override;

  // ---- state for the main window and tests ----
  CKeyboardSettingsPanel* Settings() const;
  CProfileBarPanel* ProfileBarPanel() const;
  CDeviceKeyButtonUI* KeyButtonAt(int index) const;
  CDeviceKeyButtonUI* LightButtonAt(int index) const;
  CControlUI* KeyArea() const { return m_pKeyArea; }
  const std::string& KeyCaption(int index) const;
  // Light buttons repainted, and passes that repainted any.
  int LightRepaintCount() const { return m_nLightRepaints; }
  int LightFlushCount() const { return m_nLightFlushes; }

  // ---- IDevicePageHost ----
  std::vector<int> KeyButtonIndices() override;
  std::vector<int> LightButtonIndices() override;
  bool IsLightPictureShown() override;
  bool IsLightButtonShown(int index) override;
  // On the lighting page a shown LED button takes the tint at the LED's
  // brightness; elsewhere colour 0. Changes are gathered and repainted once
  // per display frame.
  void PaintLightButton(int index, uint32_t rgb, uint8_t brightness) override;

 private:
  struct LightPaint {
    uint32_t color;
    uint8_t brightness;
  };

  void FlushLights();

  std::vector<CDeviceKeyButtonUI*> m_keyButtons;
  std::vector<CDeviceKeyButtonUI*> m_lightButtons;
  std::vector<std::string> m_captions;
  CControlUI* m_pKeyArea = nullptr;
  // By LED index: what the next flush shows.
  std::vector<std::optional<LightPaint>> m_pendingLights;
  QTimer m_lightTimer;
  QElapsedTimer m_sinceFlush;  // since the last flush
  int m_nLightRepaints = 0;
  int m_nLightFlushes = 0;
};

}  // namespace tarn
