#pragma once
// Sound capture over libpulse, which PulseAudio and PipeWire's PulseAudio
// server both answer: the list of sources, and one source recorded as mono
// 32-bit float samples at that source's own rate. Everything runs on the
// caller's thread (no helper thread to wake per fragment), with time limits
// so that a silent or stuck server never blocks the caller for long.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tarn::audio {

// What the default output plays, as the server names it.
constexpr const char* kDefaultMonitorSource = "@DEFAULT_MONITOR@";
// How long a question to the server may take before it counts as absent.
constexpr int kServerTimeoutMs = 3000;

enum class CaptureResult { kOk, kNoServer, kNoSource, kFailed };
enum class ReadResult { kOk, kWaiting, kBroken };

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
  CPulseCapture();
  ~CPulseCapture();
  CPulseCapture(const CPulseCapture&) = delete;
  CPulseCapture& operator=(const CPulseCapture&) = delete;

  // Opens the source; the server hands samples over in pieces of
  // fragmentSeconds, which bounds the delay before a sound is read.
  CaptureResult Open(const std::string& source, double fragmentSeconds);
  void Close();
  bool IsOpen() const;
  unsigned SampleRate() const { return m_nRate; }
  // Fills `count` samples, waiting up to timeoutMs for them. kWaiting keeps
  // what came so far for the next call (a suspended source sends nothing);
  // kBroken closes the stream.
  ReadResult Read(float* samples, size_t count, int timeoutMs);
  const std::string& Error() const { return m_error; }

 private:
  struct Stream;
  std::unique_ptr<Stream> m_pStream;
  std::vector<float> m_pending;  // read but not yet handed out
  unsigned m_nRate = 0;
  std::string m_error;
};

}  // namespace tarn::audio
