#pragma once
// Starts the sound capture program while a sound-driven light mode is
// active and ends it when none is. One copy at most; a capture program that
// is already on the bus (another maker's, or one the user started) is used
// instead. A start that ends with "no sound server" is not repeated until
// the modes are left and chosen again, so a machine without sound gets one
// attempt, not a storm of them.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarn::audio {

// How long the program has to end after the quit message, and again after
// SIGTERM, before the next step.
constexpr int kCaptureQuitWaitMs = 1000;

class CCaptureLauncher {
 public:
  // Whether a capture program is connected to the bus.
  using PeerPresent = std::function<bool()>;
  // Sends tool message 19 with this wParam to the capture program.
  using Tell = std::function<void(int64_t wParam)>;

  CCaptureLauncher(std::string program, std::vector<std::string> args, PeerPresent peerPresent, Tell tell);
  ~CCaptureLauncher();
  CCaptureLauncher(const CCaptureLauncher&) = delete;
  CCaptureLauncher& operator=(const CCaptureLauncher&) = delete;

  // Whether any device is in a sound-driven mode; call on every change.
  void SetWanted(bool wanted);
  // Notices that the program ended by itself (call from a timer).
  void Poll();
  // Ends the program: the quit message, a wait, SIGTERM, a wait, SIGKILL.
  void Stop();

  bool Running() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // The last start found no sound server.
  bool NoSoundServer() const { return m_bNoServer; }
  int StartCount() const { return m_nStarts; }

 private:
  void Start();
  bool Reap(int waitMs);

  std::string m_program;
  std::vector<std::string> m_args;
  PeerPresent m_peerPresent;
  Tell m_tell;
  pid_t m_pid = -1;
  bool m_bWanted = false;
  bool m_bNoServer = false;
  int m_nStarts = 0;
};

}  // namespace tarn::audio
