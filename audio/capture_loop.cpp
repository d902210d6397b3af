#include "audio/capture_loop.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "audio/capture_messages.h"
#include "audio/pulse_capture.h"
#include "audio/sound_analyzer.h"
#include "platform/bus_names.h"
#include "platform/message_bus.h"

namespace tarn::audio {
namespace {

// How often a missing main window or a lost sound server is looked for again.
constexpr int kRetryMs = 1000;
// The server hands samples over in halves of a period: a sound is read at
// most half a period after it played, at two wake-ups per frame.
constexpr double kFragmentsPerFrame = 2.0;
// A source that sends nothing (a suspended output) leaves the loop free to
// hear the main window this often.
constexpr int kReadWaitMs = 100;

class CCaptureLoop {
 public:
  CCaptureLoop(const CaptureOptions& options, const std::string& busPath, const std::atomic<bool>& stop,
               std::ostream& out, std::ostream& err)
      : m_options(options), m_busPath(busPath), m_stop(stop), m_out(out), m_err(err) {}

  int Run() {
    // Whether there is a server and a source at all is known at once, even
    // before a main window listens.
    if (const int failure = OpenSource(); failure != kExitDone) return failure;
    while (!m_stop && !m_control.quit) {
      if (!m_options.toStdout && !ReachMainWindow()) continue;
      TakeMessages(0);
      if (m_control.quit) break;
      if (!m_control.sending || !m_control.capturing) {
        // Nothing wanted until a new main window connects: no sound held.
        m_capture.Close();
        TakeMessages(kRetryMs);
        continue;
      }
      if (!m_capture.IsOpen()) {
        const int failure = OpenSource();
        if (failure != kExitDone) return failure;
        if (!m_capture.IsOpen()) continue;
      }
      const ReadResult read = m_capture.Read(m_period.data(), m_period.size(), kReadWaitMs);
      if (read == ReadResult::kBroken) m_err << "tarn-audio: the sound source broke off: " << m_capture.Error() << '\n';
      if (read != ReadResult::kOk) continue;
      m_pAnalyzer->Push(m_period.data(), m_period.size());
      Deliver(m_pAnalyzer->Analyse(m_control.tint));
    }
    return kExitDone;
  }

 private:
  // Connects to the main window's bus; each connection starts afresh.
  bool ReachMainWindow() {
    if (m_bus.Connected()) return true;
    m_capture.Close();
    if (m_bus.Connect(m_busPath, kAudioRecordPeer)) {
      m_control = CaptureControl{};
      return true;
    }
    Pause(kRetryMs);
    return false;
  }

  // Applies the main window's messages, waiting up to waitMs for the first.
  void TakeMessages(int waitMs) {
    BusMessage message;
    if (!m_bus.Connected()) {
      if (waitMs > 0) Pause(waitMs);
      return;
    }
    for (int wait = waitMs; m_bus.Receive(message, wait); wait = 0) ApplyMainWindowMessage(message, m_control);
  }

  // kExitDone unless the very first opening fails; later failures (a server
  // restarting) are retried once per kRetryMs.
  int OpenSource() {
    const CaptureResult result = m_capture.Open(m_options.source, 1.0 / (m_options.rate * kFragmentsPerFrame));
    if (result != CaptureResult::kOk) {
      if (!m_bOpenedOnce) {
        m_err << "tarn-audio: " << m_capture.Error() << '\n';
        return result == CaptureResult::kNoServer ? kExitNoServer : kExitNoSource;
      }
      TakeMessages(kRetryMs);
      return kExitDone;
    }
    m_bOpenedOnce = true;
    const unsigned rate = m_capture.SampleRate();
    // A fresh window: sound from before a pause must not show up again.
    m_pAnalyzer = std::make_unique<CSoundAnalyzer>(rate);
    m_period.assign(static_cast<size_t>(std::lround(static_cast<double>(rate) / m_options.rate)), 0.0f);
    return kExitDone;
  }

  void Deliver(const SoundFrame& frame) {
    if (m_options.toStdout) {
      PrintFrame(m_out, frame);
      return;
    }
    for (const BusMessage& message : FrameMessages(frame, static_cast<int64_t>(getpid()))) {
      if (!m_bus.Send(message)) {
        m_bus.Close();
        return;
      }
    }
  }

  void Pause(int ms) {
    for (int waited = 0; waited < ms && !m_stop; waited += 50) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  const CaptureOptions& m_options;
  const std::string& m_busPath;
  const std::atomic<bool>& m_stop;
  std::ostream& m_out;
  std::ostream& m_err;
  CMessageBusClient m_bus;
  CaptureControl m_control;
  CPulseCapture m_capture;
  std::unique_ptr<CSoundAnalyzer> m_pAnalyzer;
  std::vector<float> m_period;
  bool m_bOpenedOnce = false;
};

}  // namespace

int RunCapture(const CaptureOptions& options, const std::string& busPath, const std::atomic<bool>& stop,
               std::ostream& out, std::ostream& err) {
  return CCaptureLoop(options, busPath, stop, out, err).Run();
}

int ListCaptureSources(std::ostream& out, std::ostream& err) {
  std::vector<SourceInfo> sources;
  std::string defaultMonitor;
  const CaptureResult result = ListSources(sources, defaultMonitor);
  if (result == CaptureResult::kNoServer) {
    err << "tarn-audio: no sound server\n";
    return kExitNoServer;
  }
  if (result != CaptureResult::kOk) {
    err << "tarn-audio: the sound server did not answer\n";
    return kExitNoServer;
  }
  for (const SourceInfo& source : sources)
    out << (source.name == defaultMonitor ? "*" : "") << source.name << '\t' << source.rate << '\t'
        << source.description << '\n';
  return kExitDone;
}

void PrintFrame(std::ostream& out, const SoundFrame& frame) {
  for (int32_t level : frame.levels) out << level << ' ';
  for (unsigned b = 0; b < kSpectrumBands; ++b) out << frame.spectrum[b] << (b + 1 < kSpectrumBands ? ' ' : '\n');
  out.flush();
}

}  // namespace tarn::audio
