#pragma once
// The kinds of device the program knows, and every number each kind goes by:
// its page row (the order of the device pages and of the selector's kind
// numbers), its category (pages and panels), its variant index (the element
// of per-device arrays in shared data files), its device types on the cable
// and through the receiver, and its folder. One row per kind, so the
// numberings never drift apart.
#include <cstdint>
#include <string>

namespace tarn {

enum class DeviceKind : int { Mouse = 0, Keyboard = 1, MousePad = 2, Headset = 3 };
constexpr int kDeviceKindCount = 4;

// Device categories as the pages and panels use them.
enum DeviceCategory : int {
  kCategoryKeyboard = 1,
  kCategoryMouse = 2,
  kCategoryMousePad = 3,
  kCategoryHeadset = 7,
};

struct DeviceKindRow {
  DeviceKind kind;
  int pageRow;
  int category;
  int variantIndex;
  uint16_t cableType;     // device type on the cable (or the only one)
  uint16_t receiverType;  // device type through the receiver; 0 when none
  const char* folder;     // user and default data folder name
};

const DeviceKindRow& KindRow(DeviceKind kind);
// The row of a device type (cable or receiver), category or page row; null
// when no kind has it.
const DeviceKindRow* KindRowOfType(uint16_t deviceType);
const DeviceKindRow* KindRowOfCategory(int category);
const DeviceKindRow* KindRowOfPageRow(int pageRow);

// The category of a device type; 0 when unknown.
int CategoryOfType(uint16_t deviceType);

}  // namespace tarn
