#pragma once
// Sound data from the audio capture program, as it arrives in copy-data
// messages on the bus: a spectrum of 500 values (kind 1) reduced to 25 band
// values for the keyboard's spectrum mode, and six colour levels (kind 2)
// for its level mode. The sender is another program, so sizes and values
// are not trusted: bytes beyond the buffers are dropped and every sum is
// formed in 64 bits and clamped to int32.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tarn::lighting {

inline constexpr int64_t kSoundSpectrumKind = 1;
inline constexpr int64_t kSoundLevelsKind = 2;
inline constexpr std::size_t kSpectrumValues = 500;
inline constexpr std::size_t kSoundBands = 25;
inline constexpr std::size_t kSoundLevels = 6;
// Every third spectrum message reaches the keyboard.
inline constexpr unsigned kSpectrumMessagesPerSend = 3;

class CSoundData {
 public:
  using Spectrum = std::array<int32_t, kSpectrumValues>;
  using Levels = std::array<int32_t, kSoundLevels>;

  // Takes a spectrum message's bytes (little-endian int32; a short message
  // overwrites only the values it covers). True when this message is the
  // one to pass on: Block() then holds the band values.
  bool TakeSpectrum(const uint8_t* bytes, std::size_t size);
  // Takes a levels message's bytes the same way. False when it was empty.
  bool TakeLevels(const uint8_t* bytes, std::size_t size);

  // The 25 band values followed by 475 zeros, as the keyboard takes them.
  const Spectrum& Block() const { return m_block; }
  const Levels& ColourLevels() const { return m_levels; }
  const std::array<int32_t, kSoundBands>& Bands() const { return m_bands; }
  unsigned Counter() const { return m_counter; }

 private:
  Spectrum m_spectrum{};
  Spectrum m_previous{};
  std::array<int32_t, kSoundBands> m_bands{};
  Levels m_levels{};
  Spectrum m_block{};
  unsigned m_counter = 0;
};

}  // namespace tarn::lighting
