#include "audio/pulse_capture.h"

#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/simple.h>

#include <chrono>
#include <algorithm>

namespace tarn::audio {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kClientName = "tarn-audio";

// One connection of the asynchronous API, driven by hand with a deadline
// so that a server that accepts and then says nothing cannot hang us.
class CPulseQuery {
 public:
  CPulseQuery() : m_deadline(Clock::now() + std::chrono::milliseconds(kServerTimeoutMs)) {
    m_pLoop = pa_mainloop_new();
    if (m_pLoop != nullptr) m_pContext = pa_context_new(pa_mainloop_get_api(m_pLoop), kClientName);
  }
  ~CPulseQuery() {
    if (m_pContext != nullptr) {
      pa_context_disconnect(m_pContext);
      pa_context_unref(m_pContext);
    }
    if (m_pLoop != nullptr) pa_mainloop_free(m_pLoop);
  }
  CPulseQuery(const CPulseQuery&) = delete;
  CPulseQuery& operator=(const CPulseQuery&) = delete;

  pa_context* Context() const { return m_pContext; }

  bool Connect() {
    if (m_pContext == nullptr || pa_context_connect(m_pContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      return false;
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(m_pContext);
      if (state == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(state) || !Iterate()) return false;
    }
  }

  // Runs the loop until the operation ends; false on time-out or a lost server.
  bool Finish(pa_operation* operation) {
    if (operation == nullptr) return false;
    bool done = true;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
      if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(m_pContext)) || !Iterate()) {
        pa_operation_cancel(operation);
        done = false;
        break;
      }
    }
    pa_operation_unref(operation);
    return done;
  }

 private:
  bool Iterate() {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(m_deadline - Clock::now()).count();
    if (left <= 0) return false;
    if (pa_mainloop_prepare(m_pLoop, static_cast<int>(left)) < 0) return false;
    if (pa_mainloop_poll(m_pLoop) < 0) return false;
    return pa_mainloop_dispatch(m_pLoop) >= 0;
  }

  Clock::time_point m_deadline;
  pa_mainloop* m_pLoop = nullptr;
  pa_context* m_pContext = nullptr;
};


void OnSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  if (eol != 0 || info == nullptr) return;
  auto* sources = static_cast<std::vector<SourceInfo>*>(userdata);
  sources->push_back({info->name ? info->name : "", info->description ? info->description : "", info->sample_spec.rate,
                      info->monitor_of_sink != PA_INVALID_INDEX});
}

void OnServer(pa_context*, const pa_server_info* info, void* userdata) {
  if (info != nullptr && info->default_sink_name != nullptr)
    *static_cast<std::string*>(userdata) = std::string(info->default_sink_name) + ".monitor";
}

}  // namespace

CaptureResult ListSources(std::vector<SourceInfo>& sources, std::string& defaultMonitor) {
  sources.clear();
  defaultMonitor.clear();
  CPulseQuery query;
  if (!query.Connect()) return CaptureResult::kNoServer;
  if (!query.Finish(pa_context_get_source_info_list(query.Context(), OnSource, &sources))) return CaptureResult::kFailed;
  if (!query.Finish(pa_context_get_server_info(query.Context(), OnServer, &defaultMonitor)))
    return CaptureResult::kFailed;
  return CaptureResult::kOk;
}

CPulseCapture::~CPulseCapture() { Close(); }

CaptureResult CPulseCapture::Open(const std::string& source, double fragmentSeconds) {
  Close();
  // The source's own rate, so the server does not resample for us.
  std::vector<SourceInfo> found;
  {
    CPulseQuery query;
    if (!query.Connect()) {
      m_error = "no sound server";
      return CaptureResult::kNoServer;
    }
    if (!query.Finish(pa_context_get_source_info_by_name(query.Context(), source.c_str(), OnSource, &found))) {
      m_error = "the sound server did not answer";
      return CaptureResult::kFailed;
    }
  }
  if (found.empty() || found.front().rate == 0) {
    m_error = "no sound source named " + source;
    return CaptureResult::kNoSource;
  }
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, found.front().rate, 1};
  pa_buffer_attr buffer;
  buffer.maxlength = static_cast<uint32_t>(-1);
  buffer.tlength = buffer.prebuf = buffer.minreq = static_cast<uint32_t>(-1);
  buffer.fragsize = static_cast<uint32_t>(std::max(64.0, fragmentSeconds * spec.rate) * sizeof(float));
  int error = 0;
  m_pStream = pa_simple_new(nullptr, kClientName, PA_STREAM_RECORD, source.c_str(), "sound-driven lighting", &spec,
                            nullptr, &buffer, &error);
  if (m_pStream == nullptr) {
    m_error = pa_strerror(error);
    return error == PA_ERR_NOENTITY ? CaptureResult::kNoSource : CaptureResult::kFailed;
  }
  m_nRate = spec.rate;
  m_error.clear();
  return CaptureResult::kOk;
}

void CPulseCapture::Close() {
  if (m_pStream != nullptr) {
    pa_simple_free(m_pStream);
    m_pStream = nullptr;
  }
}

bool CPulseCapture::Read(float* samples, size_t count) {
  if (m_pStream == nullptr) return false;
  int error = 0;
  if (pa_simple_read(m_pStream, samples, count * sizeof(float), &error) < 0) {
    m_error = pa_strerror(error);
    Close();
    return false;
  }
  return true;
}

}  // namespace tarn::audio
