/*
 * Maps peak dBFS linearly onto 0-255 and fills the six levels from three band peaks, with the
 * colour taken from the bands or from a known tint scaled by the loudest band.
 */
#include "audio/sound_levels.h"

#include <algorithm>
#include <cmath>

namespace tarn::audio {

int32_t LevelFromDb(double db) {
  if (!(db > kLevelQuietDb)) return 0;  // also NaN and -inf
  // -33 dBFS gives 27 * 255 / 54 = 127.5, rounded to 128; anything above -6 dBFS clamps to 255.
  const double scaled = (db - kLevelQuietDb) * 255.0 / (kLevelLoudDb - kLevelQuietDb);
  return static_cast<int32_t>(std::lround(std::min(scaled, 255.0)));
}

void FillLevels(const std::array<double, 3>& peakDb, const Tint& tint, std::array<int32_t, kLevelValues>& levels) {
  const int32_t bass = LevelFromDb(peakDb[0]);
  const int32_t middle = LevelFromDb(peakDb[1]);
  const int32_t treble = LevelFromDb(peakDb[2]);
  levels[kLevelBass] = bass;
  levels[kLevelMiddle] = middle;
  levels[kLevelTreble] = treble;
  if (!tint.known) {
    levels[kLevelRed] = bass;
    levels[kLevelGreen] = middle;
    levels[kLevelBlue] = treble;
    return;
  }
  const int32_t loudest = std::max({bass, middle, treble});
  // Integer division truncates: tint 200 at loudest 128 gives 25600 / 255 = 100.
  levels[kLevelRed] = tint.red * loudest / 255;
  levels[kLevelGreen] = tint.green * loudest / 255;
  levels[kLevelBlue] = tint.blue * loudest / 255;
}

}  // namespace tarn::audio
