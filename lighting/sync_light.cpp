/*
 * Maps the five common sync kinds to each device category's own mode number and back, builds step
 * parameters from a light state, and steps and paces the shared effect. The thread asks
 * CSyncLightPacer whether a step is due, then calls CSyncLightEffect::Step once and writes that
 * one entry to every LED. The effect keeps its phase and hues between calls, so one effect object
 * is stepped in order and its colours follow from the previous steps.
 */
#include "lighting/sync_light.h"

#include <algorithm>
#include <array>

#include "device/light/light_steps.h"
#include "device/light/light_tables.h"

namespace tarn::lighting {

namespace {

// Modes by kind; columns keyboard, mouse, mouse pad and headset.
constexpr std::array<std::array<uint8_t, 3>, kSyncKindCount> kSyncModes = {{
    {5, 2, 2},   // breathing
    {6, 3, 3},   // static
    {23, 4, 4},  // blink
    {4, 1, 1},   // colour cycle
    {20, 9, 8},  // off
}};

// Column of kSyncModes for a category: keyboard 0, mouse 1, and mouse pad (3) and headset (7)
// share column 2, so they use the same mode numbers; -1 makes both lookups return nothing.
int ColumnOf(int category) {
  switch (category) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
    case 7:
      return 2;
    default:
      return -1;
  }
}

LightColor Entry(light::Rgb c, uint8_t brightness) { return LightColor{c.r, c.g, c.b, brightness}; }

}  // namespace

std::optional<uint8_t> SyncModeOf(unsigned kind, int category) {
  const int column = ColumnOf(category);
  if (column < 0 || kind >= kSyncKindCount) return std::nullopt;
  return kSyncModes[kind][static_cast<unsigned>(column)];
}

// Scans the kinds in order and returns the first whose mode matches; mode 3 on a mouse (column 1)
// gives kSyncStatic, while mode 3 on a keyboard matches no row.
std::optional<SyncKind> SyncKindOf(uint8_t mode, int category) {
  const int column = ColumnOf(category);
  if (column < 0) return std::nullopt;
  for (unsigned kind = 0; kind < kSyncKindCount; ++kind)
    if (kSyncModes[kind][static_cast<unsigned>(column)] == mode) return static_cast<SyncKind>(kind);
  return std::nullopt;
}

SyncLightParams MakeSyncLightParams(SyncKind kind, const LightState& state) {
  SyncLightParams p;
  p.kind = kind;
  // Clamped because light and speed index five-row tables; a stored 9 becomes 4.
  p.light = std::min<uint8_t>(state.light, 4);
  p.speed = std::min<uint8_t>(state.speed, 4);
  p.fx = state.fx;
  p.multiColor = state.multiColor;
  p.red = state.red;
  p.green = state.green;
  p.blue = state.blue;
  return p;
}

LightColor CSyncLightEffect::Step(const SyncLightParams& p, uint32_t now) {
  const light::Rgb own{p.red, p.green, p.blue};
  const uint8_t bright = light::BrightnessOf(p.light);
  switch (p.kind) {
    case kSyncBreathing: {
      // The phase moves through 128 positions, and m_phase & 0x7F keeps the kBreath index within
      // 0-127 whatever StepPhase returns.
      m_phase = light::StepPhase(p.fx, 128, m_phase, 1);
      light::Rgb c = own;
      if (p.multiColor) {
        // With multiColor the hue moves 16 wheel positions, but only while the phase is 0 or 1, so
        // the colour holds through the rest of a breath.
        if (m_phase <= 1) m_breathHue = light::StepPhase(1, 192, m_breathHue, 16);
        c = light::kColourWheel[m_breathHue];
      }
      return Entry(c, light::Scale8(bright, light::kBreath[m_phase & 0x7F]));
    }
    case kSyncStatic:
      return Entry(own, bright);
    case kSyncBlink: {
      // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond clock;
      // the interval is the speed's blink period times kBlinkUnitMs.
      if (now - m_lastToggle >= uint32_t{light::BlinkPeriodOf(p.speed)} * light::kBlinkUnitMs) {
        m_blinkOn = m_blinkOn ? 0 : 1;
        m_lastToggle = now;
        // The hue moves at every toggle, on or off, so visible flashes step 28 positions apart (0
        // on, 14 off, 28 on), wrapping to 0 at kHueCount.
        m_blinkHue = static_cast<uint8_t>(m_blinkHue + 14);
        if (m_blinkHue >= light::kHueCount) m_blinkHue = 0;
      }
      // The off half of a blink: an all-zero entry.
      if (!m_blinkOn) return LightColor{};
      return Entry(p.multiColor ? light::kColourWheel[m_blinkHue] : own, bright);
    }
    case kSyncColourCycle:
      m_cycleHue = light::StepPhase(1, 192, m_cycleHue, 1);
      return Entry(light::kColourWheel[m_cycleHue], bright);
    default:
      return LightColor{};
  }
}

// False when the inner pacer reports no pass; otherwise, once its counted ticks reach the speed's
// blink period, the count is reset to 0 so the next step needs a full period again.
bool CSyncLightPacer::OnPass(uint32_t now, uint8_t speed, uint32_t upTo) {
  if (!m_pacer.OnPass(light::LightClockOf(now), upTo)) return false;
  uint32_t& ticks = m_pacer.Ticks();
  if (ticks < light::BlinkPeriodOf(speed)) return false;
  ticks = 0;
  return true;
}

// Remaining ticks of the period (period 6 with 4 counted gives 2), or 1 when the count already
// reached it, as after a switch to a shorter period, so the loop never waits zero ticks.
uint32_t CSyncLightPacer::TicksToNextStep(uint8_t speed) {
  const uint32_t period = light::BlinkPeriodOf(speed);
  const uint32_t ticks = m_pacer.Ticks();
  return ticks < period ? period - ticks : 1;
}

}  // namespace tarn::lighting
