#pragma once
// The light panel's rules without its window: which sections each light
// mode uses for each device kind, how a user's edit changes the light state,
// and how the sound-light colour controls read and write the audio state.
#include <array>
#include <cstdint>
#include <optional>

#include "profile/profile_records.h"

namespace tarn::lighting {

// Device kinds the panel serves (the device categories).
inline constexpr int kPanelKeyboard = 1;
inline constexpr int kPanelMouse = 2;
inline constexpr int kPanelMousePad = 3;
inline constexpr int kPanelHeadset = 7;

// The modes driven by the sound capture program (spectrum and levels).
inline constexpr bool IsSoundLightMode(int mode) { return mode == 29 || mode == 30; }

// The sections a mode enables, in this order.
enum class PanelSection { Effect, MultiColour, Colour, Palette, Light, Speed, Fx, Count };
inline constexpr std::size_t kPanelSectionCount = static_cast<std::size_t>(PanelSection::Count);

struct LightPanelLayout {
  std::array<bool, kPanelSectionCount> enabled{};
  // "deng_same_mode" may be shown (while more than one device is connected).
  bool sameMode = false;
  // The keyboard's own sections; the other kinds leave them as they are.
  bool keyboardSections = false;
  bool colourEnabled = true;  // "light_color_layout"
  bool speedVisible = true;   // "deng_speed_layout"
  bool zzccVisible = false;
  bool customVisible = false;
  bool audioVisible = false;
  int colourTab = 0;  // "light_color_tablayout": 0 light colour, 1 sound colours
  // Texts of "deng_FXL_check" and "deng_FXR_check".
  const char* fxLeftText = "light_set_right_to_left_text";
  const char* fxRightText = "light_set_left_to_right_text";

  bool Enabled(PanelSection section) const { return enabled[static_cast<std::size_t>(section)]; }
};

// The layout of a mode for a device kind; an unknown kind or mode gets the
// effect section alone.
LightPanelLayout LayoutForMode(int kind, int mode);

// A light state field the panel's controls edit.
enum class LightField { Mode, Light, Speed, MultiColour, Direction, ZzccMode, Colour, Red, Green, Blue };

// The edit applied to a state. Colour takes 0xAARRGGBB; a colour edit turns
// the multicolour choice off. Values outside a byte are clamped.
void ApplyLightEdit(LightState& state, LightField field, int64_t value);

// The light state as the panel shows it: three little-endian words and the
// 16-bit tail (custom group, old mode).
struct LightStateWords {
  uint32_t first = 0;
  uint32_t second = 0;
  uint32_t third = 0;
  uint16_t group = 0;
};
LightStateWords PackLightState(const LightState& state);
LightState UnpackLightState(const LightStateWords& words);

// The audio state as two little-endian words (mode and background colour;
// foreground colour and the multicolour flag) and the colour type.
AudioLightState UnpackAudioLightState(uint32_t first, uint32_t second, uint8_t colourType);

// Which colour the sound-light controls edit after the user changed the
// two options: set (foreground) unless the background option is selected
// now and either the foreground was edited before or the foreground option
// is not selected.
uint8_t NextColourType(bool wasForeground, bool backgroundSelected, bool foregroundSelected);
// The colour the sound-light controls edit: foreground when the colour type
// is set, else background.
uint32_t AudioEditedColour(const AudioLightState& state);
void SetAudioEditedColour(AudioLightState& state, uint32_t argb);
void SetAudioEditedComponent(AudioLightState& state, int component, uint8_t value);

}  // namespace tarn::lighting
