#pragma once
// A PulseAudio server of the test's own: a null sink in a private runtime
// folder, reached through PULSE_SERVER by this process and its children.
// Flags let it run as root (as CI does). A player writes generated sound
// into the null sink, in a loop, from a thread.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/audio/child_process.h"

namespace tarn::audio::test {

constexpr unsigned kNullSinkRate = 48000;
constexpr const char* kNullSinkMonitor = "tarn_null.monitor";

class CPrivateSoundServer {
 public:
  ~CPrivateSoundServer();
  // False with the reason when pulseaudio cannot start at all.
  bool Start(std::string& reason);
  void Stop();
  const std::string& Address() const { return m_address; }

 private:
  std::string m_folder;
  std::string m_address;
  std::string m_previous;
  bool m_bHadPrevious = false;
  CChildProcess m_server;
};

class CSoundPlayer {
 public:
  ~CSoundPlayer() { Stop(); }
  // Plays the mono samples again and again until Stop or the next Play,
  // which follows on the same stream within 25 ms.
  bool Play(std::vector<float> samples);
  // Keeps the stream, playing zeros.
  void Silence();
  // When the sound of the last Play on a running stream reaches the sink:
  // the time it was taken up plus what was buffered before it. False until
  // the player has taken it up.
  bool SoundingSince(std::chrono::steady_clock::time_point& when);
  void Stop();

 private:
  void Run(std::vector<float> samples);
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_opened{false};
  std::atomic<bool> m_failed{false};
  std::mutex m_mutex;
  std::vector<float> m_next;
  bool m_bHaveNext = false;
  bool m_bSwitched = false;
  std::chrono::steady_clock::time_point m_switchedAt;
  std::thread m_thread;
};

}  // namespace tarn::audio::test
