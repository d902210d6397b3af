#pragma once
// When a device's power status deserves a desktop notification: a wireless
// device falling to 15 % and to 5 % (each once per discharge), and charging
// reaching full. One object per device, fed every power status it reports.
#include <cstdint>

namespace tarn {

enum class BatteryAlert { None, Low15, Low5, Charged };

// Power status byte 1: 0 discharging, 1 charging, 2 a third state.
constexpr int kPowerCharging = 1;

class CBatteryAlerts {
 public:
  // level in percent; chargeState as byte 1 of the power status; wireless:
  // the device runs on its wireless link (byte 3). A level above 100 is not a
  // reading and changes nothing.
  BatteryAlert Update(int level, int chargeState, bool wireless);

 private:
  bool m_bLow15Sent = false;
  bool m_bLow5Sent = false;
  bool m_bChargedSent = false;
};

// The language text id of an alert's message; null for None.
const char* BatteryAlertTextId(BatteryAlert alert);

}  // namespace tarn
