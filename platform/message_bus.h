#pragma once
// The local message bus: a Unix stream socket in the runtime folder where the
// running instance listens and other programs (a second start, tools, the
// audio capture program) connect. Messages go to one named peer or to all.
//
// No peer can stall or starve the bus: every socket is non-blocking and only
// the bus thread touches it. Replies wait in a bounded queue per peer; a peer
// whose queue overflows, that announces a frame over kMaxBusFrame, that
// leaves a frame unfinished for kBusPartialFrameMs or that sends garbage is
// disconnected (the debug output says why). Input is read in bounded slices
// per peer and round, so a flood from one peer delays the others by at most
// one slice. At most kMaxBusPeers peers are connected; a new one then takes
// the place of the oldest connection that has not sent a whole frame yet, or
// else of the peer idle the longest, so that a burst of idle connections
// pushes out its own members and not a peer that connected amid it and asked.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/bus_frame_reader.h"
#include "platform/bus_message.h"
#include "platform/stop_event.h"

namespace tarn {

constexpr int kMaxBusPeers = 64;
constexpr size_t kBusSendQueueLimit = 256u * 1024u;
constexpr int kBusPartialFrameMs = 5000;

class CMessageBusServer {
 public:
  // Called on the bus thread for each message a peer sends (the hello frame
  // excepted). peerId identifies the sender for a reply. It must not block.
  using Handler = std::function<void(int peerId, const BusMessage&)>;
  // Called on the bus thread when a peer names itself (its hello frame).
  using PeerNamedHandler = std::function<void(int peerId, const std::string& name)>;

  CMessageBusServer();
  ~CMessageBusServer();
  CMessageBusServer(const CMessageBusServer&) = delete;
  CMessageBusServer& operator=(const CMessageBusServer&) = delete;

  // Listens on path (a stale socket file there is replaced: the caller holds
  // the instance lock). False when the socket cannot be made or its folder
  // is not this user's own (see runtime_folder.h).
  bool Start(const std::string& path, Handler handler, PeerNamedHandler named = {});
  void Stop();
  bool Running() const { return m_thread.joinable(); }

  // The sends queue the frame for the bus thread and return at once, from
  // any thread. True when queued for the peer.
  bool SendTo(int peerId, const BusMessage& message);
  // Queues for every peer that named itself `peerName`; false when none did.
  bool SendToNamed(const std::string& peerName, const BusMessage& message);
  // Queues for every connected peer; returns for how many.
  int Broadcast(const BusMessage& message);
  int PeerCount() const;
  // Whether a connected peer named itself `peerName`.
  bool HasPeer(const std::string& peerName) const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Peer {
    int fd = -1;
    std::string name;
    CBusFrameReader reader;
    Clock::time_point partialSince;   // when the unfinished frame began
    Clock::time_point lastHeard;      // from its connection on
    bool spoke = false;               // a whole frame came from it
    // Frames waiting to be sent, each its own small block: a queue that
    // grew and emptied leaves no large block behind for the allocator to keep.
    std::deque<std::vector<uint8_t>> outbox;
    size_t outboxStart = 0;           // first byte of the front frame not sent yet
    size_t outboxBytes = 0;           // bytes waiting in all
    std::string dropReason;           // set: the bus thread drops it
  };
  void Run();
  void Accept();
  void ReadFrom(int peerId, Peer& peer);
  void ParseInbox(int peerId, Peer& peer);
  void WriteTo(Peer& peer);
  bool Queue(Peer& peer, const std::vector<uint8_t>& frame);
  void DropMarked();
  void DropIdlest();
  int PollTimeoutMs() const;
  void Wake();

  std::string m_path;
  // What a read takes from a socket first: only the bytes a peer sent are
  // then kept with it, so an idle or closing peer holds no read buffer.
  std::vector<uint8_t> m_readChunk;
  int m_listenFd = -1;
  int m_wakeFd = -1;
  Clock::time_point m_acceptPausedUntil;
  Handler m_handler;
  PeerNamedHandler m_named;
  CStopEvent m_stop;
  std::thread m_thread;
  mutable std::mutex m_peersMutex;
  std::map<int, std::shared_ptr<Peer>> m_peers;
  int m_nextPeerId = 1;
  int m_droppedSinceTrim = 0;  // the bus thread's
};

// The connecting side: what another program links to (library tarn_bus_client).
class CMessageBusClient {
 public:
  CMessageBusClient() = default;
  ~CMessageBusClient();
  CMessageBusClient(const CMessageBusClient&) = delete;
  CMessageBusClient& operator=(const CMessageBusClient&) = delete;

  // Connects and names this peer (empty: anonymous). False when nobody listens.
  bool Connect(const std::string& path, const std::string& peerName = {});
  void Close();
  bool Connected() const { return m_fd >= 0; }
  bool Send(const BusMessage& message);
  // Waits up to timeoutMs (negative: without limit) for one message.
  bool Receive(BusMessage& message, int timeoutMs);

 private:
  int m_fd = -1;
};

}  // namespace tarn
