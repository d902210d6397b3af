#pragma once
// The virtual bus: devices that tests (or a run option) plug in and unplug,
// plus the devices other processes serve as Unix sockets in a folder (the
// "virtual dir", one SOCK_SEQPACKET socket per node, ending in ".sock").
// While it exists the bus is a registered node source, so enumeration lists
// its nodes beside the hidraw nodes and opening their paths reaches them.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "device/hid_node_source.h"
#include "emulator/virtual_hid_device.h"

namespace tarn::emu {

class CVirtualBus : public IHidNodeSource {
 public:
  // virtualDir: folder of device sockets to list; empty for none.
  explicit CVirtualBus(std::string virtualDir = {});
  ~CVirtualBus() override;
  CVirtualBus(const CVirtualBus&) = delete;
  CVirtualBus& operator=(const CVirtualBus&) = delete;

  // Plugs a device in under `name`; gives its node name (the part after the
  // markers in its interface paths). A device of the same name is unplugged.
  std::string Plug(const std::string& name, std::shared_ptr<CVirtualHidDevice> device);
  // The device vanishes: its connections close.
  void Unplug(const std::string& name);
  // The next `times` opens of the device's node fail, as a node just
  // plugged in does until udev has given it to the user.
  void RefuseOpens(const std::string& name, int times);
  std::string NodeName(const std::string& name) const;

  std::vector<HidNodeListing> ListNodes() override;
  bool ServesNode(std::string_view name) const override;
  int OpenNode(std::string_view name, HidNodeInfo& info) override;

 private:
  enum class Greeting { Greeted, Slow, Refused };
  // The socket file a server bound: one that starts again binds a new one.
  struct SocketFile {
    unsigned long long device = 0, inode = 0;
    long long changedNs = 0;
    bool operator==(const SocketFile&) const = default;
  };
  struct Greeted {
    HidNodeInfo info;
    SocketFile file;
  };
  // Connects and waits for the server's greeting: Slow when the server took
  // the connection but has not greeted in time (a loaded machine), Refused
  // when nobody serves the path or the greeting is not one. fd is the
  // connection after a greeting, otherwise -1.
  static Greeting ConnectSocket(const std::string& path, HidNodeInfo& info, int& fd);
  // Whether a server still takes connections at path; no greeting is waited for.
  static bool IsListening(const std::string& path);

  const std::string m_prefix;  // node names of plugged devices start with it
  const std::string m_strVirtualDir;
  mutable std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<CVirtualHidDevice>> m_devices;  // by node name
  std::map<std::string, int> m_refusals;                                // by node name
  // What each served socket said when it last greeted, and the file it
  // said it through. A slow greeting keeps it listed, so a busy server is
  // not taken for an unplugged one; while the file stays the same, its
  // server is only asked whether it still listens.
  std::map<std::string, Greeted> m_greeted;
};

}  // namespace tarn::emu
