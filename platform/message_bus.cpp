/*
 * Runs the bus server on one thread that polls a stop event, a wake eventfd, the listening socket
 * and every peer. Each round it writes, reads, times out unfinished frames, drops marked peers and
 * then accepts, in that order. Other threads only queue frames into peers' outboxes under
 * m_peersMutex and write the eventfd, so the next poll includes POLLOUT for them. Peers are never
 * erased where a failure is found: the failure sets dropReason, and DropMarked closes and erases
 * them in one place. The client is a blocking socket that writes and reads whole frames.
 */
#include "platform/message_bus.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/paths.h"
#include "platform/runtime_folder.h"

namespace tarn {
namespace {

// Fails when the path and its terminating NUL do not fit sun_path; with Linux's 108-byte sun_path,
// a 107-byte path fits and a 108-byte one is refused.
bool MakeAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// What one peer may make the bus read in one round before the others get
// their turn.
constexpr size_t kReadSlice = 64u * 1024u;
// The size of the one shared read buffer; when every recv fills it, four reads reach kReadSlice.
constexpr size_t kReadChunk = 16u * 1024u;
// How long the listener rests when the process is out of descriptors.
constexpr int kAcceptPauseMs = 1000;

// duration_cast truncates, so one millisecond is added to keep poll from waking just before the
// deadline and spinning; e.g. 2.7 ms left gives 3, and a time already past gives 0.
int MillisecondsUntil(std::chrono::steady_clock::time_point when) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left) + 1;
}

}  // namespace

// If the eventfd cannot be made, m_wakeFd stays negative and Start refuses to run.
CMessageBusServer::CMessageBusServer() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CMessageBusServer::~CMessageBusServer() {
  Stop();
  if (m_wakeFd >= 0) ::close(m_wakeFd);
}

bool CMessageBusServer::Start(const std::string& path, Handler handler, PeerNamedHandler named) {
  // Stops any running thread first, so Start can be called again; the handlers are stored before
  // the thread starts and are read only by it.
  Stop();
  sockaddr_un address{};
  if (m_wakeFd < 0 || !MakeAddress(path, address)) return false;
  auto slash = path.rfind('/');
  std::string problem;
  // Only the part up to and including the last slash is prepared; a path with no slash skips the
  // check.
  if (slash != std::string::npos && !PrepareRuntimeFolder(path.substr(0, slash + 1), problem)) {
    DebugOutputF("message bus: %s", problem.c_str());
    return false;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // Removes a stale socket (or a link left in its place: unlink never follows it).
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
    DebugOutputF("message bus: cannot listen on %s: %s", path.c_str(), std::strerror(errno));
    ::close(fd);
    return false;
  }
  struct stat info {};
  // lstat confirms a socket now sits at the path before chmod, so the mode is set only on a
  // socket.
  if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ::chmod(path.c_str(), 0600);
  m_path = path;
  m_listenFd = fd;
  m_handler = std::move(handler);
  m_named = std::move(named);
  m_acceptPausedUntil = {};
  m_readChunk.resize(kReadChunk);
  // The stop event is reset before the thread starts, so a signal left by an earlier Stop does not
  // end the new Run at once.
  m_stop.Reset();
  m_thread = std::thread([this] { Run(); });
  return true;
}

void CMessageBusServer::Stop() {
  // Does nothing when no thread runs; the thread is joined before any descriptor is closed, so
  // none is closed while poll still uses it.
  if (!m_thread.joinable()) return;
  m_stop.Set();
  m_thread.join();
  std::lock_guard<std::mutex> lock(m_peersMutex);
  for (auto& [id, peer] : m_peers) ::close(peer->fd);
  m_peers.clear();
  ::close(m_listenFd);
  m_listenFd = -1;
  ::unlink(m_path.c_str());
}

void CMessageBusServer::Wake() {
  // A failed write, such as a full counter, is ignored: a nonzero counter already makes the poll
  // wake.
  uint64_t one = 1;
  ssize_t ignored = ::write(m_wakeFd, &one, sizeof one);
  (void)ignored;
}

// Called with m_peersMutex held. Returns -1, which waits without limit, unless the accept pause or
// a partial-frame deadline is pending; then it returns the nearest in ms. E.g. a pause ending in
// 300 ms and a frame expiring in 120 ms give about 120.
int CMessageBusServer::PollTimeoutMs() const {
  int timeout = -1;
  auto sooner = [&timeout](int ms) { timeout = timeout < 0 ? ms : std::min(timeout, ms); };
  if (m_acceptPausedUntil != Clock::time_point{}) sooner(MillisecondsUntil(m_acceptPausedUntil));
  for (const auto& [id, peer] : m_peers) {
    if (peer->partialSince != Clock::time_point{})
      sooner(MillisecondsUntil(peer->partialSince + std::chrono::milliseconds(kBusPartialFrameMs)));
  }
  return timeout;
}

void CMessageBusServer::Run() {
  // Made once at their largest: grown amid a crowd of peers, they would be
  // live blocks that keep the allocator from giving back what the crowd used.
  std::vector<pollfd> fds;
  std::vector<int> ids;
  fds.reserve(kMaxBusPeers + 3);
  ids.reserve(kMaxBusPeers);
  for (;;) {
    fds.clear();
    ids.clear();
    // Slots 0 to 2 are fixed (stop, wake, listener); peer i sits at fds[i + 3], and its id is
    // ids[i].
    fds.push_back({m_stop.Fd(), POLLIN, 0});
    fds.push_back({m_wakeFd, POLLIN, 0});
    // An expired pause is cleared here, so the listener rejoins this very round's poll.
    if (m_acceptPausedUntil != Clock::time_point{} && Clock::now() >= m_acceptPausedUntil) m_acceptPausedUntil = {};
    // A paused listener is left out of the poll, so a full descriptor table
    // does not make the thread spin.
    fds.push_back({m_acceptPausedUntil == Clock::time_point{} ? m_listenFd : -1, POLLIN, 0});
    int timeout;
    {
      std::lock_guard<std::mutex> lock(m_peersMutex);
      for (auto& [id, peer] : m_peers) {
        short events = POLLIN;
        if (!peer->outbox.empty()) events |= POLLOUT;
        fds.push_back({peer->fd, events, 0});
        ids.push_back(id);
      }
      timeout = PollTimeoutMs();
    }
    // Any poll error other than EINTR ends the thread.
    if (::poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A stop signal ends the thread before any peer is served in this round.
    if (fds[0].revents != 0) return;
    // Reading resets the eventfd; its only job was to end the poll so that new outbox frames get
    // POLLOUT next round.
    if (fds[1].revents != 0) {
      uint64_t count = 0;
      ssize_t ignored = ::read(m_wakeFd, &count, sizeof count);
      (void)ignored;
    }
    for (size_t i = 0; i < ids.size(); ++i) {
      short revents = fds[i + 3].revents;
      if (revents == 0) continue;
      std::shared_ptr<Peer> peer = m_peers.at(ids[i]);  // only this thread erases peers
      if (revents & POLLOUT) WriteTo(*peer);
      if (revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(ids[i], *peer);
    }
    {
      std::lock_guard<std::mutex> lock(m_peersMutex);
      auto now = Clock::now();
      // A frame still unfinished kBusPartialFrameMs after partialSince marks the peer; e.g. one
      // begun at t and still partial at t + 5000 ms is dropped below.
      for (auto& [id, peer] : m_peers) {
        if (peer->partialSince != Clock::time_point{} && peer->dropReason.empty() &&
            now - peer->partialSince >= std::chrono::milliseconds(kBusPartialFrameMs))
          peer->dropReason = "a frame was left unfinished";
      }
    }
    // Dropping comes before accepting, so slots freed this round are free for the new peers.
    DropMarked();
    // fds[2].fd is -1 when the listener sat out this round's poll.
    if (fds[2].fd >= 0 && (fds[2].revents & POLLIN)) Accept();
  }
}

void CMessageBusServer::Accept() {
  // At most kMaxBusPeers accept attempts per round, so a flood of connects cannot hold the thread
  // here.
  for (int i = 0; i < kMaxBusPeers; ++i) {
    int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors or memory: the listener leaves the poll for kAcceptPauseMs rather than
      // waking again at once on the same pending connection.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        DebugOutputF("message bus: cannot accept a peer (%s); the listener rests %d ms", std::strerror(errno),
                     kAcceptPauseMs);
        m_acceptPausedUntil = Clock::now() + std::chrono::milliseconds(kAcceptPauseMs);
      }
      return;
    }
    // At the limit, an existing peer is marked and dropped to make room before the new one is
    // added.
    if (PeerCount() >= kMaxBusPeers) DropIdlest();
    auto peer = std::make_shared<Peer>();
    peer->fd = fd;
    peer->lastHeard = Clock::now();
    std::lock_guard<std::mutex> lock(m_peersMutex);
    // Ids come from an increasing counter, so a reply addressed to a dropped peer's id finds
    // nothing rather than reaching a newcomer.
    m_peers[m_nextPeerId++] = peer;
  }
}

void CMessageBusServer::DropIdlest() {
  // Orders eviction: a peer that never sent a whole frame gives way before one that did; between
  // equals, the one whose last bytes arrived earliest goes first.
  auto givesWayFirst = [](const Peer& a, const Peer& b) {
    return a.spoke != b.spoke ? !a.spoke : a.lastHeard < b.lastHeard;
  };
  // Each round ends in a peer dropped or one more peer found to speak.
  for (;;) {
    int idlestId = 0;
    std::shared_ptr<Peer> idlest;
    {
      std::lock_guard<std::mutex> lock(m_peersMutex);
      for (auto& [id, peer] : m_peers) {
        // Peers already marked are skipped; if all are marked, nothing is chosen and no new drop
        // happens.
        if (peer->dropReason.empty() && (!idlest || givesWayFirst(*peer, *idlest))) {
          idlest = peer;
          idlestId = id;
        }
      }
      if (!idlest) return;
      // If the best candidate has spoken, no silent peer is left, so the idlest speaker is marked
      // at once.
      if (idlest->spoke) {
        idlest->dropReason = "the peer limit was reached and it was idle the longest";
        break;
      }
    }
    // Its first frame may have come after this round's poll: a peer that
    // connected amid a burst and asked at once is read, not dropped.
    ReadFrom(idlestId, *idlest);
    std::lock_guard<std::mutex> lock(m_peersMutex);
    // The read may itself have marked the peer, for example when it closed or sent a bad frame,
    // which already frees a slot.
    if (!idlest->dropReason.empty()) break;
    // If it is still silent after the read, the oldest silent connection goes; otherwise the loop
    // picks again, with this peer now ranked among the speakers.
    if (!idlest->spoke) {
      idlest->dropReason = "the peer limit was reached and it was the oldest that had sent nothing";
      break;
    }
  }
  DropMarked();
}

// Reads until the socket is empty, the peer closes or fails, or kReadSlice is taken; e.g. 100 KiB
// waiting yields four 16 KiB chunks now, and the rest is read next round because the socket stays
// readable.
void CMessageBusServer::ReadFrom(int peerId, Peer& peer) {
  size_t taken = 0;
  std::string failure;
  while (taken < kReadSlice) {
    ssize_t got = ::recv(peer.fd, m_readChunk.data(), m_readChunk.size(), MSG_DONTWAIT);
    if (got > 0) {
      // Parsed chunk by chunk, the peer's buffer holds at most one chunk and
      // one unfinished frame.
      peer.reader.Append(m_readChunk.data(), static_cast<size_t>(got));
      // Frames are parsed after each chunk, so handlers can run before the rest of the slice is
      // read.
      ParseInbox(peerId, peer);
    }
    // Zero bytes means an orderly close; frames parsed from earlier chunks have already been
    // delivered.
    if (got == 0) {
      failure = "it closed the connection";
      break;
    }
    if (got < 0) {
      // EINTR retries without counting; EAGAIN ends this round's slice with no failure.
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) failure = std::string("read error: ") + std::strerror(errno);
      break;
    }
    taken += static_cast<size_t>(got);
    peer.lastHeard = Clock::now();
  }
  // Only the first reason is kept, so the log shows the first thing that went wrong.
  if (!failure.empty()) {
    std::lock_guard<std::mutex> lock(m_peersMutex);
    if (peer.dropReason.empty()) peer.dropReason = failure;
  }
}

// Pulls every complete frame from the peer's reader, handles hello frames in place and collects
// the rest; handlers run only after the loop, once partialSince and any failure are settled.
void CMessageBusServer::ParseInbox(int peerId, Peer& peer) {
  std::vector<BusMessage> messages;
  std::string failure;
  bool consumed = false;
  for (;;) {
    BusMessage message;
    uint32_t announced = 0;
    CBusFrameReader::Result result = peer.reader.Next(message, &announced);
    if (result == CBusFrameReader::Result::NeedMore) break;
    // TooLarge and Malformed stop parsing and mark the peer, but frames parsed before them are
    // still delivered below.
    if (result == CBusFrameReader::Result::TooLarge) {
      failure = "it announced a frame of " + std::to_string(announced) + " bytes, over the limit of " +
                std::to_string(kMaxBusFrame);
      break;
    }
    if (result == CBusFrameReader::Result::Malformed) {
      failure = "it sent a malformed frame";
      break;
    }
    consumed = true;
    peer.spoke = true;
    // The name is set under the lock because senders on other threads compare names; a hello frame
    // never reaches m_handler.
    if (message.name == kBusHelloName) {
      std::string name(message.data.begin(), message.data.end());
      {
        std::lock_guard<std::mutex> lock(m_peersMutex);
        peer.name = name;
      }
      if (m_named) m_named(peerId, name);
      continue;
    }
    messages.push_back(std::move(message));
  }
  // The partial-frame clock starts when an unfinished frame appears and restarts when this pass
  // consumed a whole frame; bytes that only extend the same partial frame do not restart it, so a
  // frame that trickles in forever still times out.
  if (!peer.reader.HasPartial()) {
    peer.partialSince = {};
  } else if (consumed || peer.partialSince == Clock::time_point{}) {
    peer.partialSince = Clock::now();
  }
  if (!failure.empty()) {
    std::lock_guard<std::mutex> lock(m_peersMutex);
    if (peer.dropReason.empty()) peer.dropReason = failure;
  }
  // Handlers run without m_peersMutex held, so they may call SendTo, which takes that lock.
  for (const BusMessage& message : messages) {
    if (m_handler) m_handler(peerId, message);
  }
}

// Holds the lock throughout because other threads append to the outbox. It sends until the queue
// empties, the socket would block, or an error marks the peer.
void CMessageBusServer::WriteTo(Peer& peer) {
  std::lock_guard<std::mutex> lock(m_peersMutex);
  while (!peer.outbox.empty() && peer.dropReason.empty()) {
    const std::vector<uint8_t>& front = peer.outbox.front();
    // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; the error marks the peer instead.
    ssize_t sent = ::send(peer.fd, front.data() + peer.outboxStart, front.size() - peer.outboxStart,
                          MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) peer.dropReason = std::string("write error: ") + std::strerror(errno);
      break;
    }
    // A partial send advances within the front frame; e.g. 10 of a 30-byte frame sent leaves
    // outboxStart at 10, and the other 20 bytes go at the next POLLOUT.
    peer.outboxStart += static_cast<size_t>(sent);
    peer.outboxBytes -= static_cast<size_t>(sent);
    if (peer.outboxStart == front.size()) {
      peer.outbox.pop_front();
      peer.outboxStart = 0;
    }
  }
}

// Called with m_peersMutex held. The limit counts all unsent bytes; e.g. with 250 KiB waiting, a
// 10 KiB frame would exceed 256 KiB, so the peer is marked instead of its queue growing.
bool CMessageBusServer::Queue(Peer& peer, const std::vector<uint8_t>& frame) {
  if (!peer.dropReason.empty()) return false;
  if (peer.outboxBytes + frame.size() > kBusSendQueueLimit) {
    peer.dropReason = "its send queue overflowed (it does not read)";
    return false;
  }
  peer.outbox.push_back(frame);
  peer.outboxBytes += frame.size();
  return true;
}

// Closes and erases every marked peer; since only the bus thread erases, Run can use peer pointers
// it took earlier.
void CMessageBusServer::DropMarked() {
  {
    std::lock_guard<std::mutex> lock(m_peersMutex);
    for (auto it = m_peers.begin(); it != m_peers.end();) {
      Peer& peer = *it->second;
      if (peer.dropReason.empty()) {
        ++it;
        continue;
      }
      DebugOutputF("message bus: peer %d (%s) dropped: %s", it->first,
                   peer.name.empty() ? "anonymous" : peer.name.c_str(), peer.dropReason.c_str());
      ::close(peer.fd);
      it = m_peers.erase(it);
      ++m_droppedSinceTrim;
    }
    // Trims only after at least kMaxBusPeers drops since the last trim and with at most one peer
    // left; e.g. 64 drops with two peers remaining waits until one more goes.
    if (m_droppedSinceTrim < kMaxBusPeers || m_peers.size() > 1) return;
  }
  // A crowd of peers as large as the limit has come and gone: what it made
  // the bus use is free, but the allocator keeps it in this thread's arena
  // unless asked to give it back. Rare, and cheap on the bus's small heap.
  m_droppedSinceTrim = 0;
  ::malloc_trim(0);
}

bool CMessageBusServer::SendTo(int peerId, const BusMessage& message) {
  std::vector<uint8_t> frame = EncodeBusFrame(message);
  // Frames whose size less 4 exceeds kMaxBusFrame are refused here, before any peer is queued or
  // marked.
  if (frame.size() - 4 > kMaxBusFrame) return false;
  bool queued = false;
  {
    std::lock_guard<std::mutex> lock(m_peersMutex);
    auto found = m_peers.find(peerId);
    if (found != m_peers.end()) queued = Queue(*found->second, frame);
  }
  // Wakes the bus thread even when nothing was queued; that costs at most one extra poll round.
  Wake();
  return queued;
}

bool CMessageBusServer::SendToNamed(const std::string& peerName, const BusMessage& message) {
  std::vector<uint8_t> frame = EncodeBusFrame(message);
  if (frame.size() - 4 > kMaxBusFrame) return false;
  bool queued = false;
  {
    std::lock_guard<std::mutex> lock(m_peersMutex);
    for (auto& [id, peer] : m_peers) {
      // Queue comes first in the expression so that || does not skip later peers that share the
      // name.
      if (peer->name == peerName) queued = Queue(*peer, frame) || queued;
    }
  }
  Wake();
  return queued;
}

int CMessageBusServer::Broadcast(const BusMessage& message) {
  std::vector<uint8_t> frame = EncodeBusFrame(message);
  if (frame.size() - 4 > kMaxBusFrame) return 0;
  int count = 0;
  {
    std::lock_guard<std::mutex> lock(m_peersMutex);
    // Marked peers are not counted, since Queue refuses them, and neither is one that overflows
    // here.
    for (auto& [id, peer] : m_peers) count += Queue(*peer, frame) ? 1 : 0;
  }
  Wake();
  return count;
}

bool CMessageBusServer::HasPeer(const std::string& peerName) const {
  std::lock_guard<std::mutex> lock(m_peersMutex);
  for (const auto& [id, peer] : m_peers) {
    // Marked peers no longer count as present, though they stay in the map until the bus thread
    // drops them.
    if (peer->dropReason.empty() && peer->name == peerName) return true;
  }
  return false;
}

int CMessageBusServer::PeerCount() const {
  std::lock_guard<std::mutex> lock(m_peersMutex);
  int count = 0;
  for (const auto& [id, peer] : m_peers) count += peer->dropReason.empty() ? 1 : 0;
  return count;
}

CMessageBusClient::~CMessageBusClient() { Close(); }

// The client socket is blocking, unlike the server's; if the hello send fails, the socket is
// closed so Connected() reports false.
bool CMessageBusClient::Connect(const std::string& path, const std::string& peerName) {
  Close();
  sockaddr_un address{};
  if (!MakeAddress(path, address)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  if (!peerName.empty()) {
    BusMessage hello;
    hello.name = kBusHelloName;
    hello.data.assign(peerName.begin(), peerName.end());
    if (!Send(hello)) {
      Close();
      return false;
    }
  }
  return true;
}

void CMessageBusClient::Close() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

bool CMessageBusClient::Send(const BusMessage& message) { return m_fd >= 0 && WriteBusFrame(m_fd, message); }

bool CMessageBusClient::Receive(BusMessage& message, int timeoutMs) {
  if (m_fd < 0) return false;
  pollfd entry{m_fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  // Zero is a timeout and leaves the connection open; only a failed frame read closes it.
  if (ready <= 0) return false;
  if (!ReadBusFrame(m_fd, message)) {
    Close();
    return false;
  }
  return true;
}

}  // namespace tarn
