#pragma once
// The device classes the program serves: one row per class with everything
// a page is built from (its kind, its layout and page class, the counts of
// its picture, its device and page factories and the panels its page
// hosts). The program registers its table at start-up; the page builder,
// the control factory and the "WorkTool" answer read it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/vantor_usb_device.h"
#include "profile/device_kinds.h"

namespace tarn {

class CDevicePageUI;

struct DeviceClassRow {
  DeviceKind kind;
  const char* pageClass;  // the root element of the layout
  const char* layout;
  uint16_t vendorId;      // the command interface on the cable
  uint16_t productId;
  int ledCount;
  int keyCount;
  bool syncEnabled;
  const char* lightConfig;
  std::function<CDevicePageUI*()> createPage;                      // null: a plain page
  std::function<std::unique_ptr<CVantorUSBDevice>()> createDevice;  // null: the base alone
  std::function<void(CDevicePageUI&)> addPanels;                    // null: none
};

// Replaces the table. Rows keep their order: the order of the pages.
void SetDeviceClasses(std::vector<DeviceClassRow> rows);
const std::vector<DeviceClassRow>& DeviceClasses();

// The class whose command interface has these ids and device type (cable
// type of its kind, role command); null when none.
const DeviceClassRow* FindDeviceClass(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role);
const DeviceClassRow* FindDeviceClassOfKind(DeviceKind kind);
const DeviceClassRow* FindDeviceClassByPage(const std::string& pageClass);

// The same layouts for every class.
constexpr const char* kSelectorEntryLayout = "XML\\CustomControlXML\\DeviceOption.xml";
constexpr const char* kSelectorTabHeader = "tab_header_device";
constexpr const char* kPowerSwitchName = "device_power_switch";
constexpr const char* kPowerLayout = "XML\\CustomControlXML\\MpDevicePower.xml";

}  // namespace tarn
