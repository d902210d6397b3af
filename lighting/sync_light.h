#pragma once
// Synchronised lighting: one software effect that the main window steps and
// writes into the LED entries of every device taking part. A device class
// has its own mode number for each of the five common kinds; the steps use
// the shared effect tables, so every device shows the same colour at once.
#include <cstdint>
#include <optional>

#include "device/light/light_clock.h"
#include "profile/profile_records.h"

namespace tarn::lighting {

enum SyncKind : uint8_t { kSyncBreathing = 0, kSyncStatic, kSyncBlink, kSyncColourCycle, kSyncOff };
inline constexpr unsigned kSyncKindCount = 5;

// The mode a device category (1 keyboard, 2 mouse, 3 mouse pad, 7 headset)
// uses for a kind; nothing for an unknown category or kind.
std::optional<uint8_t> SyncModeOf(unsigned kind, int category);
// The kind a category's mode stands for; nothing when the mode has none.
std::optional<SyncKind> SyncKindOf(uint8_t mode, int category);

// What the steps read: written on the UI thread, copied by the thread.
struct SyncLightParams {
  uint8_t kind = kSyncOff;
  uint8_t light = 0;  // 0-4
  uint8_t speed = 0;  // 0-4
  uint8_t fx = 0;
  uint8_t multiColor = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const SyncLightParams&) const = default;
};
// The parameters of a light state; brightness and speed index tables, so
// values outside 0-4 become 4.
SyncLightParams MakeSyncLightParams(SyncKind kind, const LightState& state);

// The effect state, 0 at start, and one step of each kind. Every LED gets
// the same entry.
class CSyncLightEffect {
 public:
  LightColor Step(const SyncLightParams& params, uint32_t now);

  uint8_t Phase() const { return m_phase; }

 private:
  uint8_t m_phase = 0;
  uint8_t m_breathHue = 0;
  uint8_t m_cycleHue = 0;
  uint8_t m_blinkOn = 0;
  uint8_t m_blinkHue = 0;
  uint32_t m_lastToggle = 0;
};

// Paces the steps: a tick is counted each time the light clock moves, and a
// step is due every K[speed] ticks (the same row for every kind).
class CSyncLightPacer {
 public:
  explicit CSyncLightPacer(uint32_t start = 0) : m_pacer(light::LightClockOf(start)) {}
  // True when a step is due at now (milliseconds). A loop that slept until
  // the next step says how many light ticks it slept through (upTo).
  bool OnPass(uint32_t now, uint8_t speed, uint32_t upTo = 1);
  // Light ticks until the next step at that speed (at least 1).
  uint32_t TicksToNextStep(uint8_t speed);

 private:
  light::CLightPacer m_pacer;
};

}  // namespace tarn::lighting
