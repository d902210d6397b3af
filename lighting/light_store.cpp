#include "lighting/light_store.h"

#include "device/vantor_usb_device.h"
#include "lighting/light_panel_rules.h"

namespace tarn::lighting {

void SetLightStateBytes(CVantorUSBDevice& device, const LightState& state) {
  const LightStateWords words = PackLightState(state);
  device.SetLightState(words.first, words.second, words.third, words.group);
}

void KeepLightState(CVantorUSBDevice& device, const LightState& state) {
  SetLightStateBytes(device, state);
  device.SaveProfile();
  device.ApplyProfile();
}

void StoreLightState(CVantorUSBDevice& device, const LightState& state, int screenWidth, int screenHeight,
                     std::function<void(int)> done) {
  KeepLightState(device, state);
  // The record is taken now; changes that come while it waits make one write.
  device.PostSettingsWrite(screenWidth, screenHeight, std::move(done));
}

}  // namespace tarn::lighting
