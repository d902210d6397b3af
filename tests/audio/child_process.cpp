/*
 * Runs one program as a child through posix_spawn, with its standard output on a pipe and its
 * standard error in a file. Start records the pid and the pipe's read end. ReadLine splits what
 * the pipe yields into lines through m_pending. WaitExit reaps the child, and Terminate signals
 * it, reaps it and closes the pipe. Reaping sets m_pid to -1, which Running and Terminate test.
 */
#include "tests/audio/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace tarn::audio::test {

CChildProcess::~CChildProcess() { Terminate(); }

bool CChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& environment, const std::string& errorFile) {
  // Current variables go in first and the caller's on top, so {{"HOME","/x"}} replaces HOME and
  // keeps every other variable; entries without '=' are dropped.
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals != nullptr) merged[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
  }
  for (const auto& [name, value] : environment) merged[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : merged) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& text : envText) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText{program};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : argText) argv.push_back(text.data());
  argv.push_back(nullptr);

  int out[2];
  // Both ends are close-on-exec; the dup2 copy on standard output does not carry that flag, so the
  // child keeps only that one descriptor of the pipe.
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int failed = program.find('/') == std::string::npos
                         ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data())
                         : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  // After the spawn only the child holds a write end, because the parent closes its own next, so a
  // read gets end of file once the child exits.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (failed != 0) {
    ::close(out[0]);
    return false;
  }
  m_pid = pid;
  m_outFd = out[0];
  return true;
}

bool CChildProcess::ReadLine(std::string& line, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Buffered lines come first, even after the deadline: pending "a\nb" gives "a" and keeps "b".
    // A last part without a newline is never returned.
    if (const size_t end = m_pending.find('\n'); end != std::string::npos) {
      line = m_pending.substr(0, end);
      m_pending.erase(0, end + 1);
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (m_outFd < 0 || left <= 0) return false;
    pollfd entry{m_outFd, POLLIN, 0};
    // A poll that times out loops back, where the spent deadline then returns false.
    if (::poll(&entry, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(m_outFd, buffer, sizeof buffer);
    if (got <= 0) return false;
    m_pending.append(buffer, static_cast<size_t>(got));
  }
}

bool CChildProcess::WaitExit(int timeoutMs, int& code) {
  if (m_pid <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    // Polled without blocking every 20 ms, so a 100 ms limit allows about six checks.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void CChildProcess::Terminate() {
  // SIGTERM gets up to 5 s, then SIGKILL another 5 s; a second call does nothing once the child is
  // reaped and the pipe closed.
  if (m_pid > 0) {
    int code = 0;
    ::kill(m_pid, SIGTERM);
    if (!WaitExit(5000, code)) {
      ::kill(m_pid, SIGKILL);
      WaitExit(5000, code);
    }
  }
  if (m_outFd >= 0) {
    ::close(m_outFd);
    m_outFd = -1;
  }
}

}  // namespace tarn::audio::test
