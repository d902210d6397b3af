/*
 * Formats printf-style into std::string by measuring first and then writing. FillInText places a
 * value without any format parsing.
 */
#include "platform/string_format.h"

#include <cstdio>

namespace tarn {

std::string VFormat(const char* format, va_list args) {
  va_list copy;
  // The measuring call consumes its va_list, so it gets a copy and the original stays available
  // for the real write.
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string result;
  if (length > 0) {
    result.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(result.data(), result.size(), format, args);
    result.resize(static_cast<size_t>(length));
  }
  return result;
}

std::string FillInText(const std::string& text, std::string_view mark, const std::string& value) {
  const size_t at = text.find(mark);
  // "Saved %d" with "3" gives "Saved 3". "Saved" gives "Saved 3", and an empty text gives "3".
  if (at == std::string::npos) return text.empty() ? value : text + " " + value;
  return text.substr(0, at) + value + text.substr(at + mark.size());
}

std::string StringFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = VFormat(format, args);
  va_end(args);
  return result;
}

}  // namespace tarn
