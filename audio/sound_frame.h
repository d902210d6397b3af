#pragma once
// One frame of sound data as the capture program sends it: the spectrum
// (dwData 1) and the six levels (dwData 2), each a block of 32-bit
// little-endian values. docs/audio-capture.md gives the scales.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarn::audio {

constexpr unsigned kSpectrumValues = 500;
// Only the first 125 values carry bands: the main window's reduction reads no
// further, so the whole audible range is packed into them. The rest stay 0.
constexpr unsigned kSpectrumBands = 125;
constexpr unsigned kLevelValues = 6;
// 0 dBFS in a band gives kSpectrumFullScale; each dB below it takes
// kSpectrumUnitsPerDb off, down to 0.
constexpr int32_t kSpectrumUnitsPerDb = 128;
constexpr int32_t kSpectrumFloorDb = -64;
constexpr int32_t kSpectrumFullScale = -kSpectrumFloorDb * kSpectrumUnitsPerDb;

enum LevelIndex : unsigned { kLevelRed, kLevelGreen, kLevelBlue, kLevelBass, kLevelMiddle, kLevelTreble };

struct SoundFrame {
  std::array<int32_t, kSpectrumValues> spectrum{};
  std::array<int32_t, kLevelValues> levels{};
};

std::vector<uint8_t> EncodeValues(const int32_t* values, unsigned count);
// Reads up to `count` values; missing bytes read as 0.
void DecodeValues(const std::vector<uint8_t>& bytes, int32_t* values, unsigned count);

}  // namespace tarn::audio
