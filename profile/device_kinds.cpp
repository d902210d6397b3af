/*
 * Holds one table row per device kind and finds rows by kind, device type, category or page row.
 * Every lookup but KindRow scans the rows in order and returns the first match or null, and
 * CategoryOfType turns a miss into 0.
 */
#include "profile/device_kinds.h"

#include <array>

namespace tarn {
namespace {

// Rows must stay in DeviceKind value order, because KindRow indexes this array by the enum's
// value.
constexpr std::array<DeviceKindRow, kDeviceKindCount> kKinds{{
    {DeviceKind::Mouse, 0, kCategoryMouse, 1, 2, 6, "mouse"},
    {DeviceKind::Keyboard, 1, kCategoryKeyboard, 0, 1, 9, "keyboard"},
    {DeviceKind::MousePad, 2, kCategoryMousePad, 2, 3, 0, "MousePad"},
    {DeviceKind::Headset, 3, kCategoryHeadset, 3, 7, 0, "HD"},
}};

template <class Match>
const DeviceKindRow* FindKind(Match match) {
  for (const DeviceKindRow& row : kKinds)
    if (match(row)) return &row;
  return nullptr;
}

}  // namespace

const DeviceKindRow& KindRow(DeviceKind kind) { return kKinds[static_cast<size_t>(kind)]; }

const DeviceKindRow* KindRowOfType(uint16_t deviceType) {
  // Zero is refused first because kinds without a receiver keep receiverType 0; without this check
  // type 0 would match the MousePad row.
  if (deviceType == 0) return nullptr;
  return FindKind([&](const DeviceKindRow& r) { return r.cableType == deviceType || r.receiverType == deviceType; });
}

const DeviceKindRow* KindRowOfCategory(int category) {
  return FindKind([&](const DeviceKindRow& r) { return r.category == category; });
}

const DeviceKindRow* KindRowOfPageRow(int pageRow) {
  return FindKind([&](const DeviceKindRow& r) { return r.pageRow == pageRow; });
}

int CategoryOfType(uint16_t deviceType) {
  const DeviceKindRow* row = KindRowOfType(deviceType);
  return row != nullptr ? row->category : 0;
}

}  // namespace tarn
