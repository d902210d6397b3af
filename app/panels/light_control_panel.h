#pragma once
// The lighting panel of a device page ("LightControlItem"): the light mode
// list and the sections each mode uses, brightness, speed, direction and
// colour, the custom colour groups, and the sound-light colours. A user's
// edit changes the device's light state, kept in its profile, and the
// settings record goes out on the device's worker; sound-light edits are
// kept only. It reaches the device through the base and the light
// capabilities, so every device class with lighting can host it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/panels/panel.h"
#include "lighting/light_panel_rules.h"

namespace tarn {

class CLightControlUI : public CPanel {
 public:
  using CPanel::CPanel;
  ~CLightControlUI() override;

  void Init() override;
  void AddRoutes(CNotifyRouter& router) override;
  void Refresh() override;
  void OnLanguageChanged() override { ShowLayout(GetMode()); }
  void OnPictureSelection(const PictureSelection& selection) override;

  void SetDeviceType(int kind);
  int GetDeviceType() const { return m_nDeviceType; }
  void SetModeList(const std::vector<std::string>& names, const std::vector<uint8_t>& visible, int maxLight,
                   int maxSpeed);
  void ShowLightState(uint32_t first, uint32_t second, uint32_t third, uint16_t group);

  void ShowMode(int mode);
  int GetMode() const;
  void ShowCustomGroup(int group);
  int GetCustomGroup() const;
  void ShowZZCCMode(int mode);
  int GetZZCCMode() const;

  int GetLight() const;
  int GetSpeed() const;
  std::string GetEditR() const { return EditText(0); }
  std::string GetEditG() const { return EditText(1); }
  std::string GetEditB() const { return EditText(2); }
  void SetEditR(const std::string& text) const { SetEditText(0, text); }
  void SetEditG(const std::string& text) const { SetEditText(1, text); }
  void SetEditB(const std::string& text) const { SetEditText(2, text); }
  // Also paints "deng_colordp_btn".
  void SetPaletteColour(uint32_t argb) const;
  uint32_t GetPaletteColour() const;
  void SetMultiColour(bool on) const;
  bool GetMultiColour() const;
  void SetDirection(int fx) const;
  uint32_t GetOptionColour(int n) const;

  void SetSameModeAllowed(bool on);
  // The sound modes' capture program finds no sound server: said under the
  // mode while the page shows a sound mode.
  void ShowSoundNotice(bool missing);
  bool IsSameModeAllowed() const { return m_bSameModeAllowed; }

  // The sound-light state as two words (mode and background colour;
  // foreground colour and the multicolour flag) and the colour type. False,
  // with a debug line, when the section's controls are missing.
  bool ShowAudioLightState(uint32_t first, uint32_t second, uint8_t colourType);
  // The shown record read back from the controls; takeButtonColour stores
  // the colour button's colour into the edited colour. Nothing (and a debug
  // line) when the section's controls are missing.
  std::optional<AudioLightState> GetAudioLightState(bool takeButtonColour);
  uint32_t GetAudioOptionColour(int n) const;
  uint32_t GetAudioPaletteColour() const;
  std::string GetAudioEdit(int component) const;

 private:
  void ShowLayout(int mode);
  void ShowColour(uint32_t argb) const;
  bool ShowAudioState(const AudioLightState& state);
  std::string EditText(int component) const;
  void SetEditText(int component, const std::string& text) const;

  // The store sequence of a light edit; leaveSync makes the device leave
  // synchronised lighting first.
  void StoreLight(lighting::LightField field, int64_t value, bool leaveSync);
  void StoreAudio(const AudioLightState& state);
  void OnColourEdit(int component);
  void OnColourChosen(uint32_t argb, bool leaveSync);
  void OnAudioColourEdit(int component);
  void OnAudioColour(uint32_t argb);
  void OnAudioChoice(bool takeButtonColour);
  bool IsKeyboard() const { return m_nDeviceType == lighting::kPanelKeyboard; }

  int m_nDeviceType = 0;
  bool m_bSameModeAllowed = false;
  bool m_bSoundServerMissing = false;
  AudioLightState m_audioState;
  std::vector<std::string> m_modeNames;
  std::vector<uint8_t> m_modeVisible;
};

}  // namespace tarn
