#pragma once
// The battery of every connected device as the desktop sees it: the tray
// icon's tooltip and the notifications of CBatteryAlerts. Fed on the UI
// thread with each power status a device reports.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "app/battery_alerts.h"
#include "app/desktop_notifications.h"

namespace tarn {

class CBatteryStatus {
 public:
  // Language text id to text in the current language.
  using Translate = std::function<std::string(const std::string&)>;

  CBatteryStatus(CDesktopNotifications& notifications, Translate translate);

  // A power status block (byte 0 level, 1 charge state, 3 wireless link) of
  // the device `key`, shown under the language text nameId.
  void OnPowerStatus(int key, const std::string& nameId, const uint8_t* block, size_t length);
  // The device left: no tooltip line; a later return starts afresh.
  void OnDeviceGone(int key);

  // "Tarn", then one line per device with a reading, e.g. "Keyboard: 80%,
  // charging".
  std::string TooltipText() const;

 private:
  struct Device {
    std::string nameId;
    int level = 0;
    int chargeState = 0;
    CBatteryAlerts alerts;
  };

  CDesktopNotifications& m_notifications;
  Translate m_translate;
  std::map<int, Device> m_devices;
};

}  // namespace tarn
