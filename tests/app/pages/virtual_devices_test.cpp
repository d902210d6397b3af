// The run options that put a keyboard without hardware on the bus, and the
// tool that serves one from another process.
#include "app/pages/virtual_devices.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "app/pages/known_device_list.h"
#include "emulator/virtual_bus.h"
#include "pages_test_support.h"
#include "platform/paths.h"
#include "ui/input_controls.h"
#include "tests/support/thread_sanitizer.h"

namespace tarn {
namespace {

// Builds an argv with "tarn" as the program name and a trailing null; argc leaves out the null.
// The pointers aim into the strings' own buffers, so the strings must not change afterwards.
struct Args {
  explicit Args(std::vector<std::string> list) : strings(std::move(list)) {
    pointers.push_back(const_cast<char*>("tarn"));
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(pointers.size()) - 1; }
  char** argv() { return pointers.data(); }
  std::vector<std::string> strings;
  std::vector<char*> pointers;
};

TEST(VirtualDevices, OptionValues) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  // The keyboard option takes cable, receiver or both, and an empty value fails. The HID version
  // may be hex or decimal (0x0103 and 259 are the same), but 0, anything above 0xFFFF, or a
  // non-integer fails.
  const Case cases[] = {
      {{}, true},
      {{"--other"}, true},
      {{"--virtual-keyboard=cable"}, true},
      {{"--virtual-keyboard=usb"}, false},
      {{"--virtual-keyboard="}, false},
      {{"--virtual-dir="}, false},
      {{"--virtual-dir=/tmp/nowhere", "--virtual-keyboard=receiver"}, true},
      {{"--virtual-keyboard=cable", "--virtual-hid-version=0x0103"}, true},
      {{"--virtual-keyboard=cable", "--virtual-hid-version=259"}, true},
      {{"--virtual-keyboard=cable", "--virtual-hid-version=0"}, false},
      {{"--virtual-keyboard=cable", "--virtual-hid-version=0x10000"}, false},
      {{"--virtual-keyboard=cable", "--virtual-hid-version=1.3"}, false},
  };
  for (const Case& c : cases) {
    Args args(c.args);
    EXPECT_EQ(SetUpVirtualDevices(args.argc(), args.argv()), c.ok) << (c.args.empty() ? "" : c.args[0]);
    // The error text is empty exactly when setup succeeded.
    EXPECT_EQ(VirtualDevicesError().empty(), c.ok);
    // Torn down after every case, so one case's virtual keyboard does not carry into the next.
    TearDownVirtualDevices();
  }
}

TEST(VirtualDevices, BothLinksGiveTheKeyboardOnItsCable) {
  Args args({"--virtual-keyboard=both"});
  ASSERT_TRUE(SetUpVirtualDevices(args.argc(), args.argv()));
  {
    test::PagesWindow w;
    w.pages->BuildInitialPages();
    w.pages->StartDiscovery();
    CVantorUSBDevice* keyboard = w.pages->PageForRow(1)->GetDevice();
    // Waits until the keyboard is current, its command channel is open and the receiver command
    // row (row 2) is connected. The channel is still expected not to be in receiver mode, so the
    // cable link is the one used.
    EXPECT_TRUE(test::WaitFor([&] {
      return w.pages->CurrentDevice() == keyboard && keyboard->m_cmdChannel.IsOpen() &&
             w.pages->KnownDevices().RowsSnapshot()[2].Connected;
    }));
    EXPECT_FALSE(keyboard->m_cmdChannel.IsReceiverMode());
    // Without a version option, the link reports 0x0100.
    EXPECT_EQ(keyboard->m_cmdChannel.m_hidWired.Attributes().VersionNumber, 0x0100);  // no version given
  }
  TearDownVirtualDevices();
}

TEST(VirtualDevices, ChosenHidVersionIsWhatTheLinkReports) {
  Args args({"--virtual-keyboard=cable", "--virtual-hid-version=0x0103"});
  ASSERT_TRUE(SetUpVirtualDevices(args.argc(), args.argv()));
  {
    test::PagesWindow w;
    w.pages->BuildInitialPages();
    w.pages->StartDiscovery();
    CVantorUSBDevice* keyboard = w.pages->PageForRow(1)->GetDevice();
    ASSERT_TRUE(test::WaitFor([&] { return keyboard->m_cmdChannel.IsOpen(); }));
    EXPECT_EQ(keyboard->m_cmdChannel.m_hidWired.Attributes().VersionNumber, 0x0103);
  }
  TearDownVirtualDevices();
}

TEST(VirtualDevices, ToolServesTheKeyboardFromAnotherProcess) {
  TARN_SKIP_QPROCESS_UNDER_TSAN();
  // The tool and the bus share a folder under the test home, or under /tmp when that variable is
  // unset.
  const char* home = std::getenv("TARN_TEST_HOME");
  const std::string dir = std::string(home ? home : "/tmp") + "/vkbd";
  EnsureFolder(dir);
  QProcess tool;
  tool.start(TARN_VKBD, {QString::fromStdString("--dir=" + dir), "--plug=cable"});
  ASSERT_TRUE(tool.waitForStarted());
  // The tool announces itself with a line starting "serving " before it takes commands.
  ASSERT_TRUE(tool.waitForReadyRead(5000));
  EXPECT_TRUE(tool.readLine().startsWith("serving "));
  // Each command is one line, and the tool must answer it with "ok".
  auto send = [&](const char* command) {
    tool.write(command);
    tool.write("\n");
    tool.waitForBytesWritten();
    EXPECT_TRUE(tool.waitForReadyRead(5000));
    EXPECT_EQ(tool.readLine().trimmed().toStdString(), "ok") << command;
  };
  {
    emu::CVirtualBus bus(dir);
    test::PagesWindow w;
    w.pages->BuildInitialPages();
    w.pages->StartDiscovery();
    CVantorUSBDevice* keyboard = w.pages->PageForRow(1)->GetDevice();
    CDeviceOptionUI* entry = w.pages->Entry(1);
    EXPECT_TRUE(test::WaitFor([&] { return entry->IsShown() && keyboard->m_cmdChannel.IsOpen(); }));
    send("battery 80");
    send("latency receiver 2");  // a slow link answers all the same
    // The keyboard is turned off before the receiver is plugged and the cable unplugged, so the
    // channel moves to the receiver but gets no answers there.
    send("off");
    send("plug receiver");
    send("unplug cable");
    // The keyboard is off: the receiver link does not answer, the entry goes.
    EXPECT_TRUE(test::WaitFor([&] { return keyboard->m_cmdChannel.IsReceiverMode() && !entry->IsShown(); }, 8000));
    send("on");
    EXPECT_TRUE(test::WaitFor([&] { return entry->IsShown(); }, 8000));
    auto* power = dynamic_cast<CMpDevicePowerUI*>(w.Tab("device_power_switch")->GetItemAt(1));
    ASSERT_NE(power, nullptr);
    // The 80% set before the keyboard went off is expected once it answers again through the
    // receiver, with the wireless logo shown.
    EXPECT_TRUE(test::WaitFor([&] { return power->FindSubControl("device_power_value")->GetText() == "80%"; }, 8000));
    EXPECT_FALSE(power->FindSubControl("device_wuxian_logo")->GetWidget()->isHidden()) << "on the receiver";
    send("unplug receiver");
    EXPECT_TRUE(test::WaitFor([&] { return !entry->IsShown() && !keyboard->m_cmdChannel.IsOpen(); }));
    EXPECT_TRUE(w.NoDeviceShown());
  }
  // quit ends the tool, which must exit with code 0.
  tool.write("quit\n");
  EXPECT_TRUE(tool.waitForFinished(5000));
  EXPECT_EQ(tool.exitCode(), 0);
}

}  // namespace
}  // namespace tarn
