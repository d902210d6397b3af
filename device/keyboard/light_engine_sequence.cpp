// The user effect sequence (modes 0, 19 and above 30) and the per-key
// effects that overwrite single LEDs after every mode step.
#include <algorithm>

#include "device/keyboard/light_engine.h"
#include "device/light/light_steps.h"

namespace tarn::keyboard {

using light::kColourWheel;
using light::Rgb;
using light::Scale8;

// The sequence lock is held for the whole step. An index left past the end of the list restarts at
// 0. Every call counts a pass; most modes redraw only when the pass count reaches the step's
// period, and the step moves on once its time has run out.
void CKeyboardLightEngine::RunSequence() {
  std::lock_guard<std::mutex> lock(m_csSequence);
  if (m_effects.empty()) {
    PutAll({0, 0, 0}, 0);
    return;
  }
  if (m_nStepIndex >= m_effects.size()) m_nStepIndex = 0;
  const LightEffectStep& step = m_effects[m_nStepIndex];
  const uint8_t bright = light::BrightnessOf(step.brightness);
  const uint8_t count = light::BlinkPeriodOf(step.speed);
  const Rgb own{step.red, step.green, step.blue};
  const uint32_t now = m_clock.TickCount();
  m_nSeqPass = static_cast<uint8_t>(m_nSeqPass + 1);

  // Mode 3 and unknown modes draw nothing, but their step time still runs.
  switch (step.regMode) {
    case 0:  // breathing
      if (m_nSeqPass >= count) {
        m_nSeqPhase = static_cast<uint8_t>(m_nSeqPhase + 1 >= 128 ? 0 : m_nSeqPhase + 1);
        m_nSeqPass = 0;
        PutAll(step.multiColor != 0 ? kColourWheel[0] : own, Scale8(bright, light::kBreath[m_nSeqPhase]));
      }
      break;
    case 1:  // static
      if (m_nSeqPass >= count) {
        m_nSeqPhase = static_cast<uint8_t>(m_nSeqPhase >= 8 ? 0 : m_nSeqPhase + 1);
        m_nSeqPass = 0;
        PutAll(own, bright);
      }
      break;
    // The blink toggles by clock time at the keyboard's own speed, not the step's. Its hue is
    // phase + 14 unless phase + 78 wraps below 64 in uint8_t. For example, phase 10 gives 88 and
    // hue 24, while phase 180 gives 2 and hue 0.
    case 2: {  // blink at the keyboard's own speed
      m_nSeqPhase = static_cast<uint8_t>(m_nSeqPhase + 1 >= 128 ? 0 : m_nSeqPhase + 1);
      if (m_nSeqPass >= count) m_nSeqPass = 0;
      // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
      if (now - m_nSeqLastToggle >= light::BlinkPeriodOf(m_lightState.speed) * light::kBlinkUnitMs) {
        m_bSeqBlinkOn = m_bSeqBlinkOn != 0 ? 0 : 1;
        m_nSeqLastToggle = now;
        m_nSeqBlinkHue = static_cast<uint8_t>(m_nSeqPhase + 78) >= 64 ? static_cast<uint8_t>(m_nSeqPhase + 14) : 0;
      }
      if (m_bSeqBlinkOn != 0)
        PutAll(step.multiColor != 0 ? kColourWheel[m_nSeqBlinkHue] : own, bright);
      else
        PutAll({0, 0, 0}, 0);
      break;
    }
    // With a direction set, the start runs backward. Phase 10 gives (256 − 10 − 64) % 256 = 182,
    // and phase 0 gives 192, capped to 191. Otherwise the start is phase + 1, wrapping 192 to 0.
    // Each LED index then adds 12 hue steps.
    case 4:  // wave along the LED indices
      if (m_nSeqPass >= count) {
        m_nSeqPhase = static_cast<uint8_t>(m_nSeqPhase + 1 >= 192 ? 0 : m_nSeqPhase + 1);
        m_nSeqPass = 0;
        unsigned start;
        if (step.direction != 0) {
          start = (256u - m_nSeqPhase - 64u) % 256u;
          if (start >= 192) start = 191;
        } else {
          start = m_nSeqPhase + 1u;
          if (start >= 192) start = 0;
        }
        for (unsigned j = 0; j < kLedCount; ++j) {
          if (step.multiColor != 0)
            Put(j, kColourWheel[(start + 12 * j) % 192], bright);
          else
            Put(j, own, Scale8(bright, light::kWave[(start + 12 * (j + 1)) % 96]));
        }
      }
      break;
    case 5:  // colour cycle
      // Colour cycle takes its period from StepPeriodOf, not from the blink period used above.
      if (m_nSeqPass >= StepPeriodOf(0, step.speed)) {
        m_nSeqPhase = static_cast<uint8_t>(m_nSeqPhase + 1 >= 192 ? 0 : m_nSeqPhase + 1);
        m_nSeqPass = 0;
        PutAll(kColourWheel[m_nSeqPhase], bright);
      }
      break;
    default:
      break;
  }
  // The uint8_t pass count is reset before it can wrap.
  if (m_nSeqPass >= 255) m_nSeqPass = 0;
  // The step moves on only when its time is strictly exceeded; the last step wraps to the first.
  if (now - m_nStepStart > step.time) {
    m_nStepIndex = m_nStepIndex + 1 >= m_effects.size() ? 0 : m_nStepIndex + 1;
    m_nStepStart = now;
  }
}

// m_perKey is rebuilt to the list's size with default state, and RunPerKeyEffects indexes it by
// the same positions.
void CKeyboardLightEngine::ResetPerKeyLocked() {
  m_perKey.assign(m_lightList.size(), PerKeyState{});
  const uint32_t now = m_clock.TickCount();
  m_bPerKeyEveryPass = false;
  for (std::size_t i = 0; i < m_lightList.size(); ++i) {
    const LightListEntry& e = m_lightList[i];
    m_perKey[i].blinkPeriodMs = light::BlinkPeriodOf(e.speed) * light::kBlinkUnitMs;
    m_perKey[i].lastToggle = now;
    // Breathing and colour cycle count passes, a blink looks at the clock;
    // static and off entries draw the same on every pass.
    if (i < kLedCount && ((e.regMode == 0 && e.present != 0) || e.regMode == 2 || (e.regMode == 3 && e.present != 0)))
      m_bPerKeyEveryPass = true;
  }
}

// When advance is false, the current state is redrawn without moving it. Entries beyond kLedCount
// are ignored.
void CKeyboardLightEngine::RunPerKeyEffects(bool advance) {
  if (m_lightList.empty()) return;
  const uint32_t now = m_clock.TickCount();
  for (std::size_t i = 0; i < m_lightList.size() && i < kLedCount; ++i) {
    const LightListEntry& e = m_lightList[i];
    PerKeyState& k = m_perKey[i];
    const unsigned led = static_cast<unsigned>(i);
    const uint8_t bright = light::BrightnessOf(e.brightness);
    const Rgb own{e.red, e.green, e.blue};
    switch (e.regMode) {
      case 0:  // breathing
        if (e.present == 0) break;
        if (advance) {
          // Each advance steps the breath by the speed, capped at 4, plus 4, so by 4 to 8. With
          // speed 9 the step is 8, so one breath takes 16 advances before the hue moves on.
          unsigned level = k.breath + std::min<unsigned>(e.speed, 4) + 4u;
          if (level >= 128) {
            level = 0;
            const unsigned hue = k.hue + 1u;
            k.hue = static_cast<uint8_t>(hue > 192 ? 191 : hue);
          }
          k.breath = static_cast<uint8_t>(level);
        }
        Put(led, e.multiColor != 0 ? kColourWheel[k.hue] : own, Scale8(light::kBreath[k.breath], bright));
        break;
      case 1:  // static
        Put(led, own, bright);
        break;
      case 2:  // blink with the entry's own period
        // The blink is timed only on advancing passes. Each toggle also moves the hue 14 steps,
        // wrapping to 0 past 191.
        if (advance && now - k.lastToggle >= k.blinkPeriodMs) {
          k.blinkOn = k.blinkOn != 0 ? 0 : 1;
          k.lastToggle = now;
          const unsigned hue = k.hue + 14u;
          k.hue = static_cast<uint8_t>(hue > 191 ? 0 : hue);
        }
        if (k.blinkOn != 0)
          Put(led, e.multiColor != 0 ? kColourWheel[k.hue] : own, bright);
        else
          Put(led, {0, 0, 0}, 0);
        break;
      case 3:  // colour cycle
        if (e.present == 0) break;
        if (advance) {
          k.counter = static_cast<uint8_t>(k.counter + 1);
          // The hue moves one step each time the counter reaches the speed's period.
          if (k.counter >= light::BlinkPeriodOf(e.speed)) {
            k.counter = 0;
            k.hue = static_cast<uint8_t>(k.hue >= 191 ? 0 : k.hue + 1);
          }
        }
        Put(led, kColourWheel[k.hue], bright);
        break;
      case 4:
        Put(led, {0, 0, 0}, 0);
        break;
      default:
        break;
    }
  }
}

}  // namespace tarn::keyboard
