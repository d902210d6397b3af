#include "app/battery_alerts.h"

namespace tarn {
namespace {

constexpr int kLowLevel = 15;
constexpr int kCriticalLevel = 5;
constexpr int kFullLevel = 100;

}  // namespace

BatteryAlert CBatteryAlerts::Update(int level, int chargeState, bool wireless) {
  if (level < 0 || level > kFullLevel) return BatteryAlert::None;
  if (chargeState == kPowerCharging) {
    // A new charge: the next discharge warns again.
    m_bLow15Sent = false;
    m_bLow5Sent = false;
    if (level >= kFullLevel && !m_bChargedSent) {
      m_bChargedSent = true;
      return BatteryAlert::Charged;
    }
    return BatteryAlert::None;
  }
  if (level < kFullLevel) m_bChargedSent = false;
  // On the cable the keyboard is powered; only a wireless one runs down. A
  // level that wobbles around a threshold does not warn twice.
  if (!wireless) return BatteryAlert::None;
  if (level <= kCriticalLevel && !m_bLow5Sent) {
    m_bLow5Sent = true;
    m_bLow15Sent = true;  // the worse news covers the milder one
    return BatteryAlert::Low5;
  }
  if (level <= kLowLevel && !m_bLow15Sent) {
    m_bLow15Sent = true;
    return BatteryAlert::Low15;
  }
  return BatteryAlert::None;
}

const char* BatteryAlertTextId(BatteryAlert alert) {
  switch (alert) {
    case BatteryAlert::Low15: return "battery_low_15_text";
    case BatteryAlert::Low5: return "battery_low_5_text";
    case BatteryAlert::Charged: return "battery_charged_text";
    case BatteryAlert::None: break;
  }
  return nullptr;
}

}  // namespace tarn
