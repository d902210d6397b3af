#pragma once
// For benches that run the whole program: private folders, so that a bench
// never meets a running program or the user's files, and the program's data
// from the source tree; the offscreen platform where there is no display.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"

namespace tarn::bench {

class CProgramHome {
 public:
  explicit CProgramHome(const std::string& benchName)
      : m_home("/tmp/tarn-bench-" + benchName + "-" + std::to_string(getpid())) {
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const std::string folder = m_home + "/" + name;
      EnsureFolder(folder);
      setenv(name, folder.c_str(), 1);
    }
    setenv("TARN_DATA_DIR", TARN_SOURCE_DIR, 0);
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
      setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  ~CProgramHome() { std::system(("rm -rf " + m_home).c_str()); }
  CProgramHome(const CProgramHome&) = delete;
  CProgramHome& operator=(const CProgramHome&) = delete;

 private:
  std::string m_home;
};

}  // namespace tarn::bench
