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

void StoreLightState(CVantorUSBDevice& device, const LightState& state, int screenWidth, int screenHeight) {
  KeepLightState(device, state);
  device.WriteSettingsRecord(nullptr, 0, 1, screenWidth, screenHeight);
}

}  // namespace tarn::lighting
