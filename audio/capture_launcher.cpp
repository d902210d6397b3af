/*
 * Runs the sound capture program as a child process while it is wanted. SetWanted starts or stops
 * it, Poll reaps a child that has exited, and Stop escalates from the quit command to SIGTERM and
 * then SIGKILL. An exit with kExitNoServer sets m_bNoServer, which blocks further starts until the
 * wish is switched off.
 */
#include "audio/capture_launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "audio/capture_messages.h"
#include "audio/capture_options.h"
#include "platform/debug_output.h"

extern char** environ;

namespace tarn::audio {

CCaptureLauncher::CCaptureLauncher(std::string program, std::vector<std::string> args, PeerPresent peerPresent,
                                   Tell tell)
    : m_program(std::move(program)),
      m_args(std::move(args)),
      m_peerPresent(std::move(peerPresent)),
      m_tell(std::move(tell)) {}

CCaptureLauncher::~CCaptureLauncher() { Stop(); }

void CCaptureLauncher::SetWanted(bool wanted) {
  // An unchanged wish only reaps a child that has already exited.
  if (wanted == m_bWanted) {
    Poll();
    return;
  }
  m_bWanted = wanted;
  if (wanted) {
    Start();
  } else {
    Stop();
    m_bNoServer = false;  // choosing a sound mode again tries once more
  }
}

void CCaptureLauncher::Start() {
  Poll();
  // Nothing is spawned while a child runs, after a no-server exit, or when peerPresent reports the
  // program already on the bus.
  if (Running() || m_bNoServer) return;
  if (m_peerPresent && m_peerPresent()) {
    DebugOutput("sound capture program already on the bus");
    return;
  }
  std::vector<std::string> text{m_program};
  text.insert(text.end(), m_args.begin(), m_args.end());
  std::vector<char*> argv;
  // argv points into text, so text must outlive the spawn call. The first entry is the program
  // path itself.
  for (std::string& arg : text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, m_program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    DebugOutputF("sound capture program %s did not start", m_program.c_str());
    return;
  }
  m_pid = pid;
  ++m_nStarts;
}

bool CCaptureLauncher::Reap(int waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
    // A failure other than EINTR, such as no such child, also counts as the child being gone.
    if (ended == m_pid || (ended < 0 && errno != EINTR)) {
      if (ended == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == kExitNoServer) m_bNoServer = true;
      m_pid = -1;
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void CCaptureLauncher::Poll() {
  if (Running()) Reap(0);
}

void CCaptureLauncher::Stop() {
  // Reap(0) first catches a child that has already exited. Each later step waits up to
  // kCaptureQuitWaitMs before the next, harsher one.
  if (!Running() || Reap(0)) return;
  if (m_tell) m_tell(kCommandQuit);
  if (Reap(kCaptureQuitWaitMs)) return;
  ::kill(m_pid, SIGTERM);
  if (Reap(kCaptureQuitWaitMs)) return;
  ::kill(m_pid, SIGKILL);
  Reap(kCaptureQuitWaitMs);
}

}  // namespace tarn::audio
