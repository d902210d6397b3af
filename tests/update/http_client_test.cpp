/*
 * Tests the update HTTP client against a local scripted server, over plain HTTP and over TLS. Each
 * test scripts replies per path with Set, calls HttpRequest or DownloadFile, then checks the
 * result, the answer buffer and the requests the server recorded. HttpRequest results seen here: a
 * byte count on success; 0 with kNoLinkServer in the buffer when no server was reached; 0 with an
 * empty buffer when a server answered but not with success; and -1 with GetHttpLastError set for
 * bad arguments. HTTP settings are process-wide, so SetUp resets them and a test changes them
 * before its calls.
 */
#include "update/http_client.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/stop_event.h"
#include "tests/update/update_test_server.h"

namespace tarn {
namespace {

using test::CUpdateTestServer;
using test::Reply;
using test::ScriptedReply;

// Scratch folder for the TLS server, downloads and temporary files; it is created on demand and
// shared by every test.
std::string Scratch() {
  std::string folder = std::string(std::getenv("TARN_TEST_HOME")) + "/http/";
  EnsureFolder(folder);
  return folder;
}

// A port on 127.0.0.1 that nobody listens on.
int ClosedPort() {
  // The zeroed address has port 0, so bind takes a free ephemeral port; it is read back and the
  // socket is closed, leaving a port that refuses connections.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Read in binary so downloaded bytes, zeros included, compare exactly.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class HttpClientTest : public testing::Test {
 protected:
  // Settings are reset because a test that changes receiveMs or caFile would otherwise affect
  // later tests. caFile is cleared so that HTTPS to the test server fails verification until UseCa
  // is called.
  void SetUp() override {
    ResetHttpSettings();
    HttpSettings settings = GetHttpSettings();
    settings.caFile.clear();
    SetHttpSettings(settings);
    ASSERT_TRUE(m_server.Start(false, Scratch()));
  }
  // Trusts only the CA file of the given test server.
  void UseCa(const std::string& caFile) {
    HttpSettings settings = GetHttpSettings();
    settings.caFile = caFile;
    SetHttpSettings(settings);
  }
  // The buffer is zeroed to kUpdateAnswerCapacity bytes. The length passed is size()+1, so the
  // terminating zero goes on the wire too.
  int Post(const std::string& url, std::vector<char>& answer, const std::string& body = "app_key=NULL") {
    answer.assign(kUpdateAnswerCapacity, 0);
    return HttpRequest("POST", url, body.c_str(), body.size() + 1, answer.data(), answer.size());
  }
  CUpdateTestServer m_server;
};

// Methods are accepted in any letter case and sent upper case; "{}" gives a result of 2. Rejected
// calls must send nothing, which is why the server records exactly 2 requests.
TEST_F(HttpClientTest, ArgumentsAreCheckedBeforeAnythingIsSent) {
  m_server.Set("/updates", Reply(200, "{}"));
  struct Case {
    const char* method;
    std::string url;
    int result;
    int lastError;
  } cases[] = {
      {"post", m_server.Url("/updates"), 2, 0},
      {"GeT", m_server.Url("/updates"), 2, 0},
      {"PUT", m_server.Url("/updates"), -1, kHttpErrorBadMethod},
      {"POST", "", -1, kHttpErrorEmptyUrl},
  };
  for (const Case& c : cases) {
    // Settings are reset before each case, so cases do not affect one another.
    ResetHttpSettings();
    char answer[64] = {};
    EXPECT_EQ(HttpRequest(c.method, c.url, "a=1", 4, answer, sizeof answer), c.result) << c.method << " " << c.url;
    if (c.result < 0) {
      EXPECT_EQ(GetHttpLastError(), c.lastError) << c.method;
    }
  }
  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[1].method, "GET");
}

// The result 12 is the length of {"name":"x"}. Content-Length and the body include the trailing
// zero that Post sends.
TEST_F(HttpClientTest, RequestBytesOnTheWire) {
  m_server.Set("/updates", Reply(200, R"({"name":"x"})"));
  std::vector<char> answer;
  std::string body = "app_key=QUVEX_1_ZT3K1_Tarn_1&version=103";
  EXPECT_EQ(Post(m_server.Url("/updates"), answer, body), 12);
  EXPECT_STREQ(answer.data(), R"({"name":"x"})");
  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/updates");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.Header("Accept"), "application/prs.Quvex.v1+json");
  EXPECT_EQ(request.Header("User-Agent"), "WinHTTP Client/1.0");
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(body.size() + 1));
  EXPECT_EQ(request.body, body + std::string(1, '\0'));
}

// The 150000-byte answer is longer than the buffer, so kUpdateAnswerCapacity-1 bytes are copied
// and the last byte stays zero. For example, a capacity of N gives a result of N-1.
TEST_F(HttpClientTest, LongAnswerFillsTheBufferAndEndsWithZero) {
  std::string big(150000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('A' + i % 26);
  m_server.Set("/updates", Reply(200, big));
  std::vector<char> answer;
  ASSERT_EQ(Post(m_server.Url("/updates"), answer), static_cast<int>(kUpdateAnswerCapacity - 1));
  EXPECT_EQ(answer.back(), '\0');
  EXPECT_EQ(std::memcmp(answer.data(), big.data(), kUpdateAnswerCapacity - 1), 0);
}

// An unreachable port and a non-HTTP scheme are treated alike: the result is 0 and the marker is
// written.
TEST_F(HttpClientTest, UnreachableServerLeavesTheMarker) {
  std::vector<char> answer;
  EXPECT_EQ(Post("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/updates", answer), 0);
  EXPECT_STREQ(answer.data(), kNoLinkServer);
  // Only http and https are ever fetched.
  EXPECT_EQ(Post("file:///etc/hostname", answer), 0);
  EXPECT_STREQ(answer.data(), kNoLinkServer);
}

// 404, 500 and 301 without a Location header all give 0. The buffer stays empty rather than
// holding the marker, which tells "reached" apart from "no link".
TEST_F(HttpClientTest, AnswerThatIsNotSuccessIsNoAnswer) {
  for (int status : {404, 500, 301}) {
    m_server.Set("/updates", Reply(status, R"({"name":"error page"})"));
    std::vector<char> answer;
    EXPECT_EQ(Post(m_server.Url("/updates"), answer), 0) << status;
    EXPECT_EQ(answer[0], '\0') << status;  // reached: no marker
  }
}

// The relative Location is followed on the same server; 5 is the length of "moved". A redirect to
// a file URL is refused, and the check for no newline shows that no file content was copied.
TEST_F(HttpClientTest, RedirectsAreFollowedWithinHttp) {
  m_server.Set("/updates", Reply(302, "", {"Location: /v2/updates"}));
  m_server.Set("/v2/updates", Reply(200, "moved"));
  std::vector<char> answer;
  EXPECT_EQ(Post(m_server.Url("/updates"), answer), 5);
  EXPECT_STREQ(answer.data(), "moved");
  // A redirect to a file is refused; nothing of the file is read.
  m_server.Set("/updates", Reply(302, "", {"Location: file:///etc/hostname"}));
  EXPECT_EQ(Post(m_server.Url("/updates"), answer), 0);
  EXPECT_EQ(std::string(answer.data()).find('\n'), std::string::npos);
}

// The direct connection to the closed port fails, and the retry goes through http_proxy. The
// variable is unset at once so that later tests connect directly. 9 is the length of "via proxy".
TEST_F(HttpClientTest, FailedDirectRouteIsRetriedThroughTheEnvironmentProxy) {
  m_server.Set("/updates", Reply(200, "via proxy"));
  std::string target = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/updates";
  ::setenv("http_proxy", m_server.Url("").c_str(), 1);
  std::vector<char> answer;
  int result = Post(target, answer);
  ::unsetenv("http_proxy");
  EXPECT_EQ(result, 9);
  EXPECT_STREQ(answer.data(), "via proxy");
  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, target);  // the proxy sees the absolute address
  EXPECT_EQ(requests[0].method, "POST");
}

// The server stalls 20 s before replying; a receive limit of 300 ms must end the call well under
// the 10 s bound. The empty buffer, not the marker, shows that the connection was made.
TEST_F(HttpClientTest, StalledServerEndsAtTheReceiveLimit) {
  ScriptedReply stalled = Reply(200, "late");
  stalled.stallBeforeReplyMs = 20000;
  m_server.Set("/updates", stalled);
  HttpSettings settings = GetHttpSettings();
  settings.receiveMs = 300;
  SetHttpSettings(settings);
  std::vector<char> answer;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Post(m_server.Url("/updates"), answer), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(answer[0], '\0');  // it was sent
}

// Verification failures count as "no link": no CA, or the wrong host name. A redirect from HTTPS
// to plain HTTP is refused, so the plain server sees no request.
TEST_F(HttpClientTest, CertificatesAreAlwaysVerified) {
  CUpdateTestServer secure;
  ASSERT_TRUE(secure.Start(true, Scratch()));
  secure.Set("/updates", Reply(200, "secure"));
  std::vector<char> answer;
  EXPECT_EQ(Post(secure.Url("/updates"), answer), 0);
  EXPECT_STREQ(answer.data(), kNoLinkServer);
  UseCa(secure.CaFile());
  EXPECT_EQ(Post(secure.Url("/updates"), answer), 6);
  EXPECT_STREQ(answer.data(), "secure");
  // The certificate names 127.0.0.1, not localhost.
  std::string otherName = "https://localhost:" + std::to_string(secure.Port()) + "/updates";
  EXPECT_EQ(Post(otherName, answer), 0);
  EXPECT_STREQ(answer.data(), kNoLinkServer);
  // Never from https down to plain http.
  m_server.Set("/plain", Reply(200, "plain"));
  secure.Set("/updates", Reply(302, "", {"Location: " + m_server.Url("/plain")}));
  EXPECT_EQ(Post(secure.Url("/updates"), answer), 0);
  EXPECT_EQ(m_server.RequestCount(), 0u);
}

// Records each progress call as (total, done). A call with a total at or below zero counts as one
// failure report.
struct ProgressLog {
  std::vector<std::pair<double, double>> calls;
  DownloadProgress Callback() {
    return [this](double total, double done, void*) { calls.emplace_back(total, done); };
  }
  int Failures() const {
    int count = 0;
    for (auto& call : calls) count += call.first <= 0 ? 1 : 0;
    return count;
  }
};

// The same 300000 bytes are served with Content-Length, chunked, and with no length (ended by
// close). Byte i*7 puts zeros into the data. Each download must end at (300000, 300000) with done
// never decreasing, report no failure, and create the file with mode 0700.
TEST_F(HttpClientTest, DownloadReportsProgressToTheEnd) {
  std::string body(300000, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
  m_server.Set("/file", Reply(200, body));
  ScriptedReply chunked = Reply(200, body);
  chunked.chunked = true;
  m_server.Set("/chunked", chunked);
  ScriptedReply endless = Reply(200, body);
  endless.noLength = true;
  m_server.Set("/nolength", endless);
  for (const char* path : {"/file", "/chunked", "/nolength"}) {
    std::string target = Scratch() + "AP.exe";
    ProgressLog log;
    ASSERT_TRUE(DownloadFile(m_server.Url(path), target, log.Callback(), nullptr)) << path;
    EXPECT_EQ(ReadFile(target), body) << path;
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.back(), std::make_pair(300000.0, 300000.0)) << path;
    EXPECT_EQ(log.Failures(), 0) << path;
    for (size_t i = 1; i < log.calls.size(); ++i) EXPECT_GE(log.calls[i].second, log.calls[i - 1].second);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << path;
    ::unlink(target.c_str());
  }
}

// Cases: a body shorter than its announced 9000 bytes, 404, an empty body, an ftp scheme, a
// relative URL and a missing folder. Each must report exactly one failure and leave no target
// file. grep exits non-zero when no name in the folder contains "part".
TEST_F(HttpClientTest, FailedDownloadsLeaveNoFile) {
  ScriptedReply shortBody = Reply(200, std::string(5000, 'x'));
  shortBody.announce = 9000;
  m_server.Set("/short", shortBody);
  m_server.Set("/error", Reply(404, "not here"));
  m_server.Set("/empty", Reply(200, ""));
  struct Case {
    std::string url, target;
  } cases[] = {
      {m_server.Url("/short"), Scratch() + "short.exe"},
      {m_server.Url("/error"), Scratch() + "error.exe"},
      {m_server.Url("/empty"), Scratch() + "empty.exe"},
      {"ftp://127.0.0.1/file", Scratch() + "ftp.exe"},
      {"/relative/path", Scratch() + "relative.exe"},
      {m_server.Url("/short"), Scratch() + "no-such-folder/short.exe"},
  };
  for (const Case& c : cases) {
    ProgressLog log;
    EXPECT_FALSE(DownloadFile(c.url, c.target, log.Callback(), nullptr)) << c.url;
    EXPECT_EQ(log.Failures(), 1) << c.url;
    EXPECT_FALSE(FileExists(c.target)) << c.url;
  }
  // No temporary file is left behind either.
  EXPECT_NE(std::system(("ls " + Scratch() + " | grep -q part").c_str()), 0);
}

// Headers arrive, then the body stalls for 30 s. The stop event is set after 300 ms, and the
// download must end within 5 s of it with one failure report and no file.
TEST_F(HttpClientTest, StopAbortsAStalledDownloadPromptly) {
  ScriptedReply stalled = Reply(200, std::string(1000, 'x'));
  stalled.stallAfterHeadersMs = 30000;
  m_server.Set("/stalled", stalled);
  CStopEvent stop;
  std::chrono::steady_clock::time_point stopped;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stopped = std::chrono::steady_clock::now();
    stop.Set();
  });
  ProgressLog log;
  EXPECT_FALSE(DownloadFile(m_server.Url("/stalled"), Scratch() + "stalled.exe", log.Callback(), nullptr, &stop));
  auto ended = std::chrono::steady_clock::now();
  stopper.join();
  EXPECT_LT(ended - stopped, std::chrono::seconds(5));
  EXPECT_EQ(log.Failures(), 1);
  EXPECT_FALSE(FileExists(Scratch() + "stalled.exe"));
}

// The HTTPS download fails until the CA is trusted. The plain server's count of zero shows that no
// fallback to HTTP happened.
TEST_F(HttpClientTest, HttpsDownloadStaysVerifiedHttps) {
  CUpdateTestServer secure;
  ASSERT_TRUE(secure.Start(true, Scratch()));
  secure.Set("/file", Reply(200, "installer"));
  ProgressLog log;
  EXPECT_FALSE(DownloadFile(secure.Url("/file"), Scratch() + "s.exe", log.Callback(), nullptr));
  UseCa(secure.CaFile());
  EXPECT_TRUE(DownloadFile(secure.Url("/file"), Scratch() + "s.exe", log.Callback(), nullptr));
  EXPECT_EQ(ReadFile(Scratch() + "s.exe"), "installer");
  EXPECT_EQ(m_server.RequestCount(), 0u);
}

}  // namespace
}  // namespace tarn
