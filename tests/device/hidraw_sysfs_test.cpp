// What sysfs tells of a hidraw node, over a tree laid out as the kernel's:
// relative links from the class entry to the node and from the node to its
// HID device, under the USB interface and device folders.
#include "device/hidraw_sysfs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tarn {
namespace {

namespace fs = std::filesystem;

class HidrawSysfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("TARN_TEST_HOME");
    m_root = fs::path(home ? home : "/tmp") / ("hidraw_sysfs_" + std::to_string(::getpid()));
    fs::remove_all(m_root);
    const fs::path hid = m_root / "devices/usb1/1-1/1-1:1.1/0003:320F:5055.000A";
    fs::create_directories(hid / "hidraw/hidraw5");
    fs::create_directories(m_root / "class");
    fs::create_symlink("../../../0003:320F:5055.000A", hid / "hidraw/hidraw5/device");
    fs::create_symlink("../devices/usb1/1-1/1-1:1.1/0003:320F:5055.000A/hidraw/hidraw5", m_root / "class/hidraw5");
  }
  void TearDown() override { fs::remove_all(m_root); }
  std::string Class() const { return (m_root / "class").string(); }
  void WriteRelease(const std::string& text) { std::ofstream(m_root / "devices/usb1/1-1/bcdDevice") << text; }

  fs::path m_root;
};

TEST_F(HidrawSysfsTest, TheNodesDeviceAndItsReleaseNumber) {
  EXPECT_EQ(HidrawDeviceFolder(Class(), "/dev/hidraw5"),
            (m_root / "devices/usb1/1-1/1-1:1.1/0003:320F:5055.000A").string());
  struct Case {
    const char* bcdDevice;  // nullptr: no such file
    uint16_t release;
  } cases[] = {{"0105\n", 0x0105}, {"0100", 0x0100}, {"zz\n", 0}, {"12345\n", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    fs::remove(m_root / "devices/usb1/1-1/bcdDevice");
    if (c.bcdDevice != nullptr) WriteRelease(c.bcdDevice);
    EXPECT_EQ(HidrawReleaseNumber(Class(), "/dev/hidraw5"), c.release) << (c.bcdDevice ? c.bcdDevice : "none");
  }
  WriteRelease("0105\n");
  EXPECT_EQ(HidrawReleaseNumber(Class(), "hidraw5"), 0x0105);
  EXPECT_EQ(HidrawReleaseNumber(Class(), "/dev/hidraw6"), 0) << "a node sysfs does not have";
  EXPECT_EQ(HidrawDeviceFolder(Class(), "/dev/hidraw6"), "");
}

}  // namespace
}  // namespace tarn
