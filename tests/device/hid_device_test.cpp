// The HID transport on virtual nodes: the real read, write, routing and
// abort code runs on socket pairs served by the emulator.
#include "device/hid_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "device/hid_enumeration.h"
#include "device/hid_path.h"
#include "device/hid_report_ids.h"
#include "emulator/keyboard_report_descriptor.h"
#include "emulator/virtual_bus.h"
#include "emulator/virtual_keyboard.h"
#include "emulator/virtual_socket_server.h"
#include "platform/debug_output.h"

namespace tarn {
namespace {

using emu::CVirtualBus;
using emu::CVirtualHidDevice;
using emu::CVirtualKeyboard;
using emu::KeyboardLink;
using emu::Report;

// Every path the tests open has vendor 0x320F and interface 1, so only the product id, the
// collection and the node vary between cases.
std::string PathFor(const std::string& node, uint16_t pid, int collection) {
  return MakeHidInterfacePath(0x320F, pid, 1, collection, node);
}

// Gives a bare virtual device the keyboard interface's report descriptor, so the echo, stuck and
// raw nodes below expose the same four collections, command collection 4 included, as the emulated
// keyboard.
HidNodeInfo KeyboardInfo(uint16_t pid) {
  HidNodeInfo info;
  info.vendorId = 0x320F;
  info.productId = pid;
  info.interfaceNumber = 1;
  info.reportDescriptor = emu::KeyboardInterfaceDescriptor();
  return info;
}

// A device that answers every command frame with the same frame.
std::shared_ptr<CVirtualHidDevice> EchoDevice() {
  // The handler returns its input as the only reply. A test can therefore check a reply by a byte
  // it chose itself, such as 0x33 or 0x42 at index 3.
  return std::make_shared<CVirtualHidDevice>(KeyboardInfo(0x5055), [](const uint8_t* r, size_t n) {
    return std::vector<Report>{Report(r, r + n)};
  });
}

// Keyboard 1 is plugged through the receiver (0x5088) and keyboards 0 and 2 on the cable (0x5055).
// The node-to-pid map lets the scan check each path's product id and skip paths of nodes this test
// did not plug.
TEST(HidDevice, EnumerationListsEveryCollectionOfEveryVirtualNode) {
  CVirtualBus bus;
  std::vector<std::unique_ptr<CVirtualKeyboard>> keyboards;
  std::map<std::string, uint16_t> nodes;
  for (int i = 0; i < 3; ++i) {
    keyboards.push_back(std::make_unique<CVirtualKeyboard>());
    KeyboardLink link = i == 1 ? KeyboardLink::Receiver : KeyboardLink::Cable;
    // Plug returns the node name that later appears in the paths, so it serves as the map key.
    nodes[keyboards.back()->Plug(bus, link, "kb" + std::to_string(i))] = i == 1 ? 0x5088 : 0x5055;
  }
  CHidDevice scanner;
  ASSERT_TRUE(scanner.EnumerateHidPaths());
  std::map<std::string, std::vector<uint16_t>> collections;
  // NextHidPath hands out the scanned list one path at a time and returns nullptr once it is
  // drained.
  while (const char* path = scanner.NextHidPath()) {
    std::string node = NodeFromHidPath(path);
    if (!nodes.count(node)) continue;
    EXPECT_EQ(GetVidFromPath(path), 0x320F);
    EXPECT_EQ(GetPidFromPath(path), nodes[node]);
    EXPECT_EQ(GetInterfaceFromPath(path), 1);
    collections[node].push_back(GetCollectionFromPath(path));
  }
  // A drained scanner keeps returning nullptr rather than starting over.
  EXPECT_EQ(scanner.NextHidPath(), nullptr);
  ASSERT_EQ(collections.size(), 3u);  // 12 interfaces: more than the first room of 8
  // Each node reports collections 1, 2, 3 and 4 in ascending order, so three nodes give the twelve
  // paths.
  for (auto& [node, list] : collections) EXPECT_EQ(list, (std::vector<uint16_t>{1, 2, 3, 4})) << node;

  // Unplugging keyboard 0's cable leaves two nodes. A fresh EnumerateHidInterfaces must then list
  // 2 × 4 = 8 of this test's entries.
  keyboards[0]->Unplug(KeyboardLink::Cable);
  std::vector<HidInterfaceEntry> entries;
  EnumerateHidInterfaces(entries);
  size_t left = 0;
  for (const auto& e : entries) left += nodes.count(e.node);
  EXPECT_EQ(left, 8u);

  // After FreeHidPaths the list is gone, so NextHidPath gives nullptr.
  scanner.FreeHidPaths();
  EXPECT_EQ(scanner.NextHidPath(), nullptr);
}

// Each case opens one collection of the receiver node and checks the capabilities read from its
// descriptor. Collection 4 is the vendor page with 64-byte reports both ways, and collections 3
// and 0 are input-only.
TEST(HidDevice, OpenReadsTheCollectionsCapabilities) {
  CVirtualBus bus;
  CVirtualKeyboard keyboard;
  std::string node = keyboard.Plug(bus, KeyboardLink::Receiver, "kb");
  struct Case {
    int collection;
    uint16_t page, usage, input, output;
  } cases[] = {{4, 0xFF1C, 0x92, 64, 64}, {3, 0x0C, 0x01, 3, 0}, {0, 0x01, 0x80, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collection);
    CHidDevice hid;
    ASSERT_TRUE(hid.OpenHidDevice(PathFor(node, 0x5088, c.collection), true, false, true, false));
    EXPECT_EQ(hid.Caps().UsagePage, c.page);
    EXPECT_EQ(hid.Caps().Usage, c.usage);
    EXPECT_EQ(hid.Caps().InputReportByteLength, c.input);
    EXPECT_EQ(hid.Caps().OutputReportByteLength, c.output);
    EXPECT_EQ(hid.Attributes().VendorID, 0x320F);
    EXPECT_EQ(hid.Attributes().ProductID, 0x5088);
    EXPECT_EQ(hid.CollectionNumber(), c.collection);
    EXPECT_EQ(hid.InterfaceNumber(), 1u);
    // The input buffer is sized from the collection's InputReportByteLength, so it holds 64, 3 or
    // 2 bytes here.
    EXPECT_EQ(hid.InputReportBuffer().size(), c.input);
  }
  CHidDevice hid;
  // The open fails for a collection the node lacks (5 of 1 to 4), a node not on the bus, a node
  // file that does not exist and an overlong path. None of these leaves the object open.
  EXPECT_FALSE(hid.OpenHidDevice(PathFor(node, 0x5088, 5), true, true, true, false));  // no such collection
  EXPECT_FALSE(hid.OpenHidDevice(PathFor("virtual/none", 0x5088, 4), true, true, true, false));
  EXPECT_FALSE(hid.OpenHidDevice(PathFor("/nonexistent/hidraw9", 0x5088, 4), true, true, true, false));
  EXPECT_FALSE(hid.OpenHidDevice(std::string(300, 'x'), true, true, true, false));
  EXPECT_FALSE(hid.IsOpen());
  hid.CloseHidDevice();  // harmless when closed
}

// The emulated keyboard on the cable with its command (4) and notification
// (3) collections open.
struct KeyboardCollections {
  // Members are initialised in declaration order. The bus and keyboard must come before node,
  // whose initialiser plugs the keyboard into the bus.
  CVirtualBus bus;
  CVirtualKeyboard keyboard;
  std::string node = keyboard.Plug(bus, KeyboardLink::Cable, "kb");
  CHidDevice command, notify;
  // The && short-circuits, so the notification collection is not opened if the command collection
  // fails.
  bool Open() {
    return command.OpenHidDevice(PathFor(node, 0x5055, 4), true, true, true, false) &&
           notify.OpenHidDevice(PathFor(node, 0x5055, 3), true, true, true, false);
  }
};

// Both collections share one node. A notification that arrives while the command collection waits
// for its reply must be passed to the notification collection, chosen by report id in byte 0, and
// not returned as the reply or dropped.
TEST(HidDevice, InputReportsGoToTheCollectionOfTheirReportId) {
  KeyboardCollections links;
  ASSERT_TRUE(links.Open());

  // A notification comes before the reply of the request.
  links.keyboard.Node(KeyboardLink::Cable)->InjectBeforeReply({kNotificationReportId, 0x01, 0x04});
  // The request is a full 64-byte command report. The reply is expected to carry 0x01 at index 3,
  // as the request does.
  uint8_t request[64] = {kCommandReportId, 0x01, 0x00, 0x01};
  uint32_t n = 0;
  ASSERT_TRUE(links.command.WriteReport(request, 64, n, 1000));
  EXPECT_EQ(n, 64u);

  uint8_t reply[64] = {};
  ASSERT_TRUE(links.command.ReadReport(reply, 64, n, 1000));
  EXPECT_EQ(reply[0], kCommandReportId);
  EXPECT_EQ(reply[3], 0x01);
  uint8_t note[3] = {};
  ASSERT_TRUE(links.notify.ReadReport(note, 3, n, 1000));
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(note[0], kNotificationReportId);
  // The notification's bytes after the id, 0x01 then 0x04, unpack little-endian to usage 0x0401.
  ASSERT_TRUE(links.notify.UnpackInputReport(note, n));
  EXPECT_EQ(links.notify.FirstInputUsage(), 0x0401);
  // Nothing else is queued on either side.
  EXPECT_FALSE(links.command.ReadReport(reply, 64, n, 20));
  EXPECT_FALSE(links.notify.ReadReport(note, 3, n, 20));
}

// A listener without time-out stays off the descriptor while commands are
// answered (their readers route its reports), and must still get every
// notification: those amid the answers and one after they stopped.
TEST(HidDevice, AListenerGetsEveryNotificationDuringAndAfterAnswers) {
  // Forty request/reply rounds run while the listener blocks with no time-out. At i = 5, 15, 25
  // and 35 the keyboard sends codes[0] to codes[3] in the middle of that traffic.
  KeyboardCollections links;
  ASSERT_TRUE(links.Open());
  const std::vector<uint16_t> codes = {0x0401, 0x0402, 0x1003, 0x11A7, 0x0403};
  auto listener = std::async(std::launch::async, [&] {
    std::vector<uint16_t> got;
    std::vector<uint8_t> report(links.notify.Caps().InputReportByteLength);
    uint32_t n = 0;
    // The loop ends when all five codes have arrived, or when a read fails, as it does after
    // CloseHidDevice.
    while (got.size() < codes.size() &&
           links.notify.ReadReport(report.data(), static_cast<uint32_t>(report.size()), n, INFINITE))
      if (links.notify.UnpackInputReport(report.data(), n)) got.push_back(links.notify.FirstInputUsage());
    return got;
  });
  for (size_t i = 0; i < 40; ++i) {
    if (i % 10 == 5) links.keyboard.Notify(KeyboardLink::Cable, codes[i / 10]);
    uint8_t frame[64] = {kCommandReportId, 0x01, 0x00, 0x01};
    uint32_t done = 0;
    ASSERT_TRUE(links.command.WriteReport(frame, 64, done, 1000));
    ASSERT_TRUE(links.command.ReadReport(frame, 64, done, 1000));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2));  // while the listener still stands off
  links.keyboard.Notify(KeyboardLink::Cable, codes.back());
  // Waiting is bounded at five seconds. If a notification was lost, closing the collection aborts
  // the unlimited read, so listener.get() still returns and the test fails instead of hanging.
  const bool ended = listener.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!ended) links.notify.CloseHidDevice();  // ends the listener's read
  EXPECT_TRUE(ended) << "a notification was lost";
  EXPECT_EQ(listener.get(), codes);
}

// Each code, including the largest, 0xFFFF, must come back from one read as a single decoded
// button usage.
TEST(HidDevice, NotificationReportsDecodeToTheirCode) {
  CVirtualBus bus;
  CVirtualKeyboard keyboard;
  std::string node = keyboard.Plug(bus, KeyboardLink::Cable, "kb");
  CHidDevice notify;
  ASSERT_TRUE(notify.OpenHidDevice(PathFor(node, 0x5055, 3), true, true, true, false));
  for (uint16_t code : {0x0401, 0x0402, 0x1003, 0x11A7, 0xFFFF}) {
    keyboard.Notify(KeyboardLink::Cable, code);
    std::vector<uint8_t> report(notify.Caps().InputReportByteLength);
    uint32_t n = 0;
    ASSERT_TRUE(notify.ReadReport(report.data(), static_cast<uint32_t>(report.size()), n, 1000));
    ASSERT_TRUE(notify.UnpackInputReport(report.data(), n));
    EXPECT_EQ(notify.FirstInputUsage(), code);
    auto table = notify.InputUsageTable();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_TRUE(table[0].isButton);
    EXPECT_TRUE(table[0].decoded);
  }
}

// The echo device sends nothing unasked, so this read can only end through the close. n starts at
// 99 to show that the aborted read resets the count to 0.
TEST(HidDevice, CloseFromAnotherThreadEndsAnUnlimitedRead) {
  CVirtualBus bus;
  std::string node = bus.Plug("echo", EchoDevice());
  CHidDevice hid;
  ASSERT_TRUE(hid.OpenHidDevice(PathFor(node, 0x5055, 4), true, true, true, false));
  auto reader = std::async(std::launch::async, [&] {
    uint8_t buffer[64];
    uint32_t n = 99;
    bool ok = hid.ReadReport(buffer, 64, n, INFINITE);
    return std::make_pair(ok, n);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  hid.CloseHidDevice();
  auto [ok, n] = reader.get();  // would never return without the abort
  EXPECT_FALSE(ok);
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(hid.IsOpen());

  // The object opens again and works.
  ASSERT_TRUE(hid.OpenHidDevice(PathFor(node, 0x5055, 4), true, true, true, false));
  uint8_t frame[64] = {kCommandReportId, 0, 0, 0x33};
  uint32_t done = 0;
  ASSERT_TRUE(hid.WriteReport(frame, 64, done, 1000));
  ASSERT_TRUE(hid.ReadReport(frame, 64, done, 1000));
  EXPECT_EQ(frame[3], 0x33);
}

// Unplugging the node while a read waits with no time-out must fail that read. Every later write
// and read must also fail at once, reporting 0 bytes.
TEST(HidDevice, VanishedNodeFailsWaitingAndLaterTransfers) {
  CVirtualBus bus;
  std::string node = bus.Plug("echo", EchoDevice());
  CHidDevice hid;
  ASSERT_TRUE(hid.OpenHidDevice(PathFor(node, 0x5055, 4), true, true, true, false));
  auto reader = std::async(std::launch::async, [&] {
    uint8_t buffer[64];
    uint32_t n = 0;
    return hid.ReadReport(buffer, 64, n, INFINITE);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  bus.Unplug("echo");
  EXPECT_FALSE(reader.get());
  uint8_t frame[64] = {kCommandReportId};
  uint32_t n = 0;
  EXPECT_FALSE(hid.WriteReport(frame, 64, n, 1000));
  EXPECT_FALSE(hid.ReadReport(frame, 64, n, 1000));
  EXPECT_EQ(n, 0u);
}

// One object keeps the node open and never reads. The probe opens and closes with different flags,
// and must find the node gone after the unplug even though the other handle still holds it.
TEST(HidDevice, PresenceCheckSeesAnUnplugEvenWhileTheNodeIsHeldButNotRead) {
  CVirtualBus bus;
  std::string node = bus.Plug("echo", EchoDevice());
  CHidDevice link;  // holds the node open; nothing reads it
  ASSERT_TRUE(link.OpenHidDevice(PathFor(node, 0x5055, 4), true, true, true, false));
  CHidDevice probe;
  EXPECT_TRUE(probe.OpenHidDevice(PathFor(node, 0x5055, 4), false, false, true, false));
  probe.CloseHidDevice();
  bus.Unplug("echo");
  EXPECT_FALSE(probe.OpenHidDevice(PathFor(node, 0x5055, 4), false, false, true, false));
}

TEST(HidDevice, WriteThatCannotGoTimesOutAndTheNextOneWorks) {
  // The device stops taking reports until the gate opens, so the socket
  // fills and a write has to wait.
  std::mutex gateLock;
  std::condition_variable gateCv;
  bool open = false;
  // The handler blocks every delivered report until the gate opens and returns no reply, so
  // nothing drains the socket.
  auto device = std::make_shared<CVirtualHidDevice>(KeyboardInfo(0x5055), [&](const uint8_t*, size_t) {
    std::unique_lock<std::mutex> lock(gateLock);
    gateCv.wait(lock, [&] { return open; });
    return std::vector<Report>{};
  });
  CVirtualBus bus;
  std::string node = bus.Plug("stuck", device);
  CHidDevice hid;
  ASSERT_TRUE(hid.OpenHidDevice(PathFor(node, 0x5055, 4), true, true, true, false));
  uint8_t frame[64] = {kCommandReportId};
  uint32_t n = 0;
  bool timedOut = false;
  // Writes with a 20 ms limit are repeated, at most 100000 times, until one fails because the
  // socket is full.
  for (int i = 0; i < 100000 && !timedOut; ++i) timedOut = !hid.WriteReport(frame, 64, n, 20);
  ASSERT_TRUE(timedOut);
  // A write that timed out reports 0 bytes sent.
  EXPECT_EQ(n, 0u);
  {
    std::lock_guard<std::mutex> lock(gateLock);
    open = true;
  }
  // open is set under the lock before notifying, so the blocked handler sees the change. Once it
  // drains, a write with a 5 s limit goes through whole.
  gateCv.notify_all();
  EXPECT_TRUE(hid.WriteReport(frame, 64, n, 5000));
  EXPECT_EQ(n, 64u);
}

TEST(HidDevice, RawOutputReportReachesTheDevice) {
  std::mutex lock;
  std::vector<Report> received;
  auto device = std::make_shared<CVirtualHidDevice>(KeyboardInfo(0x5055), [&](const uint8_t* r, size_t n) {
    std::lock_guard<std::mutex> guard(lock);
    received.emplace_back(r, r + n);
    return std::vector<Report>{};
  });
  CVirtualBus bus;
  std::string node = bus.Plug("raw", device);
  CHidDevice hid;
  // SetOutputReport on a closed object fails rather than sending anything.
  EXPECT_FALSE(hid.SetOutputReport(nullptr, 0));
  ASSERT_TRUE(hid.OpenHidDevice(PathFor(node, 0x5055, 4), true, true, true, false));
  const uint8_t frame[5] = {0x04, 9, 8, 7, 6};
  ASSERT_TRUE(hid.SetOutputReport(frame, sizeof frame));
  // Delivery to the handler is asynchronous, so the test polls RequestCount for up to about two
  // seconds before checking.
  for (int i = 0; i < 2000 && device->RequestCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::lock_guard<std::mutex> guard(lock);
  // Exactly one report arrives, equal to the 5 bytes sent, not padded to the collection's report
  // length.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], Report(frame, frame + 5));
}

TEST(HidDevice, DevicesOfAnotherProcessAttachThroughTheVirtualDir) {
  std::string dir = std::string(std::getenv("TARN_TEST_HOME")) + "/vdir";
  ::mkdir(dir.c_str(), 0700);
  emu::CVirtualSocketServer server(dir + "/echo.sock", EchoDevice());
  ASSERT_TRUE(server.IsListening());
  // A stray file and a dead socket are passed over.
  ::close(::open((dir + "/notes.txt").c_str(), O_CREAT | O_WRONLY, 0600));
  ::close(::open((dir + "/dead.sock").c_str(), O_CREAT | O_WRONLY, 0600));

  CVirtualBus bus(dir);
  std::vector<HidInterfaceEntry> entries;
  EnumerateHidInterfaces(entries);
  std::vector<HidInterfaceEntry> ours;
  for (auto& e : entries)
    if (e.node.rfind(dir, 0) == 0) ours.push_back(e);
  ASSERT_EQ(ours.size(), 4u);
  EXPECT_EQ(ours[3].node, dir + "/echo.sock");
  EXPECT_EQ(ours[3].usagePage, 0xFF1C);
  EXPECT_EQ(GetCollectionFromPath(ours[3].path), 4);

  CHidDevice hid;
  ASSERT_TRUE(hid.OpenHidDevice(ours[3].path, true, true, true, false));
  uint8_t frame[64] = {kCommandReportId, 0, 0, 0x42, 7};
  uint32_t n = 0;
  ASSERT_TRUE(hid.WriteReport(frame, 64, n, 1000));
  uint8_t reply[64] = {};
  ASSERT_TRUE(hid.ReadReport(reply, 64, n, 1000));
  EXPECT_EQ(n, 64u);
  // The echo reply keeps the chosen bytes 0x42 and 7 at indexes 3 and 4.
  EXPECT_EQ(reply[3], 0x42);
  EXPECT_EQ(reply[4], 7);
}

// The locked node is a regular file with mode 0, and the child switches to uid 65534 when it runs
// as root. The exit code says what happened: 3 if the switch failed, 1 if the open succeeded, 2 if
// the debug output lacked the node path, the system error text or the permission hint, and 0
// otherwise.
TEST(HidDevice, UnreadableNodeSaysWhyInTheDebugOutput) {
  // Rights only bite for an ordinary user, so the open runs in a child that
  // drops to one.
  std::string node = std::string(std::getenv("TARN_TEST_HOME")) + "/hidraw-locked";
  ::close(::open(node.c_str(), O_CREAT | O_WRONLY, 0600));
  ::chmod(node.c_str(), 0);
  std::string path = PathFor(node, 0x5055, 4);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::getuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
    std::string seen;
    SetDebugSink([&](const std::string& line) { seen += line; });
    CHidDevice hid;
    bool opened = hid.OpenHidDevice(path, true, true, true, false);
    bool said = seen.find(node) != std::string::npos && seen.find("Permission denied") != std::string::npos &&
                seen.find("no permission") != std::string::npos;
    ::_exit(opened ? 1 : said ? 0 : 2);
  }
  int status = 0;
  // The parent requires a normal exit with status 0.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tarn
