/*
 * Listens on a Unix sequenced-packet socket at the given path and hands each accepted connection
 * to the device after a hello built from the device's info. The constructor binds, listens and
 * starts Serve on its own thread; on any failure it returns with m_listenFd at -1 and no thread.
 * The destructor signals the stop event, joins the thread, closes and unlinks the socket, then
 * asks the device to drop connections adopted with this server as owner.
 */
#include "emulator/virtual_socket_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "emulator/virtual_socket_protocol.h"

namespace tarn::emu {

CVirtualSocketServer::CVirtualSocketServer(std::string socketPath, std::shared_ptr<CVirtualHidDevice> device)
    : m_strPath(std::move(socketPath)), m_device(std::move(device)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must fit sun_path with its terminating zero; a path of sizeof sun_path bytes or more
  // leaves the server not listening.
  if (m_strPath.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, m_strPath.c_str(), m_strPath.size() + 1);
  ::unlink(m_strPath.c_str());
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || ::listen(fd, 8) < 0) {
    ::close(fd);
    return;
  }
  m_listenFd = fd;
  m_thread = std::thread([this] { Serve(); });
}

CVirtualSocketServer::~CVirtualSocketServer() {
  // The stop event wakes poll in Serve, which otherwise waits with no timeout.
  m_stop.Set();
  if (m_thread.joinable()) m_thread.join();
  if (m_listenFd >= 0) {
    ::close(m_listenFd);
    ::unlink(m_strPath.c_str());
  }
  // Runs after the thread is joined, so Serve can adopt no connection afterwards.
  m_device->DropConnections(this);
}

void CVirtualSocketServer::Serve() {
  for (;;) {
    pollfd fds[2] = {{m_stop.Fd(), POLLIN, 0}, {m_listenFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A stop signal wins over a pending connection in the same poll.
    if (fds[0].revents) break;
    if (!(fds[1].revents & POLLIN)) continue;
    int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept just resumes polling.
    if (client < 0) continue;
    // Greeted first, so nothing of the device's can come before the hello;
    // then the device serves the host's socket itself. An unplugged device
    // refuses new hosts.
    std::vector<uint8_t> hello = EncodeVirtualHello(m_device->Info());
    if (!m_device->IsPlugged() || ::send(client, hello.data(), hello.size(), MSG_NOSIGNAL) < 0 ||
        !m_device->Adopt(client, this))
      ::close(client);
  }
}

}  // namespace tarn::emu
