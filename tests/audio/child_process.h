#pragma once
// A program run by a test: arguments, extra environment, its standard output
// read line by line, its standard error kept in a file. The destructor ends
// it (SIGTERM, then SIGKILL) if it still runs.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace tarn::audio::test {

class CChildProcess {
 public:
  CChildProcess() = default;
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  // program is looked up on PATH when it has no slash.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& environment, const std::string& errorFile);
  bool Running() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // One line of standard output within timeoutMs; false on time-out or end.
  bool ReadLine(std::string& line, int timeoutMs);
  // Waits up to timeoutMs for the end; the exit code, or -1 after a signal.
  bool WaitExit(int timeoutMs, int& code);
  void Terminate();

 private:
  pid_t m_pid = -1;
  int m_outFd = -1;
  std::string m_pending;
};

}  // namespace tarn::audio::test
