#include "lighting/sound_data.h"

#include <algorithm>
#include <limits>

namespace tarn::lighting {

namespace {

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Copies bytes over the values' little-endian images, byte by byte, so that a
// message that ends inside a value changes only the bytes it holds.
template <std::size_t N>
void CopyLittleEndian(std::array<int32_t, N>& values, const uint8_t* bytes, std::size_t size) {
  size = std::min(size, N * 4);
  for (std::size_t i = 0; i < size; ++i) {
    auto& v = values[i / 4];
    const unsigned shift = 8 * (i % 4);
    uint32_t u = static_cast<uint32_t>(v);
    u = (u & ~(uint32_t{0xFF} << shift)) | (uint32_t{bytes[i]} << shift);
    v = static_cast<int32_t>(u);
  }
}

}  // namespace

bool CSoundData::TakeSpectrum(const uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size == 0) return false;
  CopyLittleEndian(m_spectrum, bytes, size);
  ++m_counter;
  std::array<int32_t, kSpectrumValues> diff{};
  for (std::size_t i = 0; i < kSpectrumValues; ++i) {
    const int64_t d = static_cast<int64_t>(m_spectrum[i]) - m_previous[i];
    diff[i] = ClampToInt32(d < 0 ? -d : d);
  }
  m_previous = m_spectrum;
  // Four of each five differences, with the band's previous value carried.
  for (std::size_t j = 0; j < kSoundBands; ++j) {
    const int64_t sum = int64_t{m_bands[j]} + diff[5 * j] + diff[5 * j + 1] + diff[5 * j + 2] + diff[5 * j + 3];
    m_bands[j] = ClampToInt32(sum / 4);
  }
  if (m_counter < kSpectrumMessagesPerSend) return false;
  m_counter = 0;
  m_block.fill(0);
  std::copy(m_bands.begin(), m_bands.end(), m_block.begin());
  return true;
}

bool CSoundData::TakeLevels(const uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size == 0) return false;
  CopyLittleEndian(m_levels, bytes, size);
  return true;
}

}  // namespace tarn::lighting
