/*
 * Lists HID interfaces by walking the "hidrawN" entries of the sysfs root and the nodes of the
 * registered sources. For each hidraw entry the HID id behind its "device" link is the cache key:
 * an unchanged id reuses the stored interface entries, and a new or changed id makes ReadNode
 * parse the id and the sysfs report descriptor again. Each Scan replaces the caches and the
 * node-to-token map wholesale. PresenceToken answers from that map, while ReadPresenceToken checks
 * one node again without a full scan.
 */
#include "app/pages/hid_scanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "device/hid_node_source.h"
#include "device/hid_path.h"
#include "device/hid_report_descriptor.h"
#include "device/hidraw_sysfs.h"

namespace tarn {
namespace {

// Returns false only when open fails; a failed read later just ends the loop with what was read so
// far. The size check runs after each append, so a short read can carry the result past limit by
// less than one buffer.
bool ReadSmallFile(const std::string& path, std::string& out, size_t limit = 16384) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read cut short by a signal is retried instead of being taken as end of file.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    if (out.size() >= limit) break;
  }
  ::close(fd);
  return true;
}

// The whole string when it has no slash; a trailing slash gives an empty name.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CHidScanner::CHidScanner(std::string sysfsRoot, std::string devRoot)
    : m_strSysfs(std::move(sysfsRoot)), m_strDev(std::move(devRoot)) {}

std::string CHidScanner::HidIdOf(const std::string& name) const {
  char target[1024];
  std::string link = m_strSysfs + "/" + name + "/device";
  // readlink does not terminate its result, so one byte is kept free for the terminator set below;
  // the link target's last part is the HID id, e.g. "0003:320F:5055.000A".
  ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return {};
  target[n] = 0;
  return BaseName(target);
}

bool CHidScanner::ReadNode(const std::string& name, const std::string& token, CachedNode& out) {
  // Counted before any check, so nodes that then fail to parse count too.
  ++m_nDescriptorReads;
  out.token = token;
  out.entries.clear();
  // "0003:0000320F:00005055" in uevent; the token carries the same ids.
  unsigned bus = 0, vid = 0, pid = 0, seq = 0;
  // Fields are hex: "0003:320F:5055.000A" gives bus 3, vid 0x320F, pid 0x5055, seq 0xA; fewer than
  // four fields leave the entries empty.
  if (std::sscanf(token.c_str(), "%x:%x:%x.%x", &bus, &vid, &pid, &seq) != 4) return false;
  int interfaceNumber = -1;
  // The USB interface is the HID device's parent folder, "1-1:1.1".
  if (const std::string device = HidrawDeviceFolder(m_strSysfs, name); !device.empty()) {
    size_t slash = device.find_last_of('/');
    if (slash != std::string::npos) {
      const std::string parent = BaseName(device.substr(0, slash));
      size_t colon = parent.find(':');
      size_t dot = parent.find_last_of('.');
      // From "1-1:1.1" the number after the last dot gives 1; without a colon before a dot it
      // stays -1.
      if (colon != std::string::npos && dot != std::string::npos && dot > colon)
        interfaceNumber = std::atoi(parent.c_str() + dot + 1);
    }
  }
  std::string descriptorBytes;
  if (!ReadSmallFile(m_strSysfs + "/" + name + "/device/report_descriptor", descriptorBytes)) return false;
  return AppendNodeInterfaces(out.entries, m_strDev + "/" + name, static_cast<uint16_t>(vid),
                              static_cast<uint16_t>(pid), interfaceNumber,
                              reinterpret_cast<const uint8_t*>(descriptorBytes.data()), descriptorBytes.size());
}

bool CHidScanner::Scan(std::vector<HidInterfaceEntry>& entries) {
  entries.clear();
  std::map<std::string, std::string> tokens;
  bool ok = true;
  if (DIR* dir = ::opendir(m_strSysfs.c_str())) {
    // Built fresh, so a hidraw name absent from this pass drops out of the cache at the move
    // below.
    std::map<std::string, CachedNode> seen;
    while (dirent* d = ::readdir(dir)) {
      if (std::strncmp(d->d_name, "hidraw", 6) != 0) continue;
      std::string name = d->d_name;
      std::string token = HidIdOf(name);
      if (token.empty()) continue;
      auto cached = m_cache.find(name);
      // A hit needs both the same name and the same id; a node back under the same name with
      // another id is read again.
      if (cached != m_cache.end() && cached->second.token == token) {
        seen[name] = std::move(cached->second);
      } else {
        CachedNode node;
        ReadNode(name, token, node);  // an unreadable node is remembered empty until its id changes
        seen[name] = std::move(node);
      }
    }
    ::closedir(dir);
    m_cache = std::move(seen);
    // The map walks names in sorted order, so entries come out in hidraw name order; tokens are
    // keyed by the dev path, e.g. "/dev/hidraw3".
    for (auto& [name, node] : m_cache) {
      tokens[m_strDev + "/" + name] = node.token;
      entries.insert(entries.end(), node.entries.begin(), node.entries.end());
    }
  } else if (errno != ENOENT) {
    ok = false;
  }
  // Nodes of other sources: listed fresh, their descriptors parsed again
  // only when what they say changed.
  std::map<std::string, CachedSource> sources;
  for (HidNodeListing& listed : ListSourceNodes()) {
    CachedSource source;
    auto known = m_sourceCache.find(listed.name);
    if (known != m_sourceCache.end() && known->second.info == listed.info) {
      source = std::move(known->second);
    } else {
      AppendNodeInterfaces(source.entries, listed.name, listed.info.vendorId, listed.info.productId,
                           listed.info.interfaceNumber, listed.info.reportDescriptor.data(),
                           listed.info.reportDescriptor.size());
      source.info = std::move(listed.info);
    }
    entries.insert(entries.end(), source.entries.begin(), source.entries.end());
    // A source node's token is its own name, and only nodes that yielded entries get one.
    if (!source.entries.empty()) tokens[listed.name] = listed.name;
    sources[listed.name] = std::move(source);
  }
  m_sourceCache = std::move(sources);
  m_tokens = std::move(tokens);
  return ok;
}

std::string CHidScanner::PresenceToken(const std::string& node) const {
  auto it = m_tokens.find(node);
  return it == m_tokens.end() ? std::string() : it->second;
}

std::string CHidScanner::ReadPresenceToken(const std::string& node) const {
  const std::string devPrefix = m_strDev + "/";
  // "/dev/hidraw3" reads the id of "hidraw3" now; a source node counts as present while it is
  // listed, even one whose descriptor yielded no entries.
  if (node.compare(0, devPrefix.size(), devPrefix) == 0) return HidIdOf(node.substr(devPrefix.size()));
  for (const HidNodeListing& listed : ListSourceNodes())
    if (listed.name == node) return node;
  return {};
}

}  // namespace tarn
