/*
 * Applies a game event's packed bytes to a LightState and later puts back the saved mode. Each
 * target mode is checked with the optional hasMode callback before anything changes.
 */
#include "lighting/game_light.h"

namespace tarn::lighting {

namespace {
// Index 0 is the low byte: for 0x04030201, index 0 gives 1 and index 3 gives 4.
uint8_t ByteOf(int64_t value, unsigned index) {
  return static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * index));
}
}  // namespace

bool ApplyGameEvent(LightState& state, int64_t wParam, int64_t lParam, const HasModeFn& hasMode) {
  if (wParam != 0 && wParam != 1 && wParam != 2) return false;
  const uint8_t mode = ByteOf(lParam, 0);
  if (hasMode && !hasMode(mode)) return false;
  if (wParam == 0) {
    state.oldLedMode = state.selectItem >= 1 && state.selectItem <= 20 ? state.selectItem : 1;
    state.light = ByteOf(lParam, 1);
    state.speed = ByteOf(lParam, 2);
    state.fx = ByteOf(lParam, 3);
  }
  state.selectItem = mode;
  return true;
}

bool RestoreGameLight(LightState& state, const HasModeFn& hasMode) {
  if (hasMode && !hasMode(state.oldLedMode)) return false;
  state.selectItem = state.oldLedMode;
  return true;
}

}  // namespace tarn::lighting
