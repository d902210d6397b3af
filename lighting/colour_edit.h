#pragma once
// A colour component typed by the user: decimal, 0-255. Whatever is typed
// ends inside that range, so a value never carries into the next byte of a
// packed colour.
#include <cstdint>
#include <string>

namespace tarn::lighting {

struct ColourComponent {
  uint8_t value = 0;
  // The text the edit should show afterwards; empty when it may stay.
  std::string rewrite;
};

// "300" -> 255 shown as "255"; "-5" -> 0 shown as "0"; "" -> 0 shown as "0";
// digits after a number are ignored ("12ab" -> 12); no digits -> 0; any
// number of digits saturates instead of overflowing.
ColourComponent ParseColourComponent(const std::string& text);

// 0xFF000000 + r * 65536 + g * 256 + b.
inline uint32_t OpaqueColour(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

}  // namespace tarn::lighting
