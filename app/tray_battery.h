#pragma once
// The battery of the connected devices in the tray: the icon's tooltip and
// the desktop notifications, fed by every page's power status.
#include <functional>
#include <memory>
#include <string>

#include "app/battery_status.h"
#include "app/desktop_notifications.h"

namespace tarn {

class CDevicePages;
class CTrayIcon;

class CTrayBattery {
 public:
  using Translate = CBatteryStatus::Translate;

  CTrayBattery(CDevicePages& pages, CTrayIcon& tray, Translate translate);
  ~CTrayBattery();
  CTrayBattery(const CTrayBattery&) = delete;
  CTrayBattery& operator=(const CTrayBattery&) = delete;

  // After a device left or came back: drops the lines of hidden entries.
  void Refresh();
  std::string ToolTip() const { return m_status.TooltipText(); }

 private:
  CDevicePages& m_pages;
  CTrayIcon& m_tray;
  CDesktopNotifications m_notifications;
  CBatteryStatus m_status;
};

}  // namespace tarn
