#pragma once
// Runs a downloaded installer as the user (never elevated) and tells when it
// has ended. The caller polls; nothing here blocks.
#include <sys/types.h>

#include <string>

namespace tarn {

class CInstallerProcess {
 public:
  CInstallerProcess() = default;
  ~CInstallerProcess();
  CInstallerProcess(const CInstallerProcess&) = delete;
  CInstallerProcess& operator=(const CInstallerProcess&) = delete;

  // Starts path with no arguments. Hidden: its standard streams go to
  // /dev/null. False when it cannot be started.
  bool Start(const std::string& path, bool hidden);
  bool Running() const { return m_pid > 0; }
  // True once it has ended; exitCode is its exit status (128 + signal when
  // killed by one). False while it runs or when nothing was started.
  bool Ended(int& exitCode);

 private:
  pid_t m_pid = -1;
};

}  // namespace tarn
