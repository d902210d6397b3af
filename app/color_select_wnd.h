#pragma once
// The colour picker ("PalletDialog.xml"): a palette, twenty preset colours,
// typed components and twenty favourite slots that keep their colours in
// "color_option_info.config" from one run to the next. Results: 1 a colour
// was chosen (GetColour), 0 closed, 2 no palette to choose from.
#include <cstdint>
#include <string>

#include "ui/window.h"

namespace tarn {

class CColorSelectWnd : public CWindowUI {
 public:
  static constexpr int kResultClosed = 0;
  static constexpr int kResultChosen = 1;
  static constexpr int kResultNoPalette = 2;

  std::string GetSkinFile() const override { return "PalletDialog.xml"; }
  std::string GetWindowClassName() const override { return "ColorSelectWnd"; }
  void Notify(TNotifyUI& msg) override;

  void SetDpi(int dpi);
  void SetColour(uint32_t colour);
  uint32_t GetColour() const { return m_nColour; }
  void SetSevenColour(bool on);
  bool GetSevenColour() const { return m_bSevenColour; }
  void ShowSevenColourChoice(bool on);
  int PresetSlot() const { return m_nPreset; }
  int FavouriteSlot() const { return m_nFavourite; }

  void LoadPresets();
  void SavePresets();
  void LoadFavourites();
  void SaveFavourites();
  void UpdateFavourite();

  // The file in the user's folder.
  static std::string OptionsFilePath();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void OnWindowInit();
  void ShowComponents(uint32_t colour);
  void SelectInPalette(uint32_t colour);
  void TakeTypedColour();
  void ShowZoomButtons();

  uint32_t m_nColour = 0xFFFF0000;
  int m_nPreset = 4;
  int m_nFavourite = 0;
  bool m_bSevenColour = false;
};

// Opens the picker modal over owner at the owner's scale, starting at the
// colour; nothing (result 0) while another picker is open.
int OpenColourPicker(QWidget* owner, int dpi, uint32_t start, uint32_t& chosen);
// The open picker, if any.
CColorSelectWnd* OpenColourPickerWnd();

}  // namespace tarn
