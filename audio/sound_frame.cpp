/*
 * Converts arrays of 32-bit signed values to little-endian bytes, four per value with the lowest
 * byte first, and back again.
 */
#include "audio/sound_frame.h"

namespace tarn::audio {

std::vector<uint8_t> EncodeValues(const int32_t* values, unsigned count) {
  std::vector<uint8_t> bytes;
  bytes.reserve(count * 4u);
  for (unsigned i = 0; i < count; ++i) {
    // Shifting the unsigned copy keeps negative values well defined: -1 gives bytes FF FF FF FF.
    const auto value = static_cast<uint32_t>(values[i]);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(value >> (8 * b)));
  }
  return bytes;
}

void DecodeValues(const std::vector<uint8_t>& bytes, int32_t* values, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    uint32_t value = 0;
    for (unsigned b = 0; b < 4; ++b) {
      const size_t at = i * 4u + b;
      if (at < bytes.size()) value |= static_cast<uint32_t>(bytes[at]) << (8 * b);
    }
    values[i] = static_cast<int32_t>(value);
  }
}

}  // namespace tarn::audio
