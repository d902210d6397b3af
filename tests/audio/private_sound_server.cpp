/*
 * Starts pulseaudio as a child with a private folder and a null sink, points PULSE_SERVER at it
 * for this process, and waits until the sink's monitor is listed; Stop ends it and restores
 * PULSE_SERVER. CSoundPlayer feeds mono float samples to that server from its own thread through
 * one playback stream. It takes new samples from Play under a mutex between writes of 5 ms.
 */
#include "tests/audio/private_sound_server.h"

#include <pulse/simple.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "audio/pulse_capture.h"

namespace tarn::audio::test {

CPrivateSoundServer::~CPrivateSoundServer() { Stop(); }

bool CPrivateSoundServer::Start(std::string& reason) {
  const char* home = getenv("TARN_TEST_HOME");
  // Errors from mkdir are ignored, so an existing folder is reused.
  m_folder = std::string(home != nullptr ? home : "/tmp") + "/pulse";
  ::mkdir(m_folder.c_str(), 0700);
  m_address = "unix:" + m_folder + "/native";
  const std::string log = m_folder + "/server.log";
  const std::vector<std::string> args{
      "--daemonize=no", "-n", "--use-pid-file=false", "--exit-idle-time=-1", "--log-target=stderr",
      "-L", "module-native-protocol-unix socket=" + m_folder + "/native auth-anonymous=1",
      "-L", "module-null-sink sink_name=tarn_null rate=" + std::to_string(kNullSinkRate)};
  // A private home and runtime folder: nothing of the user's or root's is read
  // or written, and a second test's server cannot meet this one.
  if (!m_server.Start("pulseaudio", args, {{"HOME", m_folder}, {"XDG_RUNTIME_DIR", m_folder},
                                           {"PULSE_RUNTIME_PATH", m_folder}, {"XDG_CONFIG_HOME", m_folder}},
                      log)) {
    // Reached when the pipe or the spawn fails.
    reason = "pulseaudio is not installed";
    return false;
  }
  if (const char* previous = getenv("PULSE_SERVER")) {
    m_bHadPrevious = true;
    m_previous = previous;
  }
  // Set after the spawn, so ListSources below and children started later, which inherit this
  // environment, reach this server.
  setenv("PULSE_SERVER", m_address.c_str(), 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<SourceInfo> sources;
  std::string monitor;
  while (std::chrono::steady_clock::now() < deadline) {
    int code = 0;
    // Each turn waits 100 ms for an exit; a server that quit leaves the loop at once, and its log
    // becomes the reason.
    if (m_server.WaitExit(100, code)) break;
    if (ListSources(sources, monitor) == CaptureResult::kOk && monitor == kNullSinkMonitor) return true;
  }
  std::ifstream text(log);
  std::stringstream said;
  said << text.rdbuf();
  reason = "pulseaudio did not start: " + said.str();
  Stop();
  return false;
}

void CPrivateSoundServer::Stop() {
  m_server.Terminate();
  if (m_bHadPrevious)
    setenv("PULSE_SERVER", m_previous.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
  m_bHadPrevious = false;
}

bool CSoundPlayer::Play(std::vector<float> samples) {
  // Empty input becomes a tenth of a second of zeros, 4800 samples at 48000 Hz, so the write loop
  // always has something to write.
  if (samples.empty()) samples.assign(kNullSinkRate / 10, 0.0f);
  // With a running stream the samples are only handed over; m_bSwitched stays false until Run
  // takes them up.
  if (m_thread.joinable() && !m_failed) {
    // The stream stays: the new sound follows what is already buffered.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_next = std::move(samples);
    m_bHaveNext = true;
    m_bSwitched = false;
    return true;
  }
  Stop();
  m_stop = false;
  m_opened = false;
  m_failed = false;
  // The caller then waits until Run has opened the stream or failed to.
  m_thread = std::thread([this, samples = std::move(samples)]() mutable { Run(std::move(samples)); });
  while (!m_opened && !m_failed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return m_opened;
}

void CSoundPlayer::Silence() { Play({}); }

bool CSoundPlayer::SoundingSince(std::chrono::steady_clock::time_point& when) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bSwitched || m_bHaveNext) return false;
  when = m_switchedAt;
  return true;
}

void CSoundPlayer::Stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

void CSoundPlayer::Run(std::vector<float> samples) {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kNullSinkRate, 1};
  // A short buffer, so that what plays changes soon after Play.
  pa_buffer_attr buffer;
  buffer.maxlength = static_cast<uint32_t>(-1);
  // Target buffer: 48000 / 50 = 960 samples, 3840 bytes, 20 ms; -1 leaves the other fields to the
  // server.
  buffer.tlength = static_cast<uint32_t>(kNullSinkRate / 50 * sizeof(float));
  buffer.prebuf = buffer.minreq = buffer.fragsize = static_cast<uint32_t>(-1);
  int error = 0;
  pa_simple* stream =
      pa_simple_new(nullptr, "tarn-test", PA_STREAM_PLAYBACK, nullptr, "test sound", &spec, nullptr, &buffer, &error);
  if (stream == nullptr) {
    m_failed = true;
    return;
  }
  m_opened = true;
  // 240 samples, 5 ms, a write, so m_stop and m_next are checked that often.
  const size_t piece = kNullSinkRate / 200;
  for (size_t at = 0; !m_stop;) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_bHaveNext) {
        samples = std::move(m_next);
        m_bHaveNext = false;
        at = 0;
        // What is written from now on plays once the buffered part has.
        const pa_usec_t buffered = pa_simple_get_latency(stream, &error);
        m_switchedAt = std::chrono::steady_clock::now() + std::chrono::microseconds(buffered);
        m_bSwitched = true;
      }
    }
    const size_t count = std::min(piece, samples.size() - at);
    if (pa_simple_write(stream, samples.data() + at, count * sizeof(float), &error) < 0) break;
    // Loops over the samples: with 1000 samples the writes are 240, 240, 240, 240, then 40, and at
    // wraps to 0.
    at = (at + count) % samples.size();
  }
  pa_simple_free(stream);
}

}  // namespace tarn::audio::test
