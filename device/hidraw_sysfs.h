#pragma once
// What the kernel tells of a hidraw node in sysfs and not through the node
// itself. Its class entry ("<class>/hidrawN") links to the node's folder
// under its HID device, whose "device" link (relative, as the kernel writes
// it) leads to the HID device folder ".../1-1/1-1:1.1/0003:320F:5055.000A":
// its parent is the USB interface, the interface's parent the USB device.
#include <cstdint>
#include <string>

namespace tarn {

inline constexpr const char* kHidrawClassFolder = "/sys/class/hidraw";

// The HID device folder of a node ("hidraw5" or "/dev/hidraw5"), resolved;
// empty when sysfs does not have it.
std::string HidrawDeviceFolder(const std::string& classFolder, const std::string& node);
// The USB device's release number (bcdDevice, "0100" for 1.00), which the
// node's own information leaves out; 0 when it cannot be read.
uint16_t HidrawReleaseNumber(const std::string& classFolder, const std::string& node);

}  // namespace tarn
