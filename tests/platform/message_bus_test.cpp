/*
 * Tests the Unix-socket message bus: the frame encoder and decoder, a round trip with a forked
 * process, broadcast, and resilience against peers that misbehave. The BusSoak fixture starts a
 * server whose handler answers "ping" with "pong" to the sender and answers "ask" with a 1024-byte
 * block sent to the peer named "WorkTool". Raw sockets from RawConnect and SendAll then play peers
 * that stall, flood, send garbage or hold half a frame, while a fresh client checks that it is
 * still answered. The server handles peers on its own thread, so the tests poll PeerCount in 10 ms
 * steps and wait for handler output through a condition variable.
 */
#include "platform/message_bus.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/debug_output.h"
#include "platform/paths.h"

namespace tarn {
namespace {

// Collects what the server's handler delivers from the bus thread; every access goes through
// mutex, and the handler notifies changed after each append.
struct Inbox {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<int, BusMessage>> messages;

  // Blocks up to 5 seconds until at least count messages have arrived and returns false on
  // timeout, so a lost message fails the test instead of hanging it.
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return messages.size() >= count; });
  }
};

TEST(BusFrame, EncodesLittleEndianFields) {
  BusMessage message{"Tarn", 0, 1, {0xAB}};
  std::vector<uint8_t> frame = EncodeBusFrame(message);
  // The first four bytes give the length of everything after them: 27 of the 31 bytes, which is
  // why the decoder below is handed the frame from offset 4.
  std::vector<uint8_t> expected = {27, 0, 0, 0,  4, 0, 'T', 'a', 'r', 'n', 0, 0, 0, 0, 0, 0, 0, 0,
                                   1,  0, 0, 0,  0, 0, 0,   0,   1,   0,   0, 0, 0xAB};
  EXPECT_EQ(frame, expected);
  auto decoded = DecodeBusFrame(frame.data() + 4, frame.size() - 4);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->name, "Tarn");
  EXPECT_EQ(decoded->lParam, 1);
  EXPECT_EQ(decoded->data, std::vector<uint8_t>{0xAB});
  // A data length that disagrees with the frame is refused.
  frame.back() = 0;
  frame.push_back(0);
  // The size is now 32, and 32 - 4 - 2 = 26 bytes ends just before the single data byte the frame
  // still announces, so the declared data length overruns the input.
  EXPECT_FALSE(DecodeBusFrame(frame.data() + 4, frame.size() - 4 - 2));
}

// The child names itself "WorkTool" so the parent can answer it by name; each failing step exits
// with its own code (2 to 5), and only 0 means the 1024-byte answer arrived.
TEST(MessageBus, RoundTripWithAnotherProcess) {
  std::string path = RuntimeFolder() + "bus-test.sock";
  Inbox inbox;
  CMessageBusServer server;
  ASSERT_TRUE(server.Start(path, [&](int peer, const BusMessage& message) {
    std::lock_guard<std::mutex> lock(inbox.mutex);
    inbox.messages.emplace_back(peer, message);
    inbox.changed.notify_all();
  }));

  pid_t child = ::fork();
  if (child == 0) {
    CMessageBusClient client;
    // _exit ends the forked child without running exit handlers or destructors it copied from the
    // test process.
    if (!client.Connect(path, "WorkTool")) ::_exit(2);
    BusMessage hello{"{4695579F-999A-41d4-9FAF-EFFCE93EBF18}", 7, -3, {1, 2, 3}};
    if (!client.Send(hello)) ::_exit(3);
    BusMessage reply;
    if (!client.Receive(reply, 5000)) ::_exit(4);
    ::_exit(reply.name == "answer" && reply.data.size() == 1024 ? 0 : 5);
  }

  ASSERT_TRUE(inbox.WaitFor(1));
  auto [peer, message] = inbox.messages[0];
  EXPECT_EQ(message.name, "{4695579F-999A-41d4-9FAF-EFFCE93EBF18}");
  EXPECT_EQ(message.wParam, 7);
  EXPECT_EQ(message.lParam, -3);
  EXPECT_EQ(message.data, (std::vector<uint8_t>{1, 2, 3}));
  BusMessage answer{"answer", 0, 0, std::vector<uint8_t>(1024, 0x5A)};
  EXPECT_TRUE(server.SendToNamed("WorkTool", answer));
  // SendToNamed reports false when no connected peer registered that name.
  EXPECT_FALSE(server.SendToNamed("Nobody", answer));

  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  server.Stop();
  // Stop must remove the socket file, or the next Start on this path would find it in the way.
  EXPECT_NE(::access(path.c_str(), F_OK), 0) << "socket file left behind";
}

// Two clients, one without a name, plus a raw socket; once the raw one sends an impossible length
// it alone must be dropped, and Broadcast reports how many peers it reached (2).
TEST(MessageBus, BroadcastReachesEveryPeerAndGarbageDropsOnlyTheSender) {
  std::string path = RuntimeFolder() + "bus-broadcast.sock";
  CMessageBusServer server;
  ASSERT_TRUE(server.Start(path, [](int, const BusMessage&) {}));
  CMessageBusClient a, b;
  ASSERT_TRUE(a.Connect(path, "a"));
  ASSERT_TRUE(b.Connect(path));
  int bad = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::connect(bad, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Accepting happens on the bus thread, so this waits up to 100 × 10 ms for all three peers to be
  // registered.
  for (int i = 0; i < 100 && server.PeerCount() != 3; ++i) ::usleep(10000);
  BusMessage garbage{std::string(3, '\xff'), 0, 0, {}};
  std::vector<uint8_t> frame = EncodeBusFrame(garbage);
  frame[0] = 0xFF;  // announces a frame far over the limit
  frame[3] = 0x7F;
  ASSERT_EQ(::send(bad, frame.data(), frame.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(frame.size()));
  for (int i = 0; i < 100 && server.PeerCount() != 2; ++i) ::usleep(10000);
  EXPECT_EQ(server.PeerCount(), 2);
  EXPECT_EQ(server.Broadcast(BusMessage{"{4695579F-999A-41d4-9FAF-EFFCE93EBF16}", 1, 0, {}}), 2);
  BusMessage got;
  ASSERT_TRUE(a.Receive(got, 2000));
  EXPECT_EQ(got.wParam, 1);
  ASSERT_TRUE(b.Receive(got, 2000));
  ::close(bad);
}

// Connects without the client's hello, so the server sees an unnamed peer; returns -1 when the
// connect fails.
int RawConnect(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Loops over partial sends; MSG_NOSIGNAL turns a closed peer into an error return instead of
// SIGPIPE, and false is returned on error or a zero-byte send.
bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    at += static_cast<size_t>(sent);
  }
  return true;
}

// True once the server has closed its end (buffered replies are skipped).
bool ClosedByServer(int fd, int timeoutMs) {
  // Polls in 50 ms slices and throws away whatever data arrives, since a stalled peer may still
  // have replies queued before the close; a recv of 0 is end of file.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  uint8_t buffer[65536];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 50) <= 0) continue;
    ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno == ECONNRESET)) return true;
  }
  return false;
}

// A server that answers "ping" with "pong" and a "WorkTool" request with a
// 1024-byte block, as the window does.
class BusSoak : public testing::Test {
 protected:
  void SetUp() override {
    path = RuntimeFolder() + "bus-soak.sock";
    ASSERT_TRUE(server.Start(path, [this](int peer, const BusMessage& message) {
      if (message.name == "ping") server.SendTo(peer, BusMessage{"pong", message.wParam, 0, {}});
      // The block goes to whichever peer registered as "WorkTool", not to the asker, so a peer
      // that takes that name and never reads piles up replies.
      if (message.name == "ask") server.SendToNamed("WorkTool", BusMessage{"block", 0, 5, std::vector<uint8_t>(1024)});
    }));
  }

  // A well-behaved peer connects and asks...
  ::testing::AssertionResult Ask(CMessageBusClient& good) {
    // Each call uses the caller's client, named "good"; wParam 42 lets AnswerCame tell the reply
    // to this ping from any other.
    if (!good.Connect(path, "good")) return ::testing::AssertionFailure() << "cannot connect";
    if (!good.Send(BusMessage{"ping", 42, 0, {}})) return ::testing::AssertionFailure() << "cannot send";
    return ::testing::AssertionSuccess();
  }
  // ...and is answered.
  static ::testing::AssertionResult AnswerCame(CMessageBusClient& good, std::chrono::steady_clock::time_point asked) {
    BusMessage reply;
    // Generous for a loaded machine; a stalled bus takes seconds to minutes.
    if (!good.Receive(reply, 1500) || reply.name != "pong" || reply.wParam != 42)
      return ::testing::AssertionFailure() << "no answer";
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    return ::testing::AssertionSuccess() << "answered in " << ms.count() << " ms";
  }
  ::testing::AssertionResult Answered() {
    CMessageBusClient good;
    auto start = std::chrono::steady_clock::now();
    ::testing::AssertionResult asked = Ask(good);
    // A fresh client per call, so an answer proves the bus still accepts and serves new peers; a
    // failed Ask is returned as is.
    return asked ? AnswerCame(good, start) : asked;
  }

  std::string path;
  CMessageBusServer server;
};

// Each row starts its misbehaviour, then a new good client must be answered; rows marked dropped
// must see their first connection closed within three partial-frame timeouts, and the idle row
// must leave the bus at or under kMaxBusPeers.
TEST_F(BusSoak, MisbehavingPeersNeitherStallNorStarveTheBus) {
  struct Misbehaviour {
    const char* what;
    std::function<std::vector<int>(const std::string&)> start;  // its connections
    bool dropped;  // the bus disconnects it
  } table[] = {
      {"stops reading and asks 3000 times", [](const std::string& path) {
         int fd = RawConnect(path);
         // A hello frame carries the name in its data, so the bus knows this connection as
         // "WorkTool"; the 3000 asks then queue 3000 × 1024 = 3,072,000 bytes of blocks that it
         // never reads.
         std::vector<uint8_t> bytes = EncodeBusFrame(BusMessage{kBusHelloName, 0, 0, {'W', 'o', 'r', 'k', 'T', 'o', 'o', 'l'}});
         std::vector<uint8_t> ask = EncodeBusFrame(BusMessage{"ask", 0, 0, {}});
         for (int i = 0; i < 3000; ++i) bytes.insert(bytes.end(), ask.begin(), ask.end());
         SendAll(fd, bytes);
         return std::vector<int>{fd};
       }, true},
      {"announces a giant frame", [](const std::string& path) {
         int fd = RawConnect(path);
         // Read little-endian, the length bytes 00 00 00 01 announce 0x01000000 = 16,777,216
         // bytes, and only three follow.
         SendAll(fd, {0x00, 0x00, 0x00, 0x01, 1, 2, 3});
         return std::vector<int>{fd};
       }, true},
      {"sends a malformed frame", [](const std::string& path) {
         int fd = RawConnect(path);
         // A four-byte body whose first two bytes, where the name length sits in the frame encoded
         // above, claim 65535 name bytes out of the two that remain.
         SendAll(fd, {4, 0, 0, 0, 0xFF, 0xFF, 0, 0});
         return std::vector<int>{fd};
       }, true},
      {"leaves a frame unfinished", [](const std::string& path) {
         int fd = RawConnect(path);
         std::vector<uint8_t> frame = EncodeBusFrame(BusMessage{"ping", 1, 0, std::vector<uint8_t>(1000)});
         // Half a frame with a 1000-byte payload; only the partial-frame timeout can end this
         // connection.
         frame.resize(frame.size() / 2);
         SendAll(fd, frame);
         return std::vector<int>{fd};
       }, true},
      {"2000 idle connections", [](const std::string& path) {
         std::vector<int> fds;
         for (int i = 0; i < 2000; ++i) {
           int fd = RawConnect(path);
           // Connects that fail under the load are skipped; the row only needs at least one.
           if (fd >= 0) fds.push_back(fd);
         }
         return fds;
       }, false},
  };
  for (const Misbehaviour& row : table) {
    std::vector<int> fds = row.start(path);
    ASSERT_FALSE(fds.empty()) << row.what;
    EXPECT_TRUE(Answered()) << row.what;
    if (row.dropped) {
      EXPECT_TRUE(ClosedByServer(fds[0], kBusPartialFrameMs * 3)) << row.what;
    } else {
      // Eviction is asynchronous, so this allows up to 200 × 10 ms for the count to come back down
      // to the limit.
      for (int i = 0; i < 200 && server.PeerCount() > kMaxBusPeers; ++i) ::usleep(10000);
      EXPECT_LE(server.PeerCount(), kMaxBusPeers) << row.what;
    }
    for (int fd : fds) ::close(fd);
  }
  // Up to 5 seconds for every closed socket, good clients included, to be noticed and removed.
  for (int i = 0; i < 500 && server.PeerCount() != 0; ++i) ::usleep(10000);
  EXPECT_EQ(server.PeerCount(), 0) << "every peer that left is gone";
}

// While a burst of idle connections keeps the bus at its peer limit, a
// well-behaved peer that connects in the middle of it is answered: the burst
// evicts its own oldest connections, not the newcomer that asked.
TEST_F(BusSoak, APeerConnectingDuringABurstOfIdleConnectionsIsAnswered) {
  constexpr int kGoodPeers = 3;
  constexpr int kIdleBetween = 500;  // far more than the peer limit
  std::mutex mutex;
  std::condition_variable changed;
  int stretchesDone = 0, goodAsked = 0;
  // Written only by the burst thread until join, so the main thread reads it only after that.
  std::vector<int> fds;  // the burst thread's until it ends
  // Opens 500 idle connections four times over; after each of the first three stretches it
  // publishes stretchesDone and waits, up to 10 seconds, until the matching good peer has asked.
  std::thread burst([&] {
    for (int stretch = 0; stretch <= kGoodPeers; ++stretch) {
      for (int i = 0; i < kIdleBetween; ++i) {
        if (int fd = RawConnect(path); fd >= 0) fds.push_back(fd);
      }
      if (stretch == kGoodPeers) break;
      // The next good peer asks now, between two stretches of the burst.
      std::unique_lock<std::mutex> lock(mutex);
      stretchesDone = stretch + 1;
      changed.notify_all();
      changed.wait_for(lock, std::chrono::seconds(10), [&] { return goodAsked > stretch; });
    }
  });
  CMessageBusClient good[kGoodPeers];
  std::chrono::steady_clock::time_point asked[kGoodPeers];
  for (int i = 0; i < kGoodPeers; ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      // Waits for stretch i to finish, so good peer i connects while at least 500 × (i + 1) idle
      // connections press on the peer limit.
      changed.wait_for(lock, std::chrono::seconds(30), [&] { return stretchesDone > i; });
    }
    asked[i] = std::chrono::steady_clock::now();
    EXPECT_TRUE(Ask(good[i])) << "good peer " << i;
    std::lock_guard<std::mutex> lock(mutex);
    goodAsked = i + 1;
    changed.notify_all();
  }
  burst.join();
  for (int i = 0; i < kGoodPeers; ++i) {
    EXPECT_TRUE(AnswerCame(good[i], asked[i])) << "good peer " << i;
    good[i].Close();
  }
  // At least one full stretch must have connected, or the test did not exercise the limit.
  ASSERT_GE(fds.size(), size_t(kIdleBetween)) << "the burst did not connect";
  for (int fd : fds) ::close(fd);
  for (int i = 0; i < 500 && server.PeerCount() != 0; ++i) ::usleep(10000);
}

// A flooder streams large frames the handler ignores while a slow peer trickles a ping; five fresh
// clients must still be answered, and the slow peer must be cut off by the partial-frame timeout.
TEST_F(BusSoak, FloodAndSlowLorisDoNotDeafenTheBus) {
  std::atomic<bool> stop{false};
  std::atomic<long> flooded{0};
  int flooder = RawConnect(path);
  std::thread flood([&] {
    // Each burst is 32 copies of a frame with 2000 data bytes, and flooded counts frames sent.
    std::vector<uint8_t> frame = EncodeBusFrame(BusMessage{"WM_COPYDATA", 1, 1, std::vector<uint8_t>(2000, 7)});
    std::vector<uint8_t> burst;
    for (int i = 0; i < 32; ++i) burst.insert(burst.end(), frame.begin(), frame.end());
    while (!stop && SendAll(flooder, burst)) flooded += 32;
  });
  int loris = RawConnect(path);
  std::thread slow([&] {
    std::vector<uint8_t> frame = EncodeBusFrame(BusMessage{"ping", 1, 0, {}});
    for (size_t i = 0; i < frame.size() && !stop; ++i) {
      if (::send(loris, &frame[i], 1, MSG_NOSIGNAL) != 1) break;
      // 20 sleeps of 50 ms give one byte per second, checking stop between them so the thread ends
      // promptly.
      for (int k = 0; k < 20 && !stop; ++k) ::usleep(50000);  // a byte a second
    }
  });
  while (flooded < 2000) ::usleep(1000);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Answered()) << "while flooded, round " << i;
  EXPECT_TRUE(ClosedByServer(loris, kBusPartialFrameMs * 3)) << "a frame at a byte a second times out";
  stop = true;
  ::shutdown(flooder, SHUT_RDWR);
  flood.join();
  slow.join();
  ::close(flooder);
  ::close(loris);
}

// Fills the descriptor table for its lifetime: the soft limit is lowered to a
// little above what is open and the rest is taken, so the next accept fails
// with EMFILE. Free(n) gives n back for the test's own use.
class FullDescriptorTable {
 public:
  // Finds the highest open descriptor by listing /proc/self/fd, lowers the soft limit to at most
  // that plus 32 (highest 9 gives 41), then opens /dev/null until open fails.
  FullDescriptorTable() {
    ::getrlimit(RLIMIT_NOFILE, &m_old);
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      highest = std::max(highest, std::atoi(entry.path().filename().c_str()));
    rlimit lowered = m_old;
    lowered.rlim_cur = std::min<rlim_t>(m_old.rlim_cur, static_cast<rlim_t>(highest) + 32);
    m_lowered = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    for (int fd; m_lowered && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) m_taken.push_back(fd);
  }
  // Closes every taken descriptor before restoring the old limit.
  ~FullDescriptorTable() {
    Free(m_taken.size());
    ::setrlimit(RLIMIT_NOFILE, &m_old);
  }
  // Relies on errno still holding EMFILE from the constructor's last failed open, so it must be
  // called before anything else touches errno.
  bool Full() const { return m_lowered && errno == EMFILE && !m_taken.empty(); }
  void Free(size_t count) {
    for (; count > 0 && !m_taken.empty(); --count) {
      ::close(m_taken.back());
      m_taken.pop_back();
    }
  }

 private:
  rlimit m_old{};
  bool m_lowered = false;
  std::vector<int> m_taken;
};

// While descriptors run out, the listener logs "cannot accept a peer"; the test counts those lines
// to show it backs off, then checks that the peer that waited in the listen queue is served once
// descriptors return.
TEST_F(BusSoak, OutOfDescriptorsTheListenerRestsAndThenServesTheWaitingPeer) {
  std::mutex mutex;
  int refusals = 0;
  SetDebugSink([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    if (line.find("cannot accept a peer") != std::string::npos) ++refusals;
  });
  struct SinkRemover {
    ~SinkRemover() { SetDebugSink({}); }
  } sinkRemover;
  auto refused = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return refusals;
  };
  // One exchange first, so the bus thread has run every path once: sanitizer
  // runtimes open a descriptor of their own the first time they check a path,
  // and with none left they report a fault that is not there.
  ASSERT_TRUE(Answered());
  // The client inside Answered is gone, but its removal is asynchronous; the test needs zero peers
  // before the table fills.
  for (int i = 0; i < 500 && server.PeerCount() != 0; ++i) ::usleep(10000);
  ASSERT_EQ(server.PeerCount(), 0);
  CMessageBusClient waiting;
  {
    FullDescriptorTable table;
    ASSERT_TRUE(table.Full());
    table.Free(1);  // the client's own socket; the bus gets none
    // Connect succeeds without an accept because the kernel queues the connection in the listen
    // backlog, and the ping waits in the socket buffer.
    ASSERT_TRUE(waiting.Connect(path));
    ASSERT_TRUE(waiting.Send(BusMessage{"ping", 7, 0, {}}));
    for (int i = 0; i < 500 && refused() == 0; ++i) ::usleep(10000);
    ASSERT_GE(refused(), 1) << "the bus never tried to accept";
    // A listener that retried at once would fail thousands of times here.
    ::usleep(2500 * 1000);
    // After the first refusal, 2.5 seconds pass with at most 4 refusals in all, so the listener
    // must wait between attempts.
    EXPECT_LE(refused(), 4) << "the listener spins on a full descriptor table";
    EXPECT_EQ(server.PeerCount(), 0);
  }
  BusMessage reply;
  // The table's destructor has freed the descriptors, so the listener can now accept the queued
  // connection and answer the ping sent earlier.
  ASSERT_TRUE(waiting.Receive(reply, 5000)) << "the waiting peer was not served once descriptors were free";
  EXPECT_EQ(reply.name, "pong");
  EXPECT_EQ(reply.wParam, 7);
  EXPECT_TRUE(Answered());
}

}  // namespace
}  // namespace tarn
