#pragma once
// The small HTTP layer the update check uses: one form-encoded request whose
// answer lands in the caller's buffer, and one streamed download to a file.
// Both block until done and run on the update window's worker threads.
//
// Every transfer verifies the server's certificate and host name, speaks only
// http and https (redirects included, never from https down to http), tries
// the direct route first and, when that cannot reach the server, the proxy
// the environment names (https_proxy, http_proxy, all_proxy, no_proxy).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tarn {

class CStopEvent;

// Written at the start of the answer buffer when a request was never sent.
constexpr const char* kNoLinkServer = "NO_LINK_SERVER";
// The answer buffer the update check passes.
constexpr size_t kUpdateAnswerCapacity = 102400;

// Error codes of GetHttpLastError besides libcurl's own (CURLcode values).
constexpr int kHttpErrorEmptyUrl = 3;
constexpr int kHttpErrorBadMethod = 87;

struct HttpSettings {
  std::string userAgent = "WinHTTP Client/1.0";
  int resolveMs = 0;  // 0: no limit of its own (the connect limit covers it)
  int connectMs = 60000;
  int sendMs = 30000;     // longest stall while sending
  int receiveMs = 30000;  // longest stall while waiting or receiving
  // Extra certificate authorities (a PEM file); empty: the system's only.
  std::string caFile;
};

// Restores the settings above; the update check calls it before every request.
// The certificate authority file is kept (it is not a per-request setting).
void ResetHttpSettings();
HttpSettings GetHttpSettings();
void SetHttpSettings(const HttpSettings& settings);
// The code of the most recent failure.
int GetHttpLastError();

// Sends method ("GET" or "POST", any case) to url with the form body of
// bodyLength bytes. The answer body is stored in response up to capacity - 1
// bytes, the byte after it zero. Returns the bytes stored, 0 when nothing was
// received (an answer whose status is not 2xx counts as nothing), -1 on a bad
// argument. A request that never reached the server leaves "NO_LINK_SERVER"
// at the start of the buffer. stop, when given, aborts the transfer.
int HttpRequest(const std::string& method, const std::string& url, const void* body, size_t bodyLength,
                char* response, size_t capacity, const CStopEvent* stop = nullptr);

// progress(total, done, context): total 0 or below means the download failed.
using DownloadProgress = std::function<void(double total, double done, void* context)>;

// Downloads url to filePath: the bytes go to a temporary file beside it,
// renamed to filePath once complete (mode 0700, owner only). Reports progress
// as bytes arrive; a failure (no answer, status not 2xx, fewer bytes than
// announced, a file that cannot be written, stop) removes the partial file
// and ends with one progress(0, done, context). A body of unknown length is
// read to its end. Returns true when filePath holds the whole body.
bool DownloadFile(const std::string& url, const std::string& filePath, const DownloadProgress& progress,
                  void* context, const CStopEvent* stop = nullptr);

}  // namespace tarn
