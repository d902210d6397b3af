#pragma once
// A scripted HTTP and HTTPS server on 127.0.0.1 for the update tests and the
// download benchmark. Each path answers as told (status, headers, body,
// chunked, short, stalled, endless); every request is recorded as it arrived
// on the wire. The HTTPS side uses a certificate made when it starts.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/stop_event.h"

namespace tarn::test {

struct ScriptedReply {
  int status = 200;
  std::string body;
  std::vector<std::string> headers;  // extra "Name: value" lines
  bool chunked = false;              // Transfer-Encoding: chunked
  bool noLength = false;             // no length: the body ends with the connection
  size_t announce = 0;               // a Content-Length above the body (a short body)
  int stallBeforeReplyMs = 0;        // silence after the request, before any answer
  int stallAfterHeadersMs = 0;       // silence between headers and body
  uint64_t generatedSize = 0;        // a generated body of this many bytes instead of body
};

inline ScriptedReply Reply(int status, std::string body, std::vector<std::string> headers = {}) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers = std::move(headers);
  return reply;
}

struct RecordedRequest {
  std::string method, target, head, body;
  std::string Header(const std::string& name) const;  // value, empty when absent
};

class CUpdateTestServer {
 public:
  CUpdateTestServer() = default;
  ~CUpdateTestServer();

  // Listens on 127.0.0.1 (an ephemeral port). tls: HTTPS with a fresh
  // self-signed certificate for 127.0.0.1, written to CaFile().
  bool Start(bool tls, const std::string& scratchFolder);
  void Stop();

  int Port() const { return m_port; }
  // "http://127.0.0.1:<port>" + path (https when tls).
  std::string Url(const std::string& path) const;
  const std::string& CaFile() const { return m_caFile; }

  // The reply for a path (the target without its query; a proxied request's
  // absolute target is matched by its path) and, when bodyHolds is given, a
  // request body holding that text; the longest matching bodyHolds wins.
  // Unknown paths answer 404.
  void Set(const std::string& path, ScriptedReply reply, const std::string& bodyHolds = {});
  std::vector<RecordedRequest> Requests() const;
  size_t RequestCount() const;

  // The generated body bytes, for checking what a client wrote.
  static char GeneratedByte(uint64_t offset) { return static_cast<char>('a' + offset % 23); }

 private:
  struct Connection;
  void AcceptLoop();
  void Serve(int fd);
  bool MakeCertificate(const std::string& scratchFolder);

  bool m_bTls = false;
  int m_listenFd = -1;
  int m_port = 0;
  std::string m_caFile;
  void* m_sslContext = nullptr;  // SSL_CTX
  CStopEvent m_stop;
  std::thread m_acceptThread;
  mutable std::mutex m_mutex;
  std::map<std::pair<std::string, std::string>, ScriptedReply> m_replies;  // (path, bodyHolds)
  std::vector<RecordedRequest> m_requests;
  std::vector<std::thread> m_connections;
};

}  // namespace tarn::test
