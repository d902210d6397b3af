// The virtual bus seen from a plain socket: what a host process meets.
#include "emulator/virtual_bus.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "device/hid_node.h"
#include "emulator/keyboard_report_descriptor.h"
#include "emulator/virtual_socket_protocol.h"
#include "emulator/virtual_socket_server.h"

namespace tarn::emu {
namespace {

std::shared_ptr<CVirtualHidDevice> Echo() {
  HidNodeInfo info;
  info.vendorId = 0x320F;
  info.productId = 0x5055;
  info.interfaceNumber = 1;
  info.reportDescriptor = KeyboardInterfaceDescriptor();
  return std::make_shared<CVirtualHidDevice>(info, [](const uint8_t* r, size_t n) {
    return std::vector<Report>{Report(r, r + n)};
  });
}

ssize_t RecvWithin(int fd, uint8_t* buffer, size_t size, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, ms) != 1) return -2;
  return ::recv(fd, buffer, size, 0);
}

TEST(VirtualBus, ListsPluggedDevicesAndClosesConnectionsOnUnplug) {
  CVirtualBus bus;
  std::string a = bus.Plug("a", Echo());
  std::string b = bus.Plug("b", Echo());
  EXPECT_TRUE(bus.ServesNode(a));
  EXPECT_FALSE(bus.ServesNode("/dev/hidraw0"));
  EXPECT_EQ(bus.ListNodes().size(), 2u);

  HidNodeInfo info;
  int fd = bus.OpenNode(a, info);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(info.productId, 0x5055);
  // One message is one report, both ways.
  uint8_t report[64] = {0x04, 1, 2, 3};
  ASSERT_EQ(::send(fd, report, sizeof report, 0), 64);
  uint8_t back[128];
  EXPECT_EQ(RecvWithin(fd, back, sizeof back, 2000), 64);
  EXPECT_EQ(back[3], 3);

  bus.Unplug("a");
  EXPECT_EQ(RecvWithin(fd, back, sizeof back, 2000), 0);  // the host sees the end
  ::close(fd);
  EXPECT_EQ(bus.OpenNode(a, info), -1);
  ASSERT_EQ(bus.ListNodes().size(), 1u);
  EXPECT_EQ(bus.ListNodes()[0].name, b);
}

TEST(VirtualBus, FaultsApplyToTheNextRequestsInOrder) {
  auto device = Echo();
  CVirtualBus bus;
  HidNodeInfo info;
  int fd = bus.OpenNode(bus.Plug("d", device), info);
  ASSERT_GE(fd, 0);
  device->InjectFault(Fault::NoReply);
  device->InjectFault(Fault::WrongCommandTwice);
  device->InjectFault(Fault::StatusBusy);
  device->InjectFault(Fault::BadChecksum);
  uint8_t request[64] = {0x04, 0, 0, 0x21};
  uint8_t reply[64];
  auto exchange = [&](std::vector<uint8_t>& commands, std::vector<uint8_t>& statuses) {
    ASSERT_EQ(::send(fd, request, 64, 0), 64);
    ssize_t n;
    while ((n = RecvWithin(fd, reply, 64, 200)) == 64) {
      commands.push_back(reply[3]);
      statuses.push_back(reply[7]);
    }
  };
  std::vector<uint8_t> commands, statuses;
  exchange(commands, statuses);
  EXPECT_TRUE(commands.empty());
  exchange(commands, statuses);
  EXPECT_EQ(commands, (std::vector<uint8_t>{0xA1, 0xA1, 0x21}));
  commands.clear();
  statuses.clear();
  exchange(commands, statuses);
  EXPECT_EQ(statuses, std::vector<uint8_t>{0xFE});
  exchange(commands, statuses);
  uint32_t sum = 0;
  for (int i = 3; i < 64; ++i) sum += reply[i];
  EXPECT_NE(reply[1] | reply[2] << 8, static_cast<int>(sum & 0xFFFF));
  EXPECT_EQ(device->RequestCount(), 4u);
  ::close(fd);
}

TEST(VirtualBus, SocketServerGreetsEveryConnection) {
  std::string path = std::string(std::getenv("TARN_TEST_HOME")) + "/greet.sock";
  CVirtualSocketServer server(path, Echo());
  ASSERT_TRUE(server.IsListening());
  CVirtualBus bus(std::getenv("TARN_TEST_HOME"));
  EXPECT_TRUE(bus.ServesNode(path));
  for (int round = 0; round < 2; ++round) {
    HidNodeInfo info;
    int fd = bus.OpenNode(path, info);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(info.vendorId, 0x320F);
    EXPECT_EQ(info.interfaceNumber, 1);
    EXPECT_EQ(info.reportDescriptor, KeyboardInterfaceDescriptor());
    ::close(fd);
  }
  std::vector<uint8_t> hello = EncodeVirtualHello(HidNodeInfo{});
  hello[0] = 'X';
  HidNodeInfo info;
  EXPECT_FALSE(DecodeVirtualHello(hello.data(), hello.size(), info));
  EXPECT_FALSE(DecodeVirtualHello(hello.data(), 10, info));
}

// The server's connections are the device's own: a report is answered on
// the host's socket, and the server's end or the device's unplug ends them.
TEST(VirtualBus, SocketServerConnectionsEndWithTheServerOrTheDevice) {
  const std::string home = std::getenv("TARN_TEST_HOME");
  CVirtualBus bus(home);
  auto device = Echo();
  auto server = std::make_unique<CVirtualSocketServer>(home + "/ends.sock", device);
  HidNodeInfo info;
  int first = bus.OpenNode(home + "/ends.sock", info);
  int second = bus.OpenNode(home + "/ends.sock", info);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  const uint8_t request[64] = {0x04, 1, 2, 3};
  uint8_t reply[64] = {};
  for (int fd : {first, second}) {
    ASSERT_EQ(::send(fd, request, sizeof request, MSG_NOSIGNAL), 64);
    ASSERT_EQ(RecvWithin(fd, reply, sizeof reply, 2000), 64);
    EXPECT_EQ(reply[3], 3);
  }
  ::close(second);  // a host that leaves is forgotten
  for (int i = 0; i < 200 && device->ConnectionCount() != 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(device->ConnectionCount(), 1u);

  server.reset();
  EXPECT_EQ(RecvWithin(first, reply, sizeof reply, 2000), 0);
  ::close(first);

  server = std::make_unique<CVirtualSocketServer>(home + "/ends.sock", device);
  int third = bus.OpenNode(home + "/ends.sock", info);
  ASSERT_GE(third, 0);
  device->Unplug();
  EXPECT_EQ(RecvWithin(third, reply, sizeof reply, 2000), 0);
  ::close(third);
  EXPECT_LT(bus.OpenNode(home + "/ends.sock", info), 0);  // refused once unplugged
}

// A server of our own that greets only when told to: connections wait in
// its backlog otherwise, as with a server too busy to answer.
int ListenOn(const std::string& path) {
  ::unlink(path.c_str());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || ::listen(fd, 16) < 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

bool Lists(CVirtualBus& bus, const std::string& path, uint16_t* vendor = nullptr) {
  for (const HidNodeListing& node : bus.ListNodes()) {
    if (node.name != path) continue;
    if (vendor != nullptr) *vendor = node.info.vendorId;
    return true;
  }
  return false;
}

TEST(VirtualBus, ASlowGreetingIsNoRemoval) {
  const std::string home = std::getenv("TARN_TEST_HOME");
  const std::string slow = home + "/slow.sock", silent = home + "/silent.sock";
  int slowFd = ListenOn(slow);
  int silentFd = ListenOn(silent);
  ASSERT_GE(slowFd, 0);
  ASSERT_GE(silentFd, 0);
  CVirtualBus bus(home);

  // Greeted once: listed with what it said.
  HidNodeInfo said;
  said.vendorId = 0x320F;
  said.productId = 0x5055;
  std::thread greeter([slowFd, &said] {
    int client = ::accept(slowFd, nullptr, nullptr);
    std::vector<uint8_t> hello = EncodeVirtualHello(said);
    ::send(client, hello.data(), hello.size(), MSG_NOSIGNAL);
    ::close(client);
  });
  uint16_t vendor = 0;
  EXPECT_TRUE(Lists(bus, slow, &vendor));
  greeter.join();
  EXPECT_EQ(vendor, 0x320F);

  // Now it takes connections but does not greet in time: still there, as
  // before. A server that never greeted is not listed yet.
  vendor = 0;
  EXPECT_TRUE(Lists(bus, slow, &vendor));
  EXPECT_EQ(vendor, 0x320F);
  EXPECT_FALSE(Lists(bus, silent));

  // Gone for real: nobody serves the path any more.
  ::close(slowFd);
  EXPECT_FALSE(Lists(bus, slow));
  ::close(silentFd);
  ::unlink(slow.c_str());
  ::unlink(silent.c_str());
}

// A server at a path the bus knows is only asked whether it listens; one
// that started again in its place is greeted again and listed with what it
// says now.
TEST(VirtualBus, AServerStartedAgainAtItsPathIsGreetedAgain) {
  const std::string path = std::string(std::getenv("TARN_TEST_HOME")) + "/again.sock";
  CVirtualBus bus(std::getenv("TARN_TEST_HOME"));
  auto serve = [&path](uint16_t vendor, int& listenFd) {
    listenFd = ListenOn(path);
    return std::thread([fd = listenFd, vendor] {
      HidNodeInfo said;
      said.vendorId = vendor;
      int client = ::accept(fd, nullptr, nullptr);
      std::vector<uint8_t> hello = EncodeVirtualHello(said);
      ::send(client, hello.data(), hello.size(), MSG_NOSIGNAL);
      ::close(client);
    });
  };
  for (uint16_t vendor : {uint16_t{0x1111}, uint16_t{0x2222}}) {
    int listenFd = -1;
    std::thread greeter = serve(vendor, listenFd);
    ASSERT_GE(listenFd, 0);
    uint16_t listed = 0;
    EXPECT_TRUE(Lists(bus, path, &listed));
    greeter.join();
    EXPECT_EQ(listed, vendor);
    // Known now: listed with the same greeting while it listens.
    listed = 0;
    EXPECT_TRUE(Lists(bus, path, &listed));
    EXPECT_EQ(listed, vendor);
    ::close(listenFd);
  }
  EXPECT_FALSE(Lists(bus, path));  // a socket file nobody serves
  ::unlink(path.c_str());
}

// While this process holds a live connection to a served socket, a listing
// does not connect to it again: that connection shows its server is there.
// Once the server hangs up, the listing asks again.
TEST(VirtualBus, AServerThisProcessIsConnectedToIsNotAskedAgain) {
  const std::string home = std::getenv("TARN_TEST_HOME");
  const std::string path = home + "/held.sock";
  CVirtualBus bus(home);
  const int listenFd = ListenOn(path);
  ASSERT_GE(listenFd, 0);
  int held = -1;
  std::thread greeter([listenFd, &held] {
    HidNodeInfo said;
    said.vendorId = 0x320F;
    said.reportDescriptor = KeyboardInterfaceDescriptor();
    const std::vector<uint8_t> hello = EncodeVirtualHello(said);
    for (int connection = 0; connection < 2; ++connection) {  // the first listing's, then the node's
      const int client = ::accept(listenFd, nullptr, nullptr);
      ::send(client, hello.data(), hello.size(), MSG_NOSIGNAL);
      if (connection == 0)
        ::close(client);
      else
        held = client;
    }
  });
  EXPECT_TRUE(Lists(bus, path));
  std::string error;
  bool denied = false;
  std::shared_ptr<CHidNode> node = CHidNode::Acquire(path, true, error, denied);
  greeter.join();
  ASSERT_NE(node, nullptr) << error;
  auto connectionWaits = [listenFd] {
    pollfd p{listenFd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
  };
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_TRUE(Lists(bus, path));
    EXPECT_FALSE(connectionWaits()) << "pass " << pass;
  }
  ::close(held);
  EXPECT_TRUE(Lists(bus, path));
  EXPECT_TRUE(connectionWaits());
  node.reset();
  ::close(listenFd);
  EXPECT_FALSE(Lists(bus, path));
  ::unlink(path.c_str());
}

}  // namespace
}  // namespace tarn::emu
