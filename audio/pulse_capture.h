#pragma once
// Sound capture over libpulse, which PulseAudio and PipeWire's PulseAudio
// server both answer: the list of sources, and one source recorded as mono
// 32-bit float samples at that source's own rate.
#include <cstddef>
#include <string>
#include <vector>

struct pa_simple;

namespace tarn::audio {

// What the default output plays, as the server names it.
constexpr const char* kDefaultMonitorSource = "@DEFAULT_MONITOR@";
// How long a question to the server may take before it counts as absent.
constexpr int kServerTimeoutMs = 3000;

enum class CaptureResult { kOk, kNoServer, kNoSource, kFailed };

struct SourceInfo {
  std::string name;
  std::string description;
  unsigned rate = 0;
  bool monitor = false;
};

// All sources of the server, and the name of the default output's monitor.
CaptureResult ListSources(std::vector<SourceInfo>& sources, std::string& defaultMonitor);

class CPulseCapture {
 public:
  CPulseCapture() = default;
  ~CPulseCapture();
  CPulseCapture(const CPulseCapture&) = delete;
  CPulseCapture& operator=(const CPulseCapture&) = delete;

  // Opens the source; the server hands samples over in pieces of
  // fragmentSeconds, which bounds the delay before a sound is read.
  CaptureResult Open(const std::string& source, double fragmentSeconds);
  void Close();
  bool IsOpen() const { return m_pStream != nullptr; }
  unsigned SampleRate() const { return m_nRate; }
  // Blocks until count samples were read; false when the stream broke (it
  // is then closed).
  bool Read(float* samples, size_t count);
  const std::string& Error() const { return m_error; }

 private:
  pa_simple* m_pStream = nullptr;
  unsigned m_nRate = 0;
  std::string m_error;
};

}  // namespace tarn::audio
