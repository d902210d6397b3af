/*
 * Lists and opens two kinds of HID nodes: devices plugged into this process, which are named with
 * a prefix unique to each bus, and servers in other processes reached through ".sock" files in the
 * virtual dir. ListNodes reports the plugged devices first, then walks the socket files in name
 * order. It greets a server only when its file identity differs from the one remembered in
 * m_greeted, and at the end it replaces that map wholesale. OpenNode sends a prefixed name to the
 * in-process device, which is subject to pending refusals, and any other name to a new socket
 * connection whose greeting fills in the info.
 */
#include "emulator/virtual_bus.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <optional>

#include "device/hid_node.h"
#include "emulator/virtual_socket_protocol.h"

namespace tarn::emu {
namespace {

// Each bus takes the next value of a process-wide counter, so the first bus built gets
// "virtual/bus1/" and the second "virtual/bus2/", and no two buses claim the same node name.
std::string MakePrefix() {
  static std::atomic<int> next{1};
  return "virtual/bus" + std::to_string(next++) + "/";
}

constexpr int kHelloTimeoutMs = 500;

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A connection to the server at path, or -1 when nobody serves it.
int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path plus its terminating zero, so a path as long as the field or
  // longer is reported as not served instead of being truncated.
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

CVirtualBus::CVirtualBus(std::string virtualDir) : m_prefix(MakePrefix()), m_strVirtualDir(std::move(virtualDir)) {
  RegisterHidNodeSource(this);
}

CVirtualBus::~CVirtualBus() {
  UnregisterHidNodeSource(this);
  std::lock_guard<std::mutex> lock(m_mutex);
  // Unplugging closes every host connection of each device, whoever else still holds the shared
  // pointer.
  for (auto& [name, device] : m_devices) device->Unplug();
  m_devices.clear();
}

std::string CVirtualBus::NodeName(const std::string& name) const { return m_prefix + name; }

void CVirtualBus::RefuseOpens(const std::string& name, int times) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_refusals[NodeName(name)] = times;
}

std::string CVirtualBus::Plug(const std::string& name, std::shared_ptr<CVirtualHidDevice> device) {
  std::string node = NodeName(name);
  std::lock_guard<std::mutex> lock(m_mutex);
  auto& slot = m_devices[node];
  // Reusing a name unplugs the device that held it before the new one takes the slot, so hosts of
  // the old device see it vanish.
  if (slot) slot->Unplug();
  slot = std::move(device);
  return node;
}

void CVirtualBus::Unplug(const std::string& name) {
  std::shared_ptr<CVirtualHidDevice> device;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(NodeName(name));
    if (it == m_devices.end()) return;
    device = std::move(it->second);
    m_devices.erase(it);
  }
  device->Unplug();
}

std::vector<HidNodeListing> CVirtualBus::ListNodes() {
  std::vector<HidNodeListing> nodes;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [name, device] : m_devices)
      if (device->IsPlugged()) nodes.push_back({name, device->Info()});
  }
  if (m_strVirtualDir.empty()) return nodes;
  DIR* dir = ::opendir(m_strVirtualDir.c_str());
  if (!dir) return nodes;
  std::vector<std::string> sockets;
  while (dirent* entry = ::readdir(dir))
    if (EndsWith(entry->d_name, ".sock")) sockets.push_back(m_strVirtualDir + "/" + entry->d_name);
  ::closedir(dir);
  // Sorting keeps the order of socket nodes independent of the order readdir returns.
  std::sort(sockets.begin(), sockets.end());
  std::map<std::string, Greeted> greeted;
  for (const std::string& path : sockets) {
    Greeted now;
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0)
      now.file = {file.st_dev, file.st_ino, file.st_ctim.tv_sec * 1000000000LL + file.st_ctim.tv_nsec};
    std::optional<Greeted> before;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (auto it = m_greeted.find(path); it != m_greeted.end()) before = it->second;
    }
    if (before && before->file == now.file) {
      // Ten passes a second: a server known by its file is only connected
      // to, without a wait for the greeting it gave before, and not even
      // that while this process holds a live connection to it.
      if (!CHidNode::IsHeldOpen(path) && !IsListening(path)) continue;
      now.info = before->info;
    } else {
      int fd = -1;
      Greeting greeting = ConnectSocket(path, now.info, fd);
      // Listing only needs the greeting's info, so the connection is not kept.
      if (fd >= 0) ::close(fd);
      if (greeting == Greeting::Slow) {
        // Listed as before when it greeted before; a new server is listed
        // once it greets.
        if (!before) continue;
        now = *before;
      } else if (greeting == Greeting::Refused) {
        continue;  // a stale socket file or a server that does not serve
      }
    }
    nodes.push_back({path, now.info});
    greeted[path] = std::move(now);
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  // Only paths listed in this pass survive, so a socket file that disappeared loses its remembered
  // greeting.
  m_greeted = std::move(greeted);
  return nodes;
}

bool CVirtualBus::ServesNode(std::string_view name) const {
  if (name.substr(0, m_prefix.size()) == m_prefix) return true;
  if (m_strVirtualDir.empty()) return false;
  // The name must be the dir, a slash and a non-empty rest with no further slash. With dir
  // "/run/v", "/run/v/a.sock" is served, but "/run/v/" and "/run/v/x/a.sock" are not.
  return name.size() > m_strVirtualDir.size() + 1 && name.substr(0, m_strVirtualDir.size()) == m_strVirtualDir &&
         name[m_strVirtualDir.size()] == '/' && name.find('/', m_strVirtualDir.size() + 1) == std::string_view::npos;
}

int CVirtualBus::OpenNode(std::string_view name, HidNodeInfo& info) {
  if (name.substr(0, m_prefix.size()) != m_prefix) {
    int fd = -1;
    // A Slow or Refused greeting leaves fd at -1, so the open fails.
    ConnectSocket(std::string(name), info, fd);
    return fd;
  }
  std::shared_ptr<CVirtualHidDevice> device;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(std::string(name));
    if (it == m_devices.end()) return -1;
    auto refused = m_refusals.find(it->first);
    // Each refused open uses up one count. With times set to 2, the first two opens return -1 and
    // the third reaches the device.
    if (refused != m_refusals.end() && refused->second > 0) {
      --refused->second;
      return -1;
    }
    device = it->second;
  }
  info = device->Info();
  return device->Connect();
}

bool CVirtualBus::IsListening(const std::string& path) {
  // Closed before the greeting comes: servers send it without SIGPIPE, as
  // any host may leave at any time.
  const int fd = ConnectTo(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

CVirtualBus::Greeting CVirtualBus::ConnectSocket(const std::string& path, HidNodeInfo& info, int& fd) {
  fd = -1;
  const int socketFd = ConnectTo(path);
  if (socketFd < 0) return Greeting::Refused;
  pollfd p{socketFd, POLLIN, 0};
  // Any poll result other than one ready descriptor, whether a timeout or an error, is reported as
  // Slow, not Refused.
  if (::poll(&p, 1, kHelloTimeoutMs) != 1) {
    ::close(socketFd);
    return Greeting::Slow;
  }
  std::vector<uint8_t> hello(8192);
  // On SOCK_SEQPACKET one recv returns exactly one message, so the greeting is read whole if it
  // fits in 8192 bytes.
  ssize_t n = ::recv(socketFd, hello.data(), hello.size(), 0);
  if (n <= 0 || !DecodeVirtualHello(hello.data(), static_cast<size_t>(n), info)) {
    ::close(socketFd);
    return Greeting::Refused;
  }
  fd = socketFd;
  return Greeting::Greeted;
}

}  // namespace tarn::emu
