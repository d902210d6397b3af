#include "lighting/light_store.h"

#include "device/vantor_usb_device.h"

namespace tarn::lighting {

namespace {
uint32_t Word(const std::array<uint8_t, 14>& b, unsigned at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
}  // namespace

void SetLightStateBytes(CVantorUSBDevice& device, const LightState& state) {
  const std::array<uint8_t, 14> b = state.Bytes();
  device.SetLightState(Word(b, 0), Word(b, 4), Word(b, 8), static_cast<uint16_t>(b[12] | b[13] << 8));
}

void StoreLightState(CVantorUSBDevice& device, const LightState& state, int screenWidth, int screenHeight) {
  SetLightStateBytes(device, state);
  device.SaveProfile();
  device.ApplyProfile();
  device.WriteSettingsRecord(nullptr, 0, 1, screenWidth, screenHeight);
}

}  // namespace tarn::lighting
