/*
 * Turns the text of a colour edit into a byte. When the text is not exactly the decimal form of
 * that byte, it also returns the text to show instead.
 */
#include "lighting/colour_edit.h"

#include <cctype>

namespace tarn::lighting {

ColourComponent ParseColourComponent(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  unsigned value = 0;
  bool digits = false;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    digits = true;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    if (value > 255) value = 256;  // saturated: no digit count overflows
  }
  ColourComponent c;
  if (!digits || negative) {
    c.value = 0;
  } else {
    c.value = static_cast<uint8_t>(value > 255 ? 255 : value);
  }
  const std::string shown = std::to_string(c.value);
  // Leading spaces or zeros also trigger a rewrite: " 07" gives 7, shown as "7".
  if (text != shown) c.rewrite = shown;
  return c;
}

}  // namespace tarn::lighting
