#pragma once
// What the light panel needs of a device beyond the base operations and
// ILightStateDevice: the light modes it lists and the sound-light state,
// and, for a device with per-key colour groups, those groups. Every call
// runs on the UI thread; what goes to the device is posted to its worker.
#include <functional>
#include <string>
#include <vector>

#include "profile/profile_records.h"

namespace tarn {

class ILightPanelDevice {
 public:
  virtual ~ILightPanelDevice() = default;
  struct ModeList {
    std::vector<std::string> names;  // language text ids, by mode index
    std::vector<uint8_t> visible;    // one flag per mode; missing flags mean shown
    int maxLight = 4;
    int maxSpeed = 4;
  };
  virtual ModeList LightModes() const = 0;
  virtual AudioLightState GetAudioLight() const = 0;
  // Kept in the device and its profile (saved); nothing is sent.
  virtual void KeepAudioLight(const AudioLightState& audio) = 0;
};

class ICustomLightDevice {
 public:
  virtual ~ICustomLightDevice() = default;
  // The panel's custom group combo: what it selects and how it is shown
  // (null functions when the panel goes).
  virtual void SetCustomGroupView(std::function<int()> selected, std::function<void(unsigned)> show) = 0;
  // The custom group becomes the light state's and the profile's.
  virtual void SelectCustomGroup(unsigned group) = 0;
  // The group's colours become the LEDs; its table goes to the device.
  virtual void LoadCustomColours() = 0;
  // Every custom colour becomes the light colour (on) or black.
  virtual void FillCustomColours(bool on) = 0;
  // In the custom mode the LEDs take the light colour, kept in the group and
  // sent with the group's table; other modes change nothing.
  virtual void ColourCustomLeds(const std::vector<int>& leds) = 0;
};

}  // namespace tarn
