#pragma once
// Game-event lighting: other programs post "Game_Start", "Game_Kill",
// "Game_Death" and "Game_End" to switch the current device's light mode for
// a few seconds. wParam chooses the form, lParam carries the bytes; the
// previous mode is kept in the state's OldLedmode for the restore.
#include <cstdint>
#include <functional>

#include "profile/profile_records.h"

namespace tarn::lighting {

// How long an event's change lasts; a new event restarts it.
inline constexpr int kGameLightMs = 5000;

using HasModeFn = std::function<bool(unsigned mode)>;

// wParam 0: OldLedmode = the current mode (1 when outside 1-20), then mode,
// brightness, speed and effect from lParam's four bytes, low byte first.
// wParam 1 or 2: the mode from lParam's low byte. False, with the state
// untouched, for any other wParam and for a mode the device lacks.
bool ApplyGameEvent(LightState& state, int64_t wParam, int64_t lParam, const HasModeFn& hasMode);

// The restore: the mode becomes OldLedmode. False, with the state untouched,
// when the device lacks that mode.
bool RestoreGameLight(LightState& state, const HasModeFn& hasMode);

}  // namespace tarn::lighting
