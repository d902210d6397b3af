/*
 * Keeps one record per device key with its latest level, charge state and alert tracker, filled by
 * OnPowerStatus and dropped by OnDeviceGone; TooltipText lists the records in ascending key order,
 * as they sit in a std::map. A notification goes out from OnPowerStatus only when that device's
 * CBatteryAlerts reports something.
 */
#include "app/battery_status.h"

#include "app/desktop_entry.h"

namespace tarn {

CBatteryStatus::CBatteryStatus(CDesktopNotifications& notifications, Translate translate)
    : m_notifications(notifications), m_translate(std::move(translate)) {}

void CBatteryStatus::OnPowerStatus(int key, const std::string& nameId, const uint8_t* block, size_t length) {
  // Bytes 0, 1 and 3 are read, so a block shorter than four bytes is ignored.
  if (block == nullptr || length < 4) return;
  Device& device = m_devices[key];
  device.nameId = nameId;
  device.level = block[0];
  device.chargeState = block[1];
  BatteryAlert alert = device.alerts.Update(block[0], block[1], block[3] != 0);
  if (alert != BatteryAlert::None)
    m_notifications.Notify(m_translate(nameId), m_translate(BatteryAlertTextId(alert)), kApplicationId);
}

void CBatteryStatus::OnDeviceGone(int key) { m_devices.erase(key); }

std::string CBatteryStatus::TooltipText() const {
  std::string text = "Tarn";
  for (const auto& [key, device] : m_devices) {
    text += "\n" + m_translate(device.nameId) + ": " + std::to_string(device.level) + "%";
    if (device.chargeState == kPowerCharging) text += ", " + m_translate("battery_charging_text");
  }
  return text;
}

}  // namespace tarn
