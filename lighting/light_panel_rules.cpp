/*
 * Holds the light panel's decisions as data plus small conversions. A table of rows for each
 * device kind maps a light mode to enabled sections, extra flags and a direction, and
 * LayoutForMode turns the matching row into a LightPanelLayout. ApplyLightEdit clamps control
 * values into a LightState, and the pack and unpack pairs convert states to the word form the
 * panel shows. The audio helpers pick and edit either the foreground or the background sound
 * colour, according to colorTypeFlags.
 */
#include "lighting/light_panel_rules.h"

#include <algorithm>
#include <initializer_list>

#include "lighting/colour_edit.h"

namespace tarn::lighting {

namespace {

// What a row changes beyond its sections.
enum Extra : unsigned {
  kSame = 1u << 0,         // "deng_same_mode" may be shown
  kColourOff = 1u << 1,    // "light_color_layout" disabled
  kSpeedHidden = 1u << 2,  // "deng_speed_layout" hidden
  kZzcc = 1u << 3,         // the ZZCC mode combo shown
  kCustom = 1u << 4,       // the custom group section shown
  kAudio = 1u << 5,        // the sound mode combo shown, sound colours tab
};

enum class Direction { Default, Clockwise, DownUp, OutsideIn, UpDown };

struct Row {
  // Row order matters: RowOf returns the first row that lists the mode, and the row with an empty
  // list catches every other mode, so it must stay last in each table.
  std::initializer_list<int> modes;  // empty: every other mode
  // Character i enables PanelSection i; for keyboard mode 17, "1000110" enables Effect, Light and
  // Speed.
  const char* sections;              // E M C P L S F as '1' / '0'
  unsigned extra;
  Direction direction;
};

struct KindTable {
  std::initializer_list<int> kinds;
  std::initializer_list<Row> rows;
};

// Mouse pads and headsets share one table, and a kind listed in no table matches no row.
const KindTable kTables[] = {
    {{kPanelKeyboard},
     {
         {{1, 2}, "1111111", 0, Direction::Default},
         {{3, 24}, "1111111", 0, Direction::Clockwise},
         {{4}, "1000110", kColourOff | kSame, Direction::Default},
         {{5, 23}, "1111110", kSame, Direction::Default},
         {{6}, "1111100", kSame, Direction::Default},
         {{7, 8, 9, 10, 13, 14, 15, 22, 25}, "1111110", 0, Direction::Default},
         {{11, 26}, "1000110", kColourOff, Direction::Default},
         {{12}, "1000111", 0, Direction::DownUp},
         {{16}, "1111100", 0, Direction::Default},
         {{17}, "1000110", kSpeedHidden | kZzcc | kColourOff, Direction::Default},
         {{18}, "1000101", kColourOff, Direction::OutsideIn},
         {{20}, "1000000", kSame, Direction::Default},
         {{21}, "1111111", 0, Direction::UpDown},
         {{27}, "1000110", 0, Direction::Default},
         {{28}, "1011100", kCustom | kSpeedHidden, Direction::Default},
         {{29}, "1111101", kSpeedHidden | kAudio, Direction::Default},
         {{30}, "1000100", kColourOff, Direction::Default},
         {{}, "1000000", 0, Direction::Default},
     }},
    {{kPanelMouse},
     {
         {{0, 5}, "1111111", 0, Direction::Default},
         {{1}, "1000110", kSame, Direction::Default},
         {{2, 4, 6}, "1111110", kSame, Direction::Default},
         {{3}, "1011100", kSame, Direction::Default},
         {{7, 8}, "1000110", 0, Direction::Default},
         {{9}, "1000000", kSame, Direction::Default},
         {{}, "1000000", 0, Direction::Default},
     }},
    {{kPanelMousePad, kPanelHeadset},
     {
         {{0}, "1111111", 0, Direction::Default},
         {{1}, "1000110", kSame, Direction::Default},
         {{2, 4}, "1111110", kSame, Direction::Default},
         {{3}, "1011100", kSame, Direction::Default},
         {{8}, "1000000", kSame, Direction::Default},
         {{}, "1000000", 0, Direction::Default},
     }},
};

struct DirectionTexts {
  const char* left;
  const char* right;
};

DirectionTexts TextsOf(Direction direction) {
  switch (direction) {
    case Direction::Clockwise: return {"light_set_clockwise_text", "light_set_anticlockwise_text"};
    case Direction::DownUp: return {"light_set_down_to_up_text", "light_set_up_to_down_text"};
    case Direction::OutsideIn: return {"light_set_outside_to_inside_text", "light_set_inside_to_outside_text"};
    case Direction::UpDown: return {"light_set_up_to_down_text", "light_set_down_to_up_text"};
    case Direction::Default: break;
  }
  // Default, and any value the switch does not name, uses the horizontal pair; UpDown is DownUp
  // with its two texts swapped.
  return {"light_set_right_to_left_text", "light_set_left_to_right_text"};
}

bool Contains(std::initializer_list<int> list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Linear search: mouse mode 12 falls to the catch-all row, while kind 5 finds no table and returns
// nullptr.
const Row* RowOf(int kind, int mode) {
  for (const KindTable& table : kTables) {
    if (!Contains(table.kinds, kind)) continue;
    for (const Row& row : table.rows)
      if (row.modes.size() == 0 || Contains(row.modes, mode)) return &row;
  }
  return nullptr;
}

uint8_t Byte(int64_t value) { return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255)); }

uint32_t Word(const std::array<uint8_t, 14>& b, unsigned at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

void PutWord(uint8_t* out, uint32_t word) {
  for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(word >> (8 * k));
}

}  // namespace

LightPanelLayout LayoutForMode(int kind, int mode) {
  LightPanelLayout layout;
  // Set before the lookup, so even an unknown mode reports whether the keyboard sections apply.
  layout.keyboardSections = kind == kPanelKeyboard;
  layout.enabled[static_cast<std::size_t>(PanelSection::Effect)] = true;
  const Row* row = RowOf(kind, mode);
  // With no row, only Effect stays enabled, and every field other than keyboardSections keeps its
  // default.
  if (row == nullptr) return layout;
  for (std::size_t i = 0; i < kPanelSectionCount; ++i) layout.enabled[i] = row->sections[i] == '1';
  layout.sameMode = (row->extra & kSame) != 0;
  layout.colourEnabled = (row->extra & kColourOff) == 0;
  layout.speedVisible = (row->extra & kSpeedHidden) == 0;
  layout.zzccVisible = (row->extra & kZzcc) != 0;
  layout.customVisible = (row->extra & kCustom) != 0;
  layout.audioVisible = (row->extra & kAudio) != 0;
  // The sound colours tab is chosen exactly when the sound mode combo is shown, as for keyboard
  // mode 29.
  layout.colourTab = layout.audioVisible ? 1 : 0;
  const DirectionTexts texts = TextsOf(row->direction);
  layout.fxLeftText = texts.left;
  layout.fxRightText = texts.right;
  return layout;
}

void ApplyLightEdit(LightState& state, LightField field, int64_t value) {
  switch (field) {
    case LightField::Mode: state.selectItem = Byte(value); break;
    case LightField::Light: state.light = Byte(value); break;
    case LightField::Speed: state.speed = Byte(value); break;
    // Flags are normalised to 0 or 1, so any non-zero value, such as 7, is stored as 1.
    case LightField::MultiColour: state.multiColor = value != 0 ? 1 : 0; break;
    case LightField::Direction: state.fx = value != 0 ? 1 : 0; break;
    case LightField::ZzccMode: state.zzccLedMode = Byte(value); break;
    case LightField::Colour:
      // Takes the bytes of 0xAARRGGBB without clamping and ignores alpha: 0xFF102030 gives red
      // 0x10, green 0x20 and blue 0x30.
      state.red = static_cast<uint8_t>(value >> 16);
      state.green = static_cast<uint8_t>(value >> 8);
      state.blue = static_cast<uint8_t>(value);
      state.multiColor = 0;
      break;
    // Single components clamp instead, so 300 stores 255 and -5 stores 0; like Colour, they also
    // clear multiColor.
    case LightField::Red: state.red = Byte(value), state.multiColor = 0; break;
    case LightField::Green: state.green = Byte(value), state.multiColor = 0; break;
    case LightField::Blue: state.blue = Byte(value), state.multiColor = 0; break;
  }
}

LightStateWords PackLightState(const LightState& state) {
  const std::array<uint8_t, 14> b = state.Bytes();
  // The 14 bytes from Bytes become three little-endian words and a 16-bit tail, so bytes 01 02 03
  // 04 make the first word 0x04030201; UnpackLightState reverses this byte for byte.
  return {Word(b, 0), Word(b, 4), Word(b, 8), static_cast<uint16_t>(b[12] | b[13] << 8)};
}

LightState UnpackLightState(const LightStateWords& words) {
  uint8_t b[14];
  PutWord(b, words.first);
  PutWord(b + 4, words.second);
  PutWord(b + 8, words.third);
  b[12] = static_cast<uint8_t>(words.group);
  b[13] = static_cast<uint8_t>(words.group >> 8);
  return LightState::FromBytes(b);
}

AudioLightState UnpackAudioLightState(uint32_t first, uint32_t second, uint8_t colourType) {
  AudioLightState s;
  // The first word, from the low byte up, holds the mode and then background red, green and blue.
  // The second word holds foreground red, green and blue, with the seven-colour flags in its top
  // byte.
  s.audioMode = static_cast<uint8_t>(first);
  s.bkColorR = static_cast<uint8_t>(first >> 8);
  s.bkColorG = static_cast<uint8_t>(first >> 16);
  s.bkColorB = static_cast<uint8_t>(first >> 24);
  s.fgColorR = static_cast<uint8_t>(second);
  s.fgColorG = static_cast<uint8_t>(second >> 8);
  s.fgColorB = static_cast<uint8_t>(second >> 16);
  s.sevenColorFlags = static_cast<uint8_t>(second >> 24);
  s.colorTypeFlags = colourType;
  return s;
}

uint8_t NextColourType(bool wasForeground, bool backgroundSelected, bool foregroundSelected) {
  // Traced: a foreground edit followed by selecting the background gives 0; a background edit with
  // both options selected gives 1, and with neither selected also gives 1.
  const bool background = (wasForeground && backgroundSelected) ||
                          (!wasForeground && backgroundSelected && !foregroundSelected);
  return background ? 0 : 1;
}

uint32_t AudioEditedColour(const AudioLightState& s) {
  // OpaqueColour sets alpha to 0xFF whatever the state holds, so the result is always opaque.
  return s.colorTypeFlags != 0 ? OpaqueColour(s.fgColorR, s.fgColorG, s.fgColorB)
                               : OpaqueColour(s.bkColorR, s.bkColorG, s.bkColorB);
}

void SetAudioEditedColour(AudioLightState& s, uint32_t argb) {
  for (int component = 0; component < 3; ++component)
    SetAudioEditedComponent(s, component, static_cast<uint8_t>(argb >> (16 - 8 * component)));
}

void SetAudioEditedComponent(AudioLightState& s, int component, uint8_t value) {
  uint8_t* colour[3] = {&s.bkColorR, &s.bkColorG, &s.bkColorB};
  // The pointer set is chosen from colorTypeFlags by the same test AudioEditedColour makes, so a
  // read and a write address the same colour.
  if (s.colorTypeFlags != 0) colour[0] = &s.fgColorR, colour[1] = &s.fgColorG, colour[2] = &s.fgColorB;
  if (component >= 0 && component < 3) *colour[component] = value;
}

}  // namespace tarn::lighting
