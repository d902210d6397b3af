#pragma once
// The steps every lighting change of the main window ends with on a device:
// the state kept in the device and its profile, the profile saved and
// applied (on the caller's thread, the UI thread), and the settings record
// written to the device on the device's worker, so the window never waits.
#include <functional>

#include "profile/profile_records.h"

namespace tarn {
class CVantorUSBDevice;
}

namespace tarn::lighting {

// The state as the four little-endian words SetLightState takes.
void SetLightStateBytes(CVantorUSBDevice& device, const LightState& state);
// The state kept in the device and its profile, the profile saved and
// applied; the settings record is left to the caller.
void KeepLightState(CVantorUSBDevice& device, const LightState& state);
// KeepLightState, then the settings record written on the device's worker;
// `done` gets the write's result on the UI thread.
void StoreLightState(CVantorUSBDevice& device, const LightState& state, int screenWidth, int screenHeight,
                     std::function<void(int)> done = {});

}  // namespace tarn::lighting
