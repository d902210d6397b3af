#pragma once
// The six levels: a colour (0-255 per channel) and the loudness of bass,
// middle and treble (0-255). Without a tint from the main window the colour
// follows the sound itself: red with the bass, green with the middle, blue
// with the treble; with a tint it is the tint at the loudest band's level.
#include <array>
#include <cstdint>

#include "audio/sound_frame.h"

namespace tarn::audio {

// Range edges of the three loudness bands, in Hz.
constexpr double kBassTopHz = 250.0;
constexpr double kMiddleTopHz = 4000.0;
// Peak level in dBFS that reads 0, and the one that reads 255.
constexpr double kLevelQuietDb = -60.0;
constexpr double kLevelLoudDb = -6.0;

struct Tint {
  bool known = false;
  uint8_t red = 0, green = 0, blue = 0;
};

// 0-255 from a peak level in dBFS.
int32_t LevelFromDb(double db);

// Fills the levels from the three bands' peak levels in dBFS.
void FillLevels(const std::array<double, 3>& peakDb, const Tint& tint, std::array<int32_t, kLevelValues>& levels);

}  // namespace tarn::audio
