/*
 * Sends form requests and downloads files over libcurl, sharing one settings record guarded by a
 * mutex and an atomic last-error code. Both entry points check that the address is absolute http
 * or https. Each builds one easy handle and tries the direct route first, then the environment's
 * proxy, but only when the direct try sent nothing and failed to reach the server. Perform drives
 * each try on a multi handle, waking for the stop event and enforcing millisecond stall limits.
 * Answer bytes pass through write callbacks that check the current status: StoreAnswer fills the
 * caller's bounded buffer, and StoreFile writes a temporary file that is renamed into place only
 * when complete.
 */
#include "update/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/debug_output.h"
#include "platform/stop_event.h"

namespace tarn {
namespace {

// Guards g_settings; each transfer works on a copy taken at its start.
std::mutex g_settingsMutex;
HttpSettings g_settings;
// Holds a CURLcode or one of the kHttpError codes; atomic so other threads can read it.
std::atomic<int> g_lastError{0};

void EnsureCurl() {
  // Static-local initialisation runs curl_global_init once, on first use; its result is not
  // checked further.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

// Only absolute http and https addresses with a host are ever fetched.
bool ParseWebUrl(const std::string& url, bool& https) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return false;
  bool ok = false;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host[0] != '\0') {
      // https is set whenever both scheme and host were read, even if the scheme then proves to be
      // neither.
      https = std::strcmp(scheme, "https") == 0;
      ok = https || std::strcmp(scheme, "http") == 0;
    }
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(parsed);
  return ok;
}

bool HasEnv(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one both count as absent.
  return value != nullptr && value[0] != '\0';
}

// Whether the environment names a proxy libcurl would use for this scheme
// (it reads http_proxy only in lower case).
bool EnvironmentHasProxy(bool https) {
  // no_proxy is not consulted here; this only asks whether some proxy could apply.
  if (https ? (HasEnv("https_proxy") || HasEnv("HTTPS_PROXY")) : HasEnv("http_proxy")) return true;
  return HasEnv("all_proxy") || HasEnv("ALL_PROXY");
}

enum class Route { kDirect, kEnvironmentProxy };

// Both routes share these options; the route only decides whether the environment's proxies are
// switched off. A connect limit of 0 or below leaves libcurl's default. NOSIGNAL keeps libcurl
// from using signals for its timeouts.
void SetCommonOptions(CURL* easy, const std::string& url, bool https, const HttpSettings& settings, Route route,
                      char* errorBuffer) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never leaves https for plain http.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 makes libcurl check the certificate's name against the host.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str());
  if (settings.connectMs > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectMs));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  // An empty proxy turns off the environment's proxies for the direct try.
  if (route == Route::kDirect) curl_easy_setopt(easy, CURLOPT_PROXY, "");
}

bool IsSuccessStatus(long code) { return code >= 200 && code <= 299; }
bool IsRedirectStatus(long code) { return code >= 300 && code <= 399; }

// Returns 0 before any status line has arrived. During redirects it gives the status of the
// response now arriving, which the write callbacks rely on.
long ResponseCode(CURL* easy) {
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// Runs one transfer on a multi handle so that the stop event wakes it at once
// and a stall is measured to the millisecond; libcurl's own low-speed limit
// counts whole seconds and its progress callback may sleep a second.
CURLcode Perform(CURL* easy, const CStopEvent* stop, const HttpSettings& settings) {
  using Clock = std::chrono::steady_clock;
  CURLM* multi = curl_multi_init();
  // No transfer is attempted when the multi handle cannot be made.
  if (multi == nullptr) return CURLE_OUT_OF_MEMORY;
  curl_multi_add_handle(multi, easy);
  CURLcode result = CURLE_OK;
  bool finished = false;
  bool connected = false;
  curl_off_t lastUp = -1, lastDown = -1;
  Clock::time_point lastMove = Clock::now();
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      finished = true;
      break;
    }
    curl_waitfd extra{};
    if (stop != nullptr) {
      extra.fd = stop->Fd();
      extra.events = CURL_WAIT_POLLIN;
    }
    // The 100 ms cap makes the stop and stall checks run at least about ten times a second, with
    // or without a stop event.
    curl_multi_poll(multi, stop != nullptr ? &extra : nullptr, stop != nullptr ? 1 : 0, 100, nullptr);
    if (stop != nullptr && stop->IsSet()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // upTotal starts at -1, meaning the upload size is unknown.
    curl_off_t connectTime = 0, up = 0, down = 0, upTotal = -1;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    if (connectTime <= 0) continue;  // the connect limit is libcurl's
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &upTotal);
    auto now = Clock::now();
    // The first connected pass and any change in either byte counter reset the stall clock. With
    // receiveMs at 30000, the transfer fails with a timeout once both counters have stayed
    // unchanged for 30 s.
    if (!connected || up != lastUp || down != lastDown) {
      connected = true;
      lastUp = up;
      lastDown = down;
      lastMove = now;
      continue;
    }
    // The send limit applies only while a known upload size is not yet fully sent; otherwise,
    // including a body-less GET, the receive limit applies. A limit of 0 disables the check.
    bool sending = upTotal > 0 && up < upTotal;
    int limit = sending ? settings.sendMs : settings.receiveMs;
    if (limit > 0 && now - lastMove >= std::chrono::milliseconds(limit)) {
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
  }
  // The transfer's own result is read only when it ran to its end; the abort and timeout paths
  // keep their codes.
  if (finished) {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
  }
  curl_multi_remove_handle(multi, easy);
  curl_multi_cleanup(multi);
  return result;
}

// Nothing of the request reached a server: the route itself failed.
bool NeverSent(CURL* easy) {
  // A request size of 0 means no request bytes went out on this try.
  long requestSize = 0;
  curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestSize);
  return requestSize == 0;
}

// Only these errors can mean the route failed; together with NeverSent they decide whether the
// proxy route is tried.
bool RouteFailed(CURLcode result) {
  return result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT ||
         result == CURLE_OPERATION_TIMEDOUT;
}

void ReportFailure(const char* what, const std::string& url, CURLcode result, const char* errorBuffer) {
  // Prefers libcurl's detailed error text and falls back to the generic message for the code.
  DebugOutputF("HTTP %s %s: %s\n", what, url.c_str(), errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result));
}

struct AnswerSink {
  CURL* easy = nullptr;
  char* buffer = nullptr;
  size_t capacity = 0;
  size_t stored = 0;
};

// Redirect and error bodies are consumed but not stored. Room leaves one byte for the terminator,
// and bytes beyond it are dropped while still reported as taken, so the transfer goes on. Capacity
// 10 with 7 stored gives room 2: of 5 incoming bytes, 2 are kept and 5 returned.
size_t StoreAnswer(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<AnswerSink*>(user);
  size_t bytes = size * count;
  // Bodies of redirects and error answers are not the answer.
  if (!IsSuccessStatus(ResponseCode(sink->easy))) return bytes;
  size_t room = sink->capacity - 1 - sink->stored;
  size_t taken = std::min(room, bytes);
  std::memcpy(sink->buffer + sink->stored, data, taken);
  sink->stored += taken;
  return bytes;
}

struct FileSink {
  CURL* easy = nullptr;
  int fd = -1;
  double done = 0;
  const DownloadProgress* progress = nullptr;
  void* context = nullptr;
};

// Returning 0 makes libcurl stop with a write error. That happens for a non-2xx body and for a
// write that fails other than by EINTR. Short writes are looped until every byte is written.
size_t StoreFile(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  size_t bytes = size * count;
  long code = ResponseCode(sink->easy);
  if (IsRedirectStatus(code)) return bytes;
  if (!IsSuccessStatus(code)) return 0;  // aborts: an error page is no installer
  size_t written = 0;
  while (written < bytes) {
    ssize_t n = ::write(sink->fd, data + written, bytes - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    written += static_cast<size_t>(n);
  }
  sink->done += static_cast<double>(bytes);
  curl_off_t total = -1;
  curl_easy_getinfo(sink->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  // The last step (done = total) is told once the file is in place.
  if (total > 0 && sink->done < static_cast<double>(total) && *sink->progress)
    (*sink->progress)(static_cast<double>(total), sink->done, sink->context);
  return bytes;
}

std::string UpperCase(std::string text) {
  // Converts byte by byte through unsigned char, so bytes above 127 are passed to toupper safely.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void ResetHttpSettings() {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  // Every setting returns to its default except the certificate file, and the last error is
  // cleared.
  std::string caFile = g_settings.caFile;
  g_settings = HttpSettings{};
  g_settings.caFile = caFile;
  g_lastError = 0;
}

HttpSettings GetHttpSettings() {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  return g_settings;
}

void SetHttpSettings(const HttpSettings& settings) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  g_settings = settings;
}

int GetHttpLastError() { return g_lastError; }

int HttpRequest(const std::string& method, const std::string& url, const void* body, size_t bodyLength,
                char* response, size_t capacity, const CStopEvent* stop) {
  // Every argument is checked before curl is set up, and a null buffer or a capacity of 0 is
  // refused before anything is written.
  if (url.empty()) {
    g_lastError = kHttpErrorEmptyUrl;
    return -1;
  }
  std::string verb = UpperCase(method);
  if ((verb != "GET" && verb != "POST") || response == nullptr || capacity == 0 ||
      (body == nullptr && bodyLength > 0)) {
    g_lastError = kHttpErrorBadMethod;
    return -1;
  }
  EnsureCurl();
  CURL* easy = curl_easy_init();
  if (easy == nullptr) {
    g_lastError = CURLE_FAILED_INIT;
    return -1;
  }
  HttpSettings settings = GetHttpSettings();
  bool https = false;
  // A non-web address does not return here: the route loop breaks at once, and the request is
  // reported as not sent, with kNoLinkServer written.
  bool webUrl = ParseWebUrl(url, https);

  curl_slist* headers = nullptr;
  // The empty Expect header stops libcurl waiting for a 100-continue answer before sending a body.
  // An explicit zero Content-Length is added when there is no body.
  headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
  headers = curl_slist_append(headers, "Accept:application/prs.Quvex.v1+json");
  headers = curl_slist_append(headers, "Expect:");
  if (bodyLength == 0) headers = curl_slist_append(headers, "Content-Length: 0");

  AnswerSink sink{easy, response, capacity, 0};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURLcode result = CURLE_UNSUPPORTED_PROTOCOL;
  bool sent = false;
  // Example: a direct try that cannot resolve the host and sent no request bytes moves on to the
  // proxy, if one is set. Any answer, even a 404, or a failure after bytes went out ends the loop.
  Route routes[] = {Route::kDirect, Route::kEnvironmentProxy};
  for (Route route : routes) {
    if (!webUrl) break;
    if (route == Route::kEnvironmentProxy && !EnvironmentHasProxy(https)) break;
    // The reset clears the earlier try's options, so every option is set again; the header list is
    // reused.
    curl_easy_reset(easy);
    SetCommonOptions(easy, url, https, settings, route, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, StoreAnswer);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    // A GET with a body sends it as post fields but forces the GET method. A POST with no body
    // sends empty post fields.
    if (bodyLength > 0) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
      if (verb == "GET") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
    } else if (verb == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    }
    // Clears the sink and the error text so that only the last try's output remains.
    sink.stored = 0;
    errorBuffer[0] = '\0';
    result = Perform(easy, stop, settings);
    sent = !NeverSent(easy);
    if (sent || !RouteFailed(result)) break;
  }

  int stored = 0;
  // Not sent: the buffer is zeroed over the marker's length plus one, or over the whole buffer if
  // smaller, and up to capacity - 1 marker bytes are copied, so it always ends in zero. A transfer
  // error wipes any partial answer. Each branch except the last returns 0.
  if (!sent) {
    if (webUrl) ReportFailure("not sent", url, result, errorBuffer);
    else DebugOutputF("HTTP not sent %s: not an http or https address\n", url.c_str());
    g_lastError = result;
    std::memset(response, 0, std::min(capacity, std::strlen(kNoLinkServer) + 1));
    std::memcpy(response, kNoLinkServer, std::min(capacity - 1, std::strlen(kNoLinkServer)));
  } else if (result != CURLE_OK) {
    ReportFailure("failed", url, result, errorBuffer);
    g_lastError = result;
    std::memset(response, 0, sink.stored + 1);
  } else if (long code = ResponseCode(easy); !IsSuccessStatus(code)) {
    DebugOutputF("HTTP %s: status %ld\n", url.c_str(), code);
    g_lastError = CURLE_HTTP_RETURNED_ERROR;
  } else {
    response[sink.stored] = '\0';
    stored = static_cast<int>(sink.stored);
  }
  // Runs for every outcome once the handle exists.
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  return stored;
}

bool DownloadFile(const std::string& url, const std::string& filePath, const DownloadProgress& progress,
                  void* context, const CStopEvent* stop) {
  // Every failure path ends through this lambda: one progress(0, done) call, then false.
  auto fail = [&](double done) {
    if (progress) progress(0, done, context);
    return false;
  };
  bool https = false;
  if (!ParseWebUrl(url, https)) {
    DebugOutputF("HTTP download refused: %s is not an http or https address\n", url.c_str());
    return fail(0);
  }
  std::string temporary = filePath + ".part-XXXXXX";
  // mkstemp fills in the XXXXXX suffix in place. Keeping the temporary file beside the target
  // keeps the rename on one filesystem. Mode 0700 makes the file executable for its owner only.
  int fd = ::mkstemp(temporary.data());
  if (fd < 0 || ::fchmod(fd, 0700) != 0) {
    DebugOutputF("HTTP download: cannot write %s: %s\n", filePath.c_str(), std::strerror(errno));
    if (fd >= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
    }
    return fail(0);
  }
  EnsureCurl();
  CURL* easy = curl_easy_init();
  HttpSettings settings = GetHttpSettings();
  FileSink sink{easy, fd, 0, &progress, context};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURLcode result = CURLE_FAILED_INIT;
  Route routes[] = {Route::kDirect, Route::kEnvironmentProxy};
  for (Route route : routes) {
    // Without a handle the loop is skipped and the result stays CURLE_FAILED_INIT.
    if (easy == nullptr) break;
    if (route == Route::kEnvironmentProxy && !EnvironmentHasProxy(https)) break;
    curl_easy_reset(easy);
    SetCommonOptions(easy, url, https, settings, route, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, StoreFile);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    errorBuffer[0] = '\0';
    result = Perform(easy, stop, settings);
    // A retry follows only a try that sent nothing, so the file and sink.done are still empty when
    // the proxy is tried.
    if (!NeverSent(easy) || !RouteFailed(result)) break;
  }
  long code = easy != nullptr ? ResponseCode(easy) : 0;
  bool closed = ::close(fd) == 0;
  // A failed close and an empty body both count as incomplete.
  bool complete = result == CURLE_OK && IsSuccessStatus(code) && sink.done > 0 && closed;
  // rename replaces any existing file at filePath.
  if (complete && ::rename(temporary.c_str(), filePath.c_str()) != 0) complete = false;
  if (!complete) {
    if (result != CURLE_OK) ReportFailure("download failed", url, result, errorBuffer);
    else DebugOutputF("HTTP download %s: status %ld, %.0f bytes\n", url.c_str(), code, sink.done);
    ::unlink(temporary.c_str());
  }
  if (easy != nullptr) curl_easy_cleanup(easy);
  if (!complete) return fail(sink.done);
  // The final step that StoreFile held back, sent only after the file is in place.
  if (progress) progress(sink.done, sink.done, context);
  return true;
}

}  // namespace tarn
