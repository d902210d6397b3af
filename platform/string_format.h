#pragma once
// printf-style formatting into a std::string.
#include <cstdarg>
#include <string>
#include <string_view>

namespace tarn {

std::string VFormat(const char* format, va_list args);
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A message text from a language file with one value: the first `mark`
// ("%d", "%s") takes it. A text without the mark (a translation that dropped
// it) shows the value after a space. Never used as a printf format, so a
// hostile text cannot make it read anything.
std::string FillInText(const std::string& text, std::string_view mark, const std::string& value);

}  // namespace tarn
