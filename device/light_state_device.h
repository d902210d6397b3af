#pragma once
// What the main window's lighting services and the light panel need of a
// device beyond the base operations: the device's own read of its light
// state and the light modes it offers. A device class with software
// lighting implements it beside CVantorUSBDevice.
#include "profile/profile_records.h"

namespace tarn {

class ILightStateDevice {
 public:
  virtual ~ILightStateDevice() = default;
  virtual LightState GetLightState() const = 0;
  // True when the mode index is one of the device's light modes.
  virtual bool HasLightMode(unsigned mode) const = 0;
};

}  // namespace tarn
