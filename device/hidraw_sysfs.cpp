/*
 * Finds a hidraw node's USB release number by resolving its class entry to the HID device folder
 * and reading bcdDevice two folders above it.
 */
#include "device/hidraw_sysfs.h"

#include <cstdlib>
#include <fstream>

namespace tarn {

std::string HidrawDeviceFolder(const std::string& classFolder, const std::string& node) {
  // Takes "hidraw5" and "/dev/hidraw5" alike: without a slash, npos+1 wraps to 0 and keeps the
  // whole string.
  const std::string name = node.substr(node.find_last_of('/') + 1);
  if (name.empty()) return {};
  char* resolved = ::realpath((classFolder + "/" + name + "/device").c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string folder(resolved);
  std::free(resolved);
  return folder;
}

uint16_t HidrawReleaseNumber(const std::string& classFolder, const std::string& node) {
  const std::string folder = HidrawDeviceFolder(classFolder, node);
  if (folder.empty()) return 0;
  std::ifstream in(folder + "/../../bcdDevice");
  unsigned value = 0;
  // The text is read as hex ("0100" gives 0x100); unreadable text or a value above 16 bits gives
  // 0.
  if (!(in >> std::hex >> value) || value > 0xFFFF) return 0;
  return static_cast<uint16_t>(value);
}

}  // namespace tarn
