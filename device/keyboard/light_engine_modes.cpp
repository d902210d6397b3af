// The effect step of each hardware light mode, run on the light thread under
// the state lock. p below is m_nPhase.
#include <algorithm>

#include "device/keyboard/light_engine.h"
#include "device/light/base_light_steps.h"
#include "device/light/light_steps.h"

namespace tarn::keyboard {

using light::AddWrap;
using light::kColourWheel;
using light::Rgb;
using light::Scale8;
using light::StepPhase;

// Modes 7 and 25 share the key-glow step, and 23 and 27 share the blink step with fourColours
// false and true; any number without a case, such as 0, 19 or 29, leaves the LEDs untouched here.
void CKeyboardLightEngine::StepModeLocked(unsigned mode) {
  switch (mode) {
    case 1: StepColumnWave(); break;
    case 2: StepColumnWaveFine(); break;
    case 3: StepPathWave(); break;
    case 4: StepColourCycle(); break;
    case 5: StepBreathing(); break;
    case 6: StepStatic(); break;
    case 7:
    case 25: StepKeyGlow(); break;
    case 8: StepDriftingRipple(); break;
    case 9: StepHorizontalRipple(); break;
    case 10: StepSparkles(); break;
    case 11: StepHueCycle(); break;
    case 12: StepRowWave(); break;
    case 13: StepCentreRipple(); break;
    case 14: StepScriptedShow(); break;
    case 15: StepFastTwinkle(); break;
    case 16: StepBouncingRipple(); break;
    case 17: StepFixedColour(); break;
    case 18: StepMovingRings(); break;
    case 20: StepOff(); break;
    case 21: StepSnake(); break;
    case 22: StepTwinkle(); break;
    case 23: StepBlink(false); break;
    case 24: StepRain(); break;
    case 26: StepFourColourBreathing(); break;
    case 27: StepBlink(true); break;
    case 28: StepCustom(); break;
    case 30: StepAudioColour(); break;
    default: break;
  }
}

// Every LED of column c.
template <typename F>
static void ForColumn(unsigned c, F&& f) {
  // Entries at or above kLedCount mark positions in the column that have no LED and are skipped.
  for (uint8_t led : kColumnMatrix[c])
    if (led < kLedCount) f(led);
}

// In multicolour the phase moves around the 192-step hue wheel and each column is drawn 7 hue
// steps after the one before it. In single colour the same stagger indexes the 96-entry wave table
// instead, so the colour stays fixed and only the brightness travels.
void CKeyboardLightEngine::StepColumnWave() {
  const uint8_t s = Bright();
  if (m_lightState.multiColor != 0) {
    m_nPhase = StepPhase(m_lightState.fx, 192, m_nPhase, 1);
    uint8_t h = AddWrap(m_nPhase, 1, 192);
    for (unsigned c = 0; c < kColumns; ++c) {
      ForColumn(c, [&](unsigned led) { Put(led, kColourWheel[h], s); });
      h = AddWrap(h, 7, 192);
    }
  } else {
    m_nPhase = StepPhase(m_lightState.fx, 96, m_nPhase, 1);
    uint8_t k = AddWrap(m_nPhase, 1, 96);
    for (unsigned c = 0; c < kColumns; ++c) {
      ForColumn(c, [&](unsigned led) { Put(led, Colour(0), Scale8(s, light::kWave[k])); });
      k = AddWrap(k, 7, 96);
    }
  }
}

// This has the same shape as the column wave, but adjacent columns are only 2 hue steps apart, so
// fewer hues are on screen at once. The single-colour branch uses the 128-entry twinkle table in
// place of the wave.
void CKeyboardLightEngine::StepColumnWaveFine() {
  const uint8_t s = Bright();
  if (m_lightState.multiColor != 0) {
    m_nPhase = StepPhase(m_lightState.fx, 192, m_nPhase, 1);
    uint8_t h = m_nPhase;
    for (unsigned c = 0; c < kColumns; ++c) {
      ForColumn(c, [&](unsigned led) { Put(led, kColourWheel[h], s); });
      h = AddWrap(h, 2, 192);
    }
  } else {
    m_nPhase = StepPhase(m_lightState.fx, 128, m_nPhase, 1);
    uint8_t k = m_nPhase;
    for (unsigned c = 0; c < kColumns; ++c) {
      ForColumn(c, [&](unsigned led) { Put(led, Colour(0), Scale8(s, light::kTwinkle[k])); });
      k = AddWrap(k, 7, 128);
    }
  }
}

// The wave follows kLedOrder rather than the column grid, stepping 5 hues, or 5 wave entries, per
// LED along that order.
void CKeyboardLightEngine::StepPathWave() {
  const uint8_t s = Bright();
  if (m_lightState.multiColor != 0) {
    uint8_t h = StepPhase(m_lightState.fx, 192, m_nPhase, 1);
    m_nPhase = h;
    for (uint8_t led : kLedOrder) {
      Put(led, kColourWheel[h], s);
      h = AddWrap(h, 5, 192);
    }
  } else {
    // The phase moves here too, or the single-colour wave would stand still.
    uint8_t k = StepPhase(m_lightState.fx, 96, m_nPhase, 1);
    m_nPhase = k;
    for (uint8_t led : kLedOrder) {
      Put(led, Colour(0), Scale8(s, light::kWave[k]));
      k = AddWrap(k, 5, 96);
    }
  }
}

void CKeyboardLightEngine::StepColourCycle() { light::StepColourCycle(m_leds, kLedCount, m_lightState, m_nPhase); }

// The phase counts 0 to 127 and then restarts, whatever fx is, and one alpha drawn from the breath
// table lights every LED on that pass. In multicolour each column keeps the fixed hue 7 × its
// index.
void CKeyboardLightEngine::StepBreathing() {
  m_nPhase = static_cast<uint8_t>(m_nPhase + 1);
  if (m_nPhase >= 128) m_nPhase = 0;
  const uint8_t a = Scale8(Bright(), light::kBreath[m_nPhase]);
  for (unsigned c = 0; c < kColumns; ++c) {
    const Rgb colour = m_lightState.multiColor != 0 ? kColourWheel[7 * c] : Colour(0);
    ForColumn(c, [&](unsigned led) { Put(led, colour, a); });
  }
}

// In multicolour each ring k gets hue 138 − 12k, drawn only on LEDs that IsInOrder finds. In
// single colour the shared static step draws.
void CKeyboardLightEngine::StepStatic() {
  const uint8_t s = Bright();
  if (m_lightState.multiColor != 0) {
    for (unsigned k = 0; k < kRingCount; ++k)
      for (uint8_t led : kRingMatrix[k])
        if (led < kLedCount && IsInOrder(led) != kNoLed) Put(led, kColourWheel[138 - 12 * k], s);
  } else {
    light::StepStaticColour(m_leds, kLedCount, m_lightState);
  }
}

// A mark of 1 raises the level by 15 up to 255 and a mark of 2 lowers it by 5 down to 0; any other
// mark holds the level. The sums are formed in int, so they clamp instead of wrapping in uint8_t.
void CKeyboardLightEngine::StepKeyGlow() {
  const uint8_t s = Bright();
  for (unsigned i = 0; i < kLedCount; ++i) {
    if (m_keyMark[i] == 1) m_ledLevel[i] = static_cast<uint8_t>(std::min(m_ledLevel[i] + 15, 255));
    if (m_keyMark[i] == 2) m_ledLevel[i] = static_cast<uint8_t>(std::max(m_ledLevel[i] - 5, 0));
    Put(i, Colour(m_ledHue[i]), Scale8(s, m_ledLevel[i]));
  }
}

// Ripple cells are lit before the ripple spreads. Every LED then fades by 8 and its hue advances
// by 7 on each pass.
void CKeyboardLightEngine::StepDriftingRipple() {
  LightRippleCellsLocked();
  m_ripple.SpreadRipple();
  const uint8_t s = Bright();
  for (unsigned i = 0; i < kLedCount; ++i) {
    m_ledLevel[i] = light::FadeLevel(m_ledLevel[i], 8);
    m_ledHue[i] = StepPhase(1, 192, m_ledHue[i], 7);
    Put(i, Colour(m_ledHue[i]), Scale8(s, m_ledLevel[i]));
  }
}

void CKeyboardLightEngine::StepHorizontalRipple() {
  LightRippleCellsLocked();
  m_ripple.MergeRipple();
  for (unsigned i = 0; i < kLedCount; ++i) FadeLitLocked(i, 9);
}

// Six random picks are made per pass; the same LED can be picked twice and is simply relit. Picks
// whose order entry holds no LED are dropped.
void CKeyboardLightEngine::StepSparkles() {
  for (int n = 0; n < 6; ++n) {
    const unsigned r = static_cast<unsigned>(m_random.Next()) % kSparkle.size();
    const uint8_t led = kLedOrder[kSparkle[r]];
    if (led >= kLedCount) continue;
    m_ledHue[led] = RandomHue();
    m_ledLevel[led] = 255;
  }
  for (unsigned i = 0; i < kLedCount; ++i) FadeLitLocked(i, 10);
}

// Each LED steps its own hue by one, from 191 back to 0, so the hue offsets between LEDs are kept.
void CKeyboardLightEngine::StepHueCycle() {
  const uint8_t s = Bright();
  for (unsigned i = 0; i < kLedCount; ++i) {
    m_ledHue[i] = m_ledHue[i] >= 191 ? 0 : static_cast<uint8_t>(m_ledHue[i] + 1);
    Put(i, kColourWheel[m_ledHue[i]], s);
  }
}

// Each row is one hue band, 24 wheel steps after the row above it.
void CKeyboardLightEngine::StepRowWave() {
  m_nPhase = StepPhase(m_lightState.fx, 192, m_nPhase, 1);
  uint8_t h = AddWrap(m_nPhase, 1, 192);
  const uint8_t s = Bright();
  for (unsigned r = 0; r < kRows; ++r) {
    for (unsigned c = 0; c < kColumns; ++c) Put(kColumnMatrix[c][r], kColourWheel[h], s);
    h = AddWrap(h, 24, 192);
  }
}

// Spreading runs only when the stage has reached 2. Starting from 0, the stage goes 0→1, then 1→2,
// then at 2 it spreads and goes back to 1, so after the first pair of passes the ripple moves
// every second pass. Fading runs on every pass.
void CKeyboardLightEngine::StepCentreRipple() {
  const uint8_t bits = m_ripple.ColumnBits(9);
  if (bits == 1) m_ripple.SetCell(9, 0);
  if (bits == 64) m_ripple.SetCell(9, 6);
  if (m_nRippleStage > 1) {
    m_nRippleStage = 0;
    LightRippleCellsLocked();
    m_ripple.SpreadRipple();
  }
  m_nRippleStage = static_cast<uint8_t>(m_nRippleStage + 1);
  for (unsigned i = 0; i < kLedCount; ++i) FadeLitLocked(i, 13);
}

// Five stages run in turn, and m_nPhase serves as the row or pair counter. Stage 0 lights one
// script row per pass. Stage 1 lights pairs, then waits for LED 72 to go dark. Stage 2 seeds a
// ripple at 52. Stage 3 spreads it until LED 124 lights. Stage 4 waits for 124 to go dark, then
// clears and starts again.
void CKeyboardLightEngine::StepScriptedShow() {
  auto lightUp = [this](uint8_t led) {
    if (led >= kLedCount) return;
    m_ledLevel[led] = 255;
    if (m_lightState.multiColor != 0) m_ledHue[led] = RandomHue();
  };
  switch (m_nRippleStage) {
    case 0:
      if (m_nPhase < kScriptRowCount) {
        for (uint8_t led : kScriptRows[m_nPhase]) lightUp(led);
        ++m_nPhase;
      }
      if (m_nPhase >= kScriptRowCount) {
        m_nPhase = 0;
        m_nRippleStage = 1;
      }
      break;
    case 1:
      // Phases 0 to 30 give 31 passes, and the & 15 mask runs the pair table through 0 to 15 and
      // then 0 to 14.
      if (m_nPhase <= 30) {
        for (uint8_t led : kScriptPairs[m_nPhase & 15]) lightUp(led);
        ++m_nPhase;
      } else if (m_ledLevel[72] == 0) {
        m_nRippleStage = 2;
      }
      break;
    case 2:
      m_ripple.SeedRipple(52, 1);
      m_nRippleStage = 3;
      break;
    case 3:
      LightRippleCellsLocked();
      m_ripple.SpreadRipple();
      if (m_ledLevel[124] != 0) m_nRippleStage = 4;
      break;
    default:
      if (m_ledLevel[124] == 0) {
        m_ripple.Clear();
        m_nPhase = 0;
        m_nRippleStage = 0;
      }
      break;
  }
  // Fading on every pass, in every stage, is what lets LEDs 72 and 124 go dark and the stages move
  // on.
  for (unsigned i = 0; i < kLedCount; ++i) FadeLitLocked(i, 14);
}

// Here m_ledLevel acts as a position in the twinkle table, stepping by 2. For example, 190 + 2 =
// 192 restarts at 0 with a new random hue. The sum is kept in unsigned so it cannot wrap before
// the check.
void CKeyboardLightEngine::StepFastTwinkle() {
  const uint8_t s = Bright();
  for (uint8_t led : kOrderLeds) {
    unsigned level = m_ledLevel[led] + 2u;
    if (level >= 192) {
      level = 0;
      m_ledHue[led] = RandomHue();
    }
    m_ledLevel[led] = static_cast<uint8_t>(level);
    Put(led, Colour(m_ledHue[led]), Scale8(s, light::kTwinkle[level]));
  }
}

// The ripple reflects at columns 1 and 22 before it spreads, and only LEDs listed in kOrderLeds
// fade.
void CKeyboardLightEngine::StepBouncingRipple() {
  if (m_ripple.ColumnBits(1) == 1) m_ripple.SetCell(1, 0);
  if (m_ripple.ColumnBits(22) == 64) m_ripple.SetCell(22, 6);
  LightRippleCellsLocked();
  m_ripple.SpreadRipple();
  for (uint8_t led : kOrderLeds) FadeLitLocked(led, 16);
}

// zzccLedMode values 1, 2 and 3 pick hues 25, 70 and 95; any other value gives 174.
void CKeyboardLightEngine::StepFixedColour() {
  m_nPhase = 0;
  uint8_t h = 174;
  switch (m_lightState.zzccLedMode) {
    case 1: h = 25; break;
    case 2: h = 70; break;
    case 3: h = 95; break;
    default: break;
  }
  PutAll(kColourWheel[h], Bright());
}

void CKeyboardLightEngine::StepMovingRings() {
  m_nPhase = StepPhase(m_lightState.fx, 192, m_nPhase, 1);
  uint8_t a = m_nPhase;
  const uint8_t s = Bright();
  for (unsigned k = 0; k < kRingCount; ++k) {
    // The hue advances before the first ring too, so ring 0 is already 7 steps past the phase.
    a = AddWrap(a, 7, 192);
    for (uint8_t led : kRingMatrix[k])
      if (led < kLedCount && IsInOrder(led) != kNoLed) Put(led, kColourWheel[a], s);
  }
}

void CKeyboardLightEngine::StepOff() { light::StepLightsOff(m_leds, kLedCount); }

// When fx is nonzero the head walks forward from 0 to 169, and phase 170 resets to 0 without
// lighting anything. When fx is zero it walks backward from 169 to 1, and a pass at 0 only reloads
// 169. So each direction has one pass with no new head.
void CKeyboardLightEngine::StepSnake() {
  auto head = [this](unsigned p) {
    const uint8_t led = kSnakePath[p];
    if (led < kLedCount) m_ledLevel[led] = 254;
  };
  if (m_lightState.fx != 0) {
    if (m_nPhase > 169) {
      m_nPhase = 0;
    } else {
      head(m_nPhase);
      ++m_nPhase;
    }
  } else if (m_nPhase != 0) {
    // A phase left beyond the path by the other direction starts at its end.
    m_nPhase = std::min<uint8_t>(m_nPhase, 169);
    head(m_nPhase);
    --m_nPhase;
  } else {
    m_nPhase = 169;  // the last position of the path, not one past it
  }
  for (uint8_t led : kOrderLeds) FadeLitLocked(led, 21);
}

// This works like the fast twinkle, but it uses a separate counter array stepping by 1, so
// m_ledLevel is left alone.
void CKeyboardLightEngine::StepTwinkle() {
  const uint8_t s = Bright();
  for (uint8_t led : kOrderLeds) {
    unsigned counter = m_ledCounter[led] + 1u;
    if (counter >= 192) {
      counter = 0;
      m_ledHue[led] = RandomHue();
    }
    m_ledCounter[led] = static_cast<uint8_t>(counter);
    Put(led, Colour(m_ledHue[led]), Scale8(s, light::kTwinkle[counter]));
  }
}

void CKeyboardLightEngine::StepBlink(bool fourColours) {
  light::StepBlink(m_leds, kLedCount, m_lightState, m_nPhase, m_bBlinkOn, m_nLastToggle, m_clock.TickCount(),
                   fourColours);
}

// Each step lights one rain row at full level with hue 0. Then every level drops by 5, and hue
// climbs by 3 up to 255, where it stays. Multicolour draws from the hue and single colour from the
// level.
void CKeyboardLightEngine::StepRain() {
  m_nPhase = StepPhase(m_lightState.fx, kRainRowCount, m_nPhase, 1);
  for (uint8_t led : kRainRows[m_nPhase]) {
    if (led >= kLedCount) continue;
    m_ledLevel[led] = 255;
    m_ledHue[led] = 0;
  }
  const uint8_t s = Bright();
  for (unsigned i = 0; i < kLedCount; ++i) {
    m_ledLevel[i] = static_cast<uint8_t>(m_ledLevel[i] > 5 ? m_ledLevel[i] - 5 : 0);
    if (m_ledHue[i] != 255) m_ledHue[i] = static_cast<uint8_t>(std::min(m_ledHue[i] + 3, 255));
    if (m_lightState.multiColor != 0)
      Put(i, kColourWheel[m_ledHue[i]], s);
    else
      Put(i, Colour(0), Scale8(s, m_ledLevel[i]));
  }
}

void CKeyboardLightEngine::StepFourColourBreathing() {
  light::StepFourColourBreathing(m_leds, kLedCount, m_lightState, m_nPhase, m_nPhase2);
}

// The colours already held in m_leds are kept; only their alpha is set to the current brightness.
void CKeyboardLightEngine::StepCustom() {
  const uint8_t s = Bright();
  for (unsigned i = 0; i < kLedCount; ++i) {
    LightColor c = m_leds.Get(i);
    c.alpha = s;
    m_leds.Set(i, c);
  }
}

void CKeyboardLightEngine::StepAudioColour() {
  // The first three audio values, clamped to 0–255, become red, green and blue for all LEDs.
  auto level = [this](unsigned i) { return static_cast<uint8_t>(std::clamp<int32_t>(m_audioColour[i], 0, 255)); };
  PutAll({level(0), level(1), level(2)}, Bright());
  // The sound is marked as consumed once it has been drawn.
  m_bSoundFresh = false;
}

}  // namespace tarn::keyboard
