/*
 * Local test server for the update client: Start binds loopback on a kernel-chosen port and, for
 * TLS, makes a self-signed certificate written as a PEM file for clients to trust. An accept
 * thread starts one thread per connection, and Serve reads the request head and body, records it,
 * and picks a reply by path and the longest body fragment it contains. Replies can stall, be
 * chunked or carry generated bytes. m_mutex guards replies, recorded requests and connection
 * threads; setting the m_stop event wakes every wait so that Stop can join everything.
 */
#include "tests/update/update_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace tarn::test {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reason phrase for the status line; statuses not listed get the generic "Status".
const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

// Starts at the first CRLF, skipping the request line, and matches "name:" without regard to case,
// stripping leading spaces. For example, "Content-Length: 12" gives "12", and a missing header
// gives "".
std::string RecordedRequest::Header(const std::string& name) const {
  std::string wanted = Lower(name) + ":";
  size_t start = head.find("\r\n");
  while (start != std::string::npos && start + 2 < head.size()) {
    size_t end = head.find("\r\n", start + 2);
    std::string line = head.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
    if (Lower(line).rfind(wanted, 0) == 0) {
      std::string value = line.substr(wanted.size());
      value.erase(0, value.find_first_not_of(' '));
      return value;
    }
    // A line with no CRLF after it sets start to npos, which ends the loop.
    start = end;
  }
  return {};
}

// One accepted connection, plain or TLS.
struct CUpdateTestServer::Connection {
  int fd = -1;
  SSL* ssl = nullptr;
  const CStopEvent* stop = nullptr;

  // Waits for input or the stop; false on stop or error.
  bool WaitReadable() {
    // OpenSSL may already hold decrypted bytes that poll on the socket would not report.
    if (ssl != nullptr && SSL_pending(ssl) > 0) return true;
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop->Fd(), POLLIN, 0}};
    // Waits up to 10 s; a set stop event counts as failure even when data is waiting.
    return ::poll(fds, 2, 10000) > 0 && (fds[1].revents & POLLIN) == 0 && (fds[0].revents & POLLIN) != 0;
  }
  ssize_t Read(char* buffer, size_t size) {
    if (!WaitReadable()) return -1;
    if (ssl != nullptr) return SSL_read(ssl, buffer, static_cast<int>(size));
    return ::recv(fd, buffer, size, 0);
  }
  bool Write(const char* data, size_t size) {
    while (size > 0) {
      if (stop->IsSet()) return false;
      // SSL_write takes an int length, so each call is capped at 1 MiB; plain sends use
      // MSG_NOSIGNAL.
      ssize_t n = ssl != nullptr ? SSL_write(ssl, data, static_cast<int>(std::min<size_t>(size, 1 << 20)))
                                 : ::send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  bool Write(const std::string& text) { return Write(text.data(), text.size()); }
};

CUpdateTestServer::~CUpdateTestServer() { Stop(); }

bool CUpdateTestServer::MakeCertificate(const std::string& scratchFolder) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (key == nullptr || cert == nullptr) return false;
  X509_set_version(cert, 2);
  // The serial number is the process id.
  ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(::getpid()));
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
  }
  bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
  m_caFile = scratchFolder + "/test-ca-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".pem";
  FILE* file = std::fopen(m_caFile.c_str(), "w");
  ok = ok && file != nullptr && PEM_write_X509(file, cert) == 1;
  if (file != nullptr) std::fclose(file);
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  ok = ok && context != nullptr && SSL_CTX_use_certificate(context, cert) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1;
  m_sslContext = context;
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

bool CUpdateTestServer::Start(bool tls, const std::string& scratchFolder) {
  // Clients hang up on purpose (refused certificates, stops); OpenSSL's
  // writes to such a peer must fail, not end the process.
  ::signal(SIGPIPE, SIG_IGN);
  m_bTls = tls;
  if (tls && !MakeCertificate(scratchFolder)) return false;
  // The zeroed address leaves port 0, so the kernel picks a free port, which getsockname reads
  // back.
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listenFd, 64) != 0 || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return false;
  m_port = ntohs(address.sin_port);
  // Resetting the stop event lets a server be started again after Stop.
  m_stop.Reset();
  m_acceptThread = std::thread([this] { AcceptLoop(); });
  return true;
}

void CUpdateTestServer::Stop() {
  // The stop event is set first so that the accept loop and every connection wait return; the
  // accept thread is joined before the connection list is taken, so no new thread can be added
  // afterward.
  m_stop.Set();
  if (m_acceptThread.joinable()) m_acceptThread.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    connections.swap(m_connections);
  }
  for (std::thread& thread : connections) thread.join();
  if (m_listenFd >= 0) ::close(m_listenFd);
  m_listenFd = -1;
  if (m_sslContext != nullptr) SSL_CTX_free(static_cast<SSL_CTX*>(m_sslContext));
  m_sslContext = nullptr;
}

std::string CUpdateTestServer::Url(const std::string& path) const {
  return std::string(m_bTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

// Keyed by path and body fragment; setting the same pair again replaces the earlier reply.
void CUpdateTestServer::Set(const std::string& path, ScriptedReply reply, const std::string& bodyHolds) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_replies[{path, bodyHolds}] = std::move(reply);
}

std::vector<RecordedRequest> CUpdateTestServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

size_t CUpdateTestServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size();
}

void CUpdateTestServer::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stop.Fd(), POLLIN, 0}};
    // No timeout: the loop waits until a connection or the stop event arrives.
    if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) return;
    int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept under the mutex so that Stop can join every connection thread.
    m_connections.emplace_back([this, fd] { Serve(fd); });
  }
}

void CUpdateTestServer::Serve(int fd) {
  Connection connection{fd, nullptr, &m_stop};
  if (m_bTls) {
    connection.ssl = SSL_new(static_cast<SSL_CTX*>(m_sslContext));
    SSL_set_fd(connection.ssl, fd);
    // On a failed handshake the connection is dropped without being recorded.
    if (SSL_accept(connection.ssl) != 1) {  // the client refused the certificate
      SSL_free(connection.ssl);
      ::close(fd);
      return;
    }
  }
  std::string raw;
  char buffer[16384];
  size_t headEnd = std::string::npos;
  // Reads until the blank line that ends the head; EOF, error, timeout or stop leave the request
  // incomplete.
  while (headEnd == std::string::npos) {
    ssize_t n = connection.Read(buffer, sizeof buffer);
    if (n <= 0) break;
    raw.append(buffer, static_cast<size_t>(n));
    headEnd = raw.find("\r\n\r\n");
  }
  RecordedRequest request;
  ScriptedReply reply;
  // An incomplete request is neither recorded nor answered.
  bool complete = headEnd != std::string::npos;
  if (complete) {
    request.head = raw.substr(0, headEnd);
    size_t space1 = request.head.find(' ');
    // Expects a request line of the form "METHOD target VERSION".
    size_t space2 = request.head.find(' ', space1 + 1);
    request.method = request.head.substr(0, space1);
    request.target = request.head.substr(space1 + 1, space2 - space1 - 1);
    // Without a Content-Length header, strtoul of "" gives 0 and no further body is read.
    size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
    request.body = raw.substr(headEnd + 4);
    while (request.body.size() < length) {
      ssize_t n = connection.Read(buffer, sizeof buffer);
      if (n <= 0) break;
      request.body.append(buffer, static_cast<size_t>(n));
    }
    std::string path = request.target;
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) {
      size_t slash = path.find('/', path.find("//") + 2);
      path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    path = path.substr(0, path.find('?'));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(request);
    const ScriptedReply* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [key, candidate] : m_replies) {
      if (key.first != path || request.body.find(key.second) == std::string::npos) continue;
      // The longest fragment found in the body wins, and an empty fragment matches any body,
      // acting as the fallback. For example, with fragments "" and "app_key=A&", a body holding
      // "app_key=A&" gets the second reply.
      if (best == nullptr || key.second.size() > bestLength) best = &candidate, bestLength = key.second.size();
    }
    if (best != nullptr) reply = *best;
    else reply.status = 404, reply.body = "not found";
  }
  // A stall before the reply ends early on stop, and then no reply is sent.
  if (complete && (reply.stallBeforeReplyMs == 0 || !m_stop.Wait(reply.stallBeforeReplyMs))) {
    // generatedSize takes precedence over the body. Content-Length is the larger of size and
    // announce, so announce can claim more bytes than are sent.
    uint64_t size = reply.generatedSize > 0 ? reply.generatedSize : reply.body.size();
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    for (const std::string& line : reply.headers) head += line + "\r\n";
    if (reply.chunked) head += "Transfer-Encoding: chunked\r\n";
    else if (!reply.noLength) head += "Content-Length: " + std::to_string(std::max<uint64_t>(size, reply.announce)) + "\r\n";
    head += "Connection: close\r\n\r\n";
    bool ok = connection.Write(head);
    // Wait returns true when stopped, which abandons the rest of the reply.
    if (ok && reply.stallAfterHeadersMs > 0) ok = !m_stop.Wait(reply.stallAfterHeadersMs);
    if (ok && reply.chunked) {
      // The body is sent in pieces of up to 1000 bytes, each preceded by its hex size line; the
      // zero chunk ends the body.
      for (size_t at = 0; ok && at < reply.body.size(); at += 1000) {
        std::string piece = reply.body.substr(at, 1000);
        char size_line[32];
        std::snprintf(size_line, sizeof size_line, "%zx\r\n", piece.size());
        ok = connection.Write(size_line) && connection.Write(piece + "\r\n");
      }
      if (ok) connection.Write("0\r\n\r\n");
    } else if (ok && reply.generatedSize > 0) {
      // A whole number of pattern periods, so one block serves every offset.
      std::string block(23 * 45590, '\0');
      for (size_t i = 0; i < block.size(); ++i) block[i] = GeneratedByte(i);
      for (uint64_t at = 0; ok && at < size; at += block.size()) {
        size_t count = static_cast<size_t>(std::min<uint64_t>(block.size(), size - at));
        ok = connection.Write(block.data(), count);
      }
    } else if (ok) {
      connection.Write(reply.body);
    }
  }
  // The TLS session is shut down and freed before the socket is closed.
  if (connection.ssl != nullptr) {
    SSL_shutdown(connection.ssl);
    SSL_free(connection.ssl);
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace tarn::test
