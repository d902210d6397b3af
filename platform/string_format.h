#pragma once
// printf-style formatting into a std::string.
#include <cstdarg>
#include <string>

namespace tarn {

std::string VFormat(const char* format, va_list args);
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tarn
