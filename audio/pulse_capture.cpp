/*
 * Records from a libpulse server without a helper thread. Each CPulseConnection owns a mainloop
 * and context that the caller pumps through Iterate, and every wait is bounded by a deadline.
 * ListSources and Open each make their own connection and ask their questions against one
 * deadline. Open builds the connection and record stream in a local Stream and moves it into
 * m_pStream only once the stream is ready, so any failure leaves the object closed. Read then
 * peeks server fragments into m_pending until a full period can be handed out.
 */
#include "audio/pulse_capture.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tarn::audio {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kClientName = "tarn-audio";

// One connection of the asynchronous API on the caller's thread, driven by
// hand so that every wait has a deadline.
class CPulseConnection {
 public:
  // If the mainloop cannot be made, the context stays null: Connect then fails and Good reports
  // false.
  CPulseConnection() {
    m_pLoop = pa_mainloop_new();
    if (m_pLoop != nullptr) m_pContext = pa_context_new(pa_mainloop_get_api(m_pLoop), kClientName);
  }
  ~CPulseConnection() {
    if (m_pContext != nullptr) {
      pa_context_disconnect(m_pContext);
      pa_context_unref(m_pContext);
    }
    if (m_pLoop != nullptr) pa_mainloop_free(m_pLoop);
  }
  CPulseConnection(const CPulseConnection&) = delete;
  CPulseConnection& operator=(const CPulseConnection&) = delete;

  pa_context* Context() const { return m_pContext; }
  bool Good() const { return m_pContext != nullptr && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_pContext)); }

  bool Connect(Clock::time_point deadline) {
    // PA_CONTEXT_NOAUTOSPAWN keeps libpulse from starting a server, so a machine without one
    // reports a failed connection.
    if (m_pContext == nullptr || pa_context_connect(m_pContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      return false;
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(m_pContext);
      if (state == PA_CONTEXT_READY) return true;
      // A failed or terminated state ends the wait at once instead of running on to the deadline.
      if (!PA_CONTEXT_IS_GOOD(state) || !Iterate(deadline)) return false;
    }
  }

  // Runs the loop until the operation ends; false on time-out or a lost server.
  bool Finish(pa_operation* operation, Clock::time_point deadline) {
    if (operation == nullptr) return false;
    bool done = true;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
      if (!Good() || !Iterate(deadline)) {
        // Cancelling keeps the callback from running later with userdata that points at a caller's
        // local vector or string that is already gone.
        pa_operation_cancel(operation);
        done = false;
        break;
      }
    }
    pa_operation_unref(operation);
    return done;
  }

  // Waits for events until the deadline and dispatches them; false when
  // the deadline passed first or the loop failed.
  bool Iterate(Clock::time_point deadline) {
    // pa_mainloop_prepare takes microseconds: with 2.5 s left it gets 2500000, so a poll never
    // sleeps past the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    if (pa_mainloop_prepare(m_pLoop, static_cast<int>(left)) < 0) return false;
    if (pa_mainloop_poll(m_pLoop) < 0) return false;
    return pa_mainloop_dispatch(m_pLoop) >= 0;
  }

 private:
  pa_mainloop* m_pLoop = nullptr;
  pa_context* m_pContext = nullptr;
};

Clock::time_point After(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

void OnSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  // libpulse calls once per source, then once more with eol set to end the list (negative on
  // error), and that last call carries no entry.
  if (eol != 0 || info == nullptr) return;
  auto* sources = static_cast<std::vector<SourceInfo>*>(userdata);
  sources->push_back({info->name ? info->name : "", info->description ? info->description : "", info->sample_spec.rate,
                      info->monitor_of_sink != PA_INVALID_INDEX});
}

void OnServer(pa_context*, const pa_server_info* info, void* userdata) {
  // Derives the monitor's name from the default sink's name: a sink "out" gives "out.monitor".
  if (info != nullptr && info->default_sink_name != nullptr)
    *static_cast<std::string*>(userdata) = std::string(info->default_sink_name) + ".monitor";
}

}  // namespace

struct CPulseCapture::Stream {
  CPulseConnection connection;
  pa_stream* stream = nullptr;
  // The destructor body runs before the connection member is destroyed, so the stream is
  // disconnected before its context goes.
  ~Stream() {
    if (stream != nullptr) {
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
  }
};

CaptureResult ListSources(std::vector<SourceInfo>& sources, std::string& defaultMonitor) {
  sources.clear();
  defaultMonitor.clear();
  // One deadline covers connecting and both queries, so the whole listing takes at most
  // kServerTimeoutMs.
  const auto deadline = After(kServerTimeoutMs);
  CPulseConnection connection;
  if (!connection.Connect(deadline)) return CaptureResult::kNoServer;
  if (!connection.Finish(pa_context_get_source_info_list(connection.Context(), OnSource, &sources), deadline) ||
      !connection.Finish(pa_context_get_server_info(connection.Context(), OnServer, &defaultMonitor), deadline))
    return CaptureResult::kFailed;
  return CaptureResult::kOk;
}

CPulseCapture::CPulseCapture() = default;

CPulseCapture::~CPulseCapture() { Close(); }

bool CPulseCapture::IsOpen() const { return m_pStream != nullptr; }

CaptureResult CPulseCapture::Open(const std::string& source, double fragmentSeconds) {
  // Closing first means a failed open never leaves the previous stream in use.
  Close();
  const auto deadline = After(kServerTimeoutMs);
  auto opened = std::make_unique<Stream>();
  if (!opened->connection.Connect(deadline)) {
    m_error = "no sound server";
    return CaptureResult::kNoServer;
  }
  // The source's own rate, so the server does not resample for us.
  std::vector<SourceInfo> found;
  pa_context* context = opened->connection.Context();
  if (!opened->connection.Finish(pa_context_get_source_info_by_name(context, source.c_str(), OnSource, &found),
                                 deadline)) {
    m_error = "the sound server did not answer";
    return CaptureResult::kFailed;
  }
  // A source that reports rate 0 is treated as missing as well.
  if (found.empty() || found.front().rate == 0) {
    m_error = "no sound source named " + source;
    return CaptureResult::kNoSource;
  }
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, found.front().rate, 1};
  opened->stream = pa_stream_new(context, "sound-driven lighting", &spec, nullptr);
  pa_buffer_attr buffer;
  // The value -1 leaves each limit to the server. Only fragsize is set: at 48000 Hz and 60 frames
  // a second, 1/120 s gives 400 samples, or 1600 bytes, with at least 64 samples.
  buffer.maxlength = static_cast<uint32_t>(-1);
  buffer.tlength = buffer.prebuf = buffer.minreq = static_cast<uint32_t>(-1);
  buffer.fragsize = static_cast<uint32_t>(std::max(64.0, fragmentSeconds * spec.rate) * sizeof(float));
  if (opened->stream == nullptr ||
      pa_stream_connect_record(opened->stream, source.c_str(), &buffer, PA_STREAM_ADJUST_LATENCY) < 0) {
    m_error = pa_strerror(pa_context_errno(context));
    return CaptureResult::kFailed;
  }
  for (;;) {
    const pa_stream_state_t state = pa_stream_get_state(opened->stream);
    if (state == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(state) || !opened->connection.Iterate(deadline)) {
      const int error = pa_context_errno(context);
      m_error = pa_strerror(error);
      // PA_ERR_NOENTITY means the server knows no such source; every other failure is reported as
      // kFailed.
      return error == PA_ERR_NOENTITY ? CaptureResult::kNoSource : CaptureResult::kFailed;
    }
  }
  m_pStream = std::move(opened);
  m_pending.clear();
  m_nRate = spec.rate;
  m_error.clear();
  return CaptureResult::kOk;
}

void CPulseCapture::Close() {
  m_pStream.reset();
  m_pending.clear();
}

ReadResult CPulseCapture::Read(float* samples, size_t count, int timeoutMs) {
  if (m_pStream == nullptr) return ReadResult::kBroken;
  const auto deadline = After(timeoutMs);
  pa_stream* stream = m_pStream->stream;
  // m_pending may already hold samples kept from an earlier kWaiting call, so only the shortfall
  // is read now.
  while (m_pending.size() < count) {
    const void* data = nullptr;
    size_t bytes = 0;
    if (pa_stream_peek(stream, &data, &bytes) < 0) {
      m_error = pa_strerror(pa_context_errno(m_pStream->connection.Context()));
      Close();
      return ReadResult::kBroken;
    }
    if (bytes == 0) {
      // No data can mean either a lost server or just a quiet source, so the connection and stream
      // state decide between kBroken and waiting longer.
      if (!m_pStream->connection.Good() || pa_stream_get_state(stream) != PA_STREAM_READY) {
        m_error = "the sound server went away";
        Close();
        return ReadResult::kBroken;
      }
      if (!m_pStream->connection.Iterate(deadline)) return ReadResult::kWaiting;
      continue;
    }
    const size_t values = bytes / sizeof(float);
    const size_t at = m_pending.size();
    // When peek reports bytes without data, the gap is filled with zeros that are already in
    // place, so the sample count stays right.
    m_pending.resize(at + values, 0.0f);  // a hole in the stream reads as silence
    if (data != nullptr) std::memcpy(m_pending.data() + at, data, values * sizeof(float));
    // Each peeked fragment must be dropped before the next peek returns new data.
    pa_stream_drop(stream);
  }
  // Hands out the oldest count samples and keeps the rest: with 400-sample fragments, a period of
  // 800 takes exactly two fragments.
  std::copy(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(count), samples);
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(count));
  return ReadResult::kOk;
}

}  // namespace tarn::audio
