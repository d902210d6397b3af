#pragma once
// A fuzz target's own folder for the files it feeds to the code under test.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarn::fuzz {

// The process's private folder (made under the temporary folder on the first
// call, "tarn-fuzz-<name>-XXXXXX"), emptied so that every input starts from
// nothing. Ends with '/'.
inline std::string EmptyFuzzFolder(const char* name) {
  static const std::string folder = [name] {
    std::string base = (std::filesystem::temp_directory_path() / ("tarn-fuzz-" + std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(base.data()) == nullptr) std::abort();
    return base + "/";
  }();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) std::filesystem::remove_all(entry, error);
  return folder;
}

}  // namespace tarn::fuzz
