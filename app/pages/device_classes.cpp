/*
 * Keeps the program's device-class table in a function-local static and answers lookups over it by
 * command-interface ids, by kind and by page class; each lookup returns the first matching row in
 * table order, or null. Returned pointers point into the table, so a later SetDeviceClasses call
 * leaves them dangling.
 */
#include "app/pages/device_classes.h"

#include "device/device_identity.h"
#include "ui/ui_string.h"

namespace tarn {
namespace {

std::vector<DeviceClassRow>& Table() {
  static std::vector<DeviceClassRow> table;
  return table;
}

}  // namespace

void SetDeviceClasses(std::vector<DeviceClassRow> rows) { Table() = std::move(rows); }
const std::vector<DeviceClassRow>& DeviceClasses() { return Table(); }

const DeviceClassRow* FindDeviceClass(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role) {
  // Only the command role can match; any other role gets null without searching.
  if (role != kRoleCommand) return nullptr;
  for (const DeviceClassRow& row : Table())
    if (row.vendorId == vendorId && row.productId == productId && KindRow(row.kind).cableType == deviceType)
      return &row;
  return nullptr;
}

const DeviceClassRow* FindDeviceClassOfKind(DeviceKind kind) {
  for (const DeviceClassRow& row : Table())
    if (row.kind == kind) return &row;
  return nullptr;
}

const DeviceClassRow* FindDeviceClassByPage(const std::string& pageClass) {
  for (const DeviceClassRow& row : Table())
    if (EqualsNoCase(row.pageClass, pageClass)) return &row;
  return nullptr;
}

}  // namespace tarn
