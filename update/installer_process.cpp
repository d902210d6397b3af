/*
 * Starts an installer with posix_spawn and tracks its pid for non-blocking polling. Start records
 * the pid, Ended reaps it with WNOHANG and clears it, and the destructor only reaps the process,
 * never stopping a running one.
 */
#include "update/installer_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/debug_output.h"

extern char** environ;

namespace tarn {

CInstallerProcess::~CInstallerProcess() {
  // The installer carries on on its own; it is reaped if it already ended.
  int ignored = 0;
  Ended(ignored);
}

bool CInstallerProcess::Start(const std::string& path, bool hidden) {
  // An object holds one process at a time; Start is refused until Ended has cleared the pid.
  if (m_pid > 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (hidden) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = -1;
  // posix_spawn returns an error number instead of setting errno. The path is used as given,
  // without a PATH search, and the current environment is passed on.
  int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    DebugOutputF("installer %s not started: error %d\n", path.c_str(), error);
    return false;
  }
  m_pid = pid;
  return true;
}

bool CInstallerProcess::Ended(int& exitCode) {
  if (m_pid <= 0) return false;
  int status = 0;
  pid_t done = ::waitpid(m_pid, &status, WNOHANG);
  if (done == 0) return false;
  // EINTR keeps the pid for the next poll. Any other error gives up the pid and reports -1.
  if (done < 0 && errno == EINTR) return false;
  m_pid = -1;
  if (done < 0) exitCode = -1;
  else if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
  else exitCode = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return true;
}

}  // namespace tarn
