#include "lighting/sound_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace tarn::lighting {
namespace {

std::vector<uint8_t> Bytes(const std::vector<int32_t>& values) {
  std::vector<uint8_t> out(values.size() * 4);
  for (std::size_t i = 0; i < values.size(); ++i)
    for (unsigned k = 0; k < 4; ++k) out[i * 4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(values[i]) >> (8 * k));
  return out;
}

std::vector<int32_t> Spectrum(int32_t fill) { return std::vector<int32_t>(kSpectrumValues, fill); }

TEST(SoundData, BandsCarryTheirPreviousValueAndOnlyEveryThirdMessageIsPassedOn) {
  CSoundData sound;
  // First message: d = 100 everywhere, band = (0 + 400) / 4 = 100.
  std::vector<int32_t> s = Spectrum(100);
  s[4] = 999999;  // the fifth value of each group takes no part
  auto b = Bytes(s);
  EXPECT_FALSE(sound.TakeSpectrum(b.data(), b.size()));
  EXPECT_EQ(sound.Bands()[0], 100);
  // Second: back to 0 except value 4, d = 100 again, band = (100 + 400) / 4 =
  // 125.
  s = Spectrum(0);
  s[4] = 999999;
  b = Bytes(s);
  EXPECT_FALSE(sound.TakeSpectrum(b.data(), b.size()));
  EXPECT_EQ(sound.Bands()[0], 125);
  EXPECT_EQ(sound.Bands()[24], 125);
  // Third: unchanged, d = 0, band = 125 / 4 = 31; this one is passed on.
  EXPECT_TRUE(sound.TakeSpectrum(b.data(), b.size()));
  EXPECT_EQ(sound.Counter(), 0u);
  const auto& block = sound.Block();
  for (std::size_t j = 0; j < kSoundBands; ++j) EXPECT_EQ(block[j], 31) << j;
  for (std::size_t j = kSoundBands; j < kSpectrumValues; ++j) ASSERT_EQ(block[j], 0) << j;
  // Values beyond the first 125 never take part.
  s = Spectrum(0);
  for (std::size_t i = 125; i < kSpectrumValues; ++i) s[i] = 5000;
  b = Bytes(s);
  for (int k = 0; k < 3; ++k) sound.TakeSpectrum(b.data(), b.size());
  EXPECT_EQ(sound.Block()[24], 0);
}

TEST(SoundData, ExtremeValuesClampInsteadOfOverflowing) {
  CSoundData sound;
  for (int k = 0; k < 9; ++k) {
    auto b = Bytes(Spectrum(k % 2 ? INT_MIN : INT_MAX));
    sound.TakeSpectrum(b.data(), b.size());
  }
  // |INT_MAX - INT_MIN| clamps to INT_MAX; the band sum clamps the same way.
  for (int32_t band : sound.Bands()) EXPECT_EQ(band, INT_MAX);
  EXPECT_EQ(sound.Block()[0], INT_MAX);
}

TEST(SoundData, EmptyShortAndOverlongMessages) {
  CSoundData sound;
  EXPECT_FALSE(sound.TakeSpectrum(nullptr, 0));
  EXPECT_FALSE(sound.TakeLevels(nullptr, 0));
  EXPECT_EQ(sound.Counter(), 0u) << "an empty message is not counted";

  // Over-long: only the buffers' bytes are taken.
  std::vector<int32_t> levels = {1, 2, 3, 4, 5, 6, 7, 8};
  auto b = Bytes(levels);
  ASSERT_TRUE(sound.TakeLevels(b.data(), b.size()));
  EXPECT_EQ(sound.ColourLevels(), (CSoundData::Levels{1, 2, 3, 4, 5, 6}));
  std::vector<uint8_t> huge(100000, 0x01);
  EXPECT_FALSE(sound.TakeSpectrum(huge.data(), huge.size()));
  EXPECT_EQ(sound.Bands()[0], 0x01010101);

  // Short: two levels and half of a third; the rest stays.
  b = Bytes({-7, 9, 0x7F7F7F7F});
  ASSERT_TRUE(sound.TakeLevels(b.data(), 10));
  EXPECT_EQ(sound.ColourLevels(), (CSoundData::Levels{-7, 9, 0x7F7F, 4, 5, 6}));
}

}  // namespace
}  // namespace tarn::lighting
