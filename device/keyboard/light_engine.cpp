/*
 * Implements the keyboard's software lighting engine. ApplyProfile and SetLightState swap in a new
 * light state under m_csState, and they reset the effects and run the mode's entry step only when
 * that is needed. ApplyProfile also reloads the per-key list under m_csEngine and restarts the
 * user sequence under m_csSequence; these locks are taken one after another, never nested. The
 * light thread's Pass either runs the user sequence or steps the current mode when its tick period
 * is due, then runs the per-key effects. In this file, host calls such as fetching, storing and
 * sending custom colours happen while m_csState is not held.
 */
#include "device/keyboard/light_engine.h"

#include <algorithm>

#include "device/light/light_steps.h"

namespace tarn::keyboard {

using light::Rgb;

namespace {

// Modes 0, 19 and those past the table run the user's effect sequence, on
// every pass.
bool RunsTheSequence(unsigned mode) { return mode == 0 || mode == 19 || mode > 30; }

// Ticks between two steps of a mode: mode 29 steps every other tick; the
// others by the step period table, the four-colour modes like the effects
// they vary.
uint32_t StepTicksOf(const LightState& state) {
  const unsigned mode = state.selectItem;
  if (mode == 29) return 2;
  // Example: mode 26 at speed s waits StepPeriodOf(5, s) ticks, and mode 27 waits StepPeriodOf(23,
  // s).
  return StepPeriodOf(mode == 26 ? 5 : mode == 27 ? 23 : mode, state.speed);
}

}  // namespace

CKeyboardLightEngine::CKeyboardLightEngine(IClock& clock, IRandom& random, ILightEngineHost* host)
    : m_clock(clock), m_random(random), m_host(host) {
  // Every column starts armed; PreviewAudioStepLocked saves and restores these flags around
  // StepAudioLocked.
  m_columnArmed.fill(1);
}

// ---------------------------------------------------------------- settings

void CKeyboardLightEngine::ChangeStateLocked(const LightState& state, const std::vector<LightColor>& custom,
                                             bool& ranEntry) {
  const uint8_t previous = m_lightState.selectItem;
  m_lightState = state;
  // If the mode is unchanged (5 to 5), the phases and levels survive a colour or speed change.
  // Mode 28 always reruns its entry step, so a new custom group's colours reach the LEDs.
  ranEntry = state.selectItem != previous || state.selectItem == 28;
  if (ranEntry) {
    ResetEffectsLocked();
    EntryStepLocked(custom);
  }
}

void CKeyboardLightEngine::ApplyProfile(const LightState& state, const AudioLightState& audio,
                                        const std::vector<LightListEntry>& list,
                                        const std::vector<LightEffectStep>& effects) {
  // The profile's colours are fetched before the state lock: the host may
  // read files, and the light thread must not wait for that.
  std::vector<LightColor> custom;
  // The list stays empty outside mode 28 or without a host, and only mode 28's entry step reads
  // it.
  if (state.selectItem == 28 && m_host != nullptr) custom = m_host->GetCustomColours(state.customGroup, kLedCount);
  bool ranEntry = false;
  {
    std::lock_guard<std::mutex> lock(m_csState);
    m_audioLight = audio;
    ChangeStateLocked(state, custom, ranEntry);
    // Mode 24 starts with every hue at 0, overriding the spread hues its entry step gave it.
    if (state.selectItem == 24) m_ledHue.fill(0);
    // Unlike SetLightState, a profile restarts the phase even when the mode did not change.
    m_nPhase = 0;
  }
  {
    std::lock_guard<std::mutex> lock(m_csEngine);
    m_lightList = list;
    // At most kLedCount entries are kept; ResetPerKeyLocked then rebuilds the per-key state for
    // the list.
    if (m_lightList.size() > kLedCount) m_lightList.resize(kLedCount);
    ResetPerKeyLocked();
  }
  {
    std::lock_guard<std::mutex> lock(m_csSequence);
    // A newly loaded sequence starts from its beginning.
    m_effects = effects;
    m_nStepIndex = 0;
    m_nStepStart = m_clock.TickCount();
    m_nSeqPass = 0;
    m_nSeqPhase = 0;
    m_bSeqBlinkOn = 0;
    m_nSeqBlinkHue = 0;
    m_nSeqLastToggle = m_nStepStart;
  }
  // SendCustomTable reads the mode again under the state lock, which is already released here.
  if (ranEntry && state.selectItem == 28) SendCustomTable(true);
}

void CKeyboardLightEngine::SetLightState(const LightState& state) {
  std::vector<LightColor> custom;
  if (state.selectItem == 28 && m_host != nullptr) custom = m_host->GetCustomColours(state.customGroup, kLedCount);
  bool ranEntry = false;
  {
    std::lock_guard<std::mutex> lock(m_csState);
    // The audio state, the per-key list, the sequence and, for an unchanged mode, the phase are
    // left as they were.
    ChangeStateLocked(state, custom, ranEntry);
  }
  if (ranEntry && state.selectItem == 28) SendCustomTable(true);
}

void CKeyboardLightEngine::SetAudioLightState(const AudioLightState& audio) {
  std::lock_guard<std::mutex> lock(m_csState);
  m_audioLight = audio;
}

LightState CKeyboardLightEngine::GetLightState() const {
  std::lock_guard<std::mutex> lock(m_csState);
  return m_lightState;
}

AudioLightState CKeyboardLightEngine::GetAudioLightState() const {
  std::lock_guard<std::mutex> lock(m_csState);
  return m_audioLight;
}

// ------------------------------------------------------------------ resets

void CKeyboardLightEngine::ResetEffects() {
  std::lock_guard<std::mutex> lock(m_csState);
  ResetEffectsLocked();
}

// m_nPhase2, m_ledCounter, m_columnArmed and m_nAudioTotal keep their values here; mode 22's entry
// step sets the counters itself.
void CKeyboardLightEngine::ResetEffectsLocked() {
  m_nPhase = 0;
  m_nRippleStage = 0;
  m_ledHue.fill(0);
  m_keyMark.fill(0);
  m_ledLevel.fill(0);
  m_ripple.Clear();
  m_audioSpectrum.fill(0);
  m_audioColour.fill(0);
  m_bSoundFresh = false;
}

// m_bSoundFresh is left as it is.
void CKeyboardLightEngine::ClearAudio() {
  std::lock_guard<std::mutex> lock(m_csState);
  m_audioSpectrum.fill(0);
  m_audioColour.fill(0);
}

void CKeyboardLightEngine::SpreadHuesLocked() {
  // Hues stay in 0..191. Example: LED 0 gets 33, LED 1 gets 66, and LED 5 gets 198 % 192 = 6.
  for (unsigned i = 0; i < kLedCount; ++i) m_ledHue[i] = static_cast<uint8_t>(33 * (i + 1) % 192);
}

void CKeyboardLightEngine::EntryStepLocked(const std::vector<LightColor>& custom) {
  switch (m_lightState.selectItem) {
    case 13:
      m_ripple.SetCell(9, 6);
      break;
    case 15:
      for (unsigned c = 0; c < kColumns; ++c)
        for (unsigned r = 0; r < 7; ++r) {
          // Matrix slots at or above kLedCount hold no LED and are skipped.
          const uint8_t led = kStartColumns[c][r];
          if (led >= kLedCount) continue;
          m_ledLevel[led] = kStartLevels[6 * c + r];
          // Each column gets one hue, 7 apart.
          m_ledHue[led] = static_cast<uint8_t>(7 * c);
        }
      break;
    case 16:
      m_ripple.SetCell(1, 0);
      break;
    case 22:
      for (unsigned c = 0; c < kColumns; ++c) {
        uint8_t b = static_cast<uint8_t>(192 - 8 * c);
        for (unsigned r = 0; r < 7; ++r) {
          const uint8_t next = static_cast<uint8_t>(b - 35);
          // The counters stay in 0..191. When subtracting 35 wraps below zero, 98 is subtracted
          // instead. Example, column 0: 192 becomes 157, 122, 87, 52, 17, then 17 - 98 wraps to
          // 175, then 140.
          b = next <= 191 ? next : static_cast<uint8_t>(b - 98);
          const uint8_t led = kStartColumns[c][r];
          if (led >= kLedCount) continue;
          m_ledCounter[led] = b;
          m_ledHue[led] = static_cast<uint8_t>(7 * c);
        }
      }
      break;
    case 28:
      ApplyCustomColoursLocked(custom);
      // The custom colours fill the LED entries and the hues are spread as in the other modes.
      SpreadHuesLocked();
      break;
    default:
      SpreadHuesLocked();
      break;
  }
}

// ----------------------------------------------------------------- inputs

bool CKeyboardLightEngine::OnAudioSpectrum(const int32_t* values, int count) {
  // The values come from another program: the count is bounded and every
  // product is formed in 64 bits from values no lower than 0.
  count = std::clamp(count, 0, kAudioSpectrumMax);
  // A null pointer or a negative count leaves every band at 0. Only the first kAudioBands values
  // are read, whatever count is up to 500.
  if (values == nullptr) count = 0;
  std::lock_guard<std::mutex> lock(m_csState);
  for (unsigned i = 0; i < kAudioBands; ++i)
    m_audioSpectrum[i] = static_cast<int>(i) < count ? std::max<int32_t>(values[i], 0) : 0;
  m_bSoundFresh = true;
  if (m_lightState.selectItem != 29) return false;
  // In mode 29 with another audio mode, the data is drawn but no ripple is counted.
  if (m_audioLight.audioMode != 2) return true;
  int64_t sum = 0;
  for (int32_t v : m_audioSpectrum) {
    const int64_t drop = static_cast<int64_t>(v) * 600 / 2000;
    // Each band adds 600 - 0.3 * v, or 500 once the drop passes 600. The band mean m lies in
    // 0..600, so the total never shrinks.
    sum += drop > 600 ? 500 : 600 - drop;
  }
  const int64_t m = sum / static_cast<int64_t>(kAudioBands);
  // Example: all bands at 1000 give drop 300 and m = 300, so 25 - 7500 / 600 = 25 - 12 = 13 is
  // added. Six such calls reach 78 and seed a ripple. Silence (m = 600) adds 0.
  m_nAudioTotal += 25 - m * 25 / 600;
  if (m_nAudioTotal >= 71) {
    // Any excess over 71 is dropped, not carried over.
    m_nAudioTotal = 0;
    m_ripple.SeedRipple(51, 1);
  }
  return true;
}

bool CKeyboardLightEngine::OnAudioLevels(const int32_t* values, int count) {
  count = std::clamp(count, 0, static_cast<int>(kAudioColours));
  if (values == nullptr) count = 0;
  std::lock_guard<std::mutex> lock(m_csState);
  // Only the first count entries are replaced; the rest keep their earlier levels.
  for (int i = 0; i < count; ++i) m_audioColour[static_cast<unsigned>(i)] = values[i];
  m_bSoundFresh = true;
  return m_lightState.selectItem == 30;
}

void CKeyboardLightEngine::SetKeyMark(unsigned led, uint8_t mark) {
  // The range is checked before locking, so an out-of-range LED takes no lock.
  if (led >= kLedCount) return;
  std::lock_guard<std::mutex> lock(m_csState);
  m_keyMark[led] = mark;
}

void CKeyboardLightEngine::SeedRipple(unsigned led, int kind) {
  std::lock_guard<std::mutex> lock(m_csState);
  m_ripple.SeedRipple(led, kind);
}

// --------------------------------------------------------- custom colours

void CKeyboardLightEngine::ApplyCustomColoursLocked(const std::vector<LightColor>& custom) {
  // LEDs past the end of the list get a default-constructed colour.
  for (unsigned i = 0; i < kLedCount; ++i) m_leds.Set(i, i < custom.size() ? custom[i] : LightColor{});
}

void CKeyboardLightEngine::SetCustomGroup(unsigned group) {
  // Example: group 300 becomes 255. The host shows and stores it before the state records it.
  const uint8_t g = static_cast<uint8_t>(std::min(group, 255u));
  if (m_host != nullptr) {
    m_host->ShowCustomGroup(g);
    m_host->StoreCustomGroup(g);
  }
  std::lock_guard<std::mutex> lock(m_csState);
  m_lightState.customGroup = g;
}

void CKeyboardLightEngine::LoadCustomColours() {
  // The group is read under the lock, and the host is asked for the colours after the lock is
  // released.
  const unsigned group = GetLightState().customGroup;
  std::vector<LightColor> custom;
  if (m_host != nullptr) custom = m_host->GetCustomColours(group, kLedCount);
  {
    std::lock_guard<std::mutex> lock(m_csState);
    ApplyCustomColoursLocked(custom);
  }
  SendCustomTable(true);
}

void CKeyboardLightEngine::LoadProfileCustomColours() {
  if (m_host != nullptr) {
    // Unlike SetCustomGroup, the profile's group is shown but not stored back.
    const uint8_t group = static_cast<uint8_t>(std::min(m_host->GetProfileCustomGroup(), 255u));
    m_host->ShowCustomGroup(group);
    std::lock_guard<std::mutex> lock(m_csState);
    m_lightState.customGroup = group;
  }
  LoadCustomColours();
}

void CKeyboardLightEngine::FillCustomColours(bool on) {
  {
    std::lock_guard<std::mutex> lock(m_csState);
    for (unsigned i = 0; i < kLedCount; ++i) {
      LightColor c = m_leds.Get(i);
      c.red = on ? m_lightState.red : 0;
      c.green = on ? m_lightState.green : 0;
      c.blue = on ? m_lightState.blue : 0;
      // Only red, green and blue are replaced; the entry's other field keeps its value. This runs
      // in every mode, but the table is sent only in mode 28.
      m_leds.Set(i, c);
    }
  }
  SendCustomTable(true);
  if (m_host != nullptr) {
    const int group = m_host->PanelCustomGroup();
    // A negative panel group means the colours are not stored.
    if (group >= 0) m_host->StoreCustomColours(static_cast<unsigned>(group), LedColourList());
  }
}

void CKeyboardLightEngine::SetKeyColour(unsigned led) { SetKeyColours({led}); }

void CKeyboardLightEngine::SetKeyColours(const std::vector<unsigned>& leds) {
  {
    std::lock_guard<std::mutex> lock(m_csState);
    if (m_lightState.selectItem != 28) return;
    bool any = false;
    for (unsigned led : leds) {
      if (led >= kLedCount) continue;
      any = true;
      LightColor c = m_leds.Get(led);
      c.red = m_lightState.red;
      c.green = m_lightState.green;
      c.blue = m_lightState.blue;
      m_leds.Set(led, c);
    }
    // If no index was in range, nothing is stored or sent.
    if (!any) return;
  }
  if (m_host == nullptr) return;
  const int group = m_host->PanelCustomGroup();
  if (group >= 0) m_host->StoreCustomColours(static_cast<unsigned>(group), LedColourList());
  // This sends the unscaled table, bypassing SendCustomTable's mode check, which already passed
  // above.
  m_host->SendCustomTable(m_leds.Snapshot(), false);
}

void CKeyboardLightEngine::SendCustomTable(bool scaled) {
  // Does nothing without a host or outside mode 28.
  if (m_host == nullptr || GetLightState().selectItem != 28) return;
  m_host->SendCustomTable(m_leds.Snapshot(), scaled);
}

std::vector<LightColor> CKeyboardLightEngine::LedColourList() const {
  std::vector<LightColor> list(kLedCount);
  for (unsigned i = 0; i < kLedCount; ++i) list[i] = m_leds.Get(i);
  return list;
}

// ------------------------------------------------------------ light thread

void CKeyboardLightEngine::Pass(uint32_t& ticks) {
  {
    std::lock_guard<std::mutex> lock(m_csState);
    const unsigned mode = m_lightState.selectItem;
    // Sequence modes run on every pass and leave ticks untouched; the other modes wait until ticks
    // reach their period.
    if (RunsTheSequence(mode)) {
      RunSequence();
    } else if (ticks >= StepTicksOf(m_lightState)) {
      if (mode == 29)
        StepAudioLocked();
      else
        StepModeLocked(mode);
      ticks = 0;
    }
  }
  // The per-key effects run on every pass, under the engine lock only, after the state lock is
  // released.
  std::lock_guard<std::mutex> lock(m_csEngine);
  RunPerKeyEffects();
}

uint32_t CKeyboardLightEngine::TicksToNextStep(uint32_t ticks) const {
  uint32_t period = 1;
  {
    std::lock_guard<std::mutex> lock(m_csState);
    if (RunsTheSequence(m_lightState.selectItem)) return 1;
    period = StepTicksOf(m_lightState);
  }
  {
    std::lock_guard<std::mutex> lock(m_csEngine);
    if (m_bPerKeyEveryPass) return 1;
  }
  // Example: with period 5, ticks 2 gives 3, and ticks 4 or 7 give 1.
  return ticks + 1 >= period ? 1 : period - ticks;
}

bool CKeyboardLightEngine::DrawFreshSound() {
  {
    std::lock_guard<std::mutex> lock(m_csState);
    if (!m_bSoundFresh) return false;
    const unsigned mode = m_lightState.selectItem;
    // Mode 29 only previews its step. Mode 30 runs its colour step itself. Any other mode leaves
    // the fresh flag set and returns false.
    if (mode == 29)
      PreviewAudioStepLocked();
    else if (mode == 30)
      StepAudioColour();
    else
      return false;
    m_bSoundFresh = false;
  }
  std::lock_guard<std::mutex> lock(m_csEngine);
  // Without advancing, the per-key LEDs are redrawn over the new picture as they stand.
  RunPerKeyEffects(false);
  return true;
}

void CKeyboardLightEngine::PreviewAudioStepLocked() {
  // The step runs, and then everything it advanced but the LED entries is
  // put back: the LEDs show the next step's picture at once, and the step
  // itself still comes at its tick from the same state, with the same values.
  const uint8_t phase = m_nPhase;
  const uint8_t phase2 = m_nPhase2;
  const auto levels = m_ledLevel;
  const auto hues = m_ledHue;
  const auto armed = m_columnArmed;
  const CRipplePlanes ripple = m_ripple;
  const auto spectrum = m_audioSpectrum;
  StepAudioLocked();
  m_nPhase = phase;
  m_nPhase2 = phase2;
  m_ledLevel = levels;
  m_ledHue = hues;
  m_columnArmed = armed;
  m_ripple = ripple;
  // The LED entries keep what the step drew, while the state it read comes back for the real step.
  m_audioSpectrum = spectrum;
}

// -------------------------------------------------------------- inspection

uint8_t CKeyboardLightEngine::LedLevel(unsigned led) const {
  std::lock_guard<std::mutex> lock(m_csState);
  // An out-of-range LED reads as 0; LedHue does the same.
  return led < kLedCount ? m_ledLevel[led] : 0;
}

uint8_t CKeyboardLightEngine::LedHue(unsigned led) const {
  std::lock_guard<std::mutex> lock(m_csState);
  return led < kLedCount ? m_ledHue[led] : 0;
}

uint8_t CKeyboardLightEngine::Phase() const {
  std::lock_guard<std::mutex> lock(m_csState);
  return m_nPhase;
}

uint8_t CKeyboardLightEngine::RippleStage() const {
  std::lock_guard<std::mutex> lock(m_csState);
  return m_nRippleStage;
}

CRipplePlanes CKeyboardLightEngine::RipplePlanes() const {
  std::lock_guard<std::mutex> lock(m_csState);
  return m_ripple;
}

// ---------------------------------------------------------------- drawing

Rgb CKeyboardLightEngine::Colour(uint8_t hue) const {
  // The hue is used only when multiColor is set; otherwise the profile's fixed RGB colour is
  // drawn.
  if (m_lightState.multiColor != 0) return light::kColourWheel[hue];
  return {m_lightState.red, m_lightState.green, m_lightState.blue};
}

Rgb CKeyboardLightEngine::Foreground(uint8_t hue) const {
  // For sound modes, sevenColorFlags selects the wheel instead of the foreground RGB colour.
  if (m_audioLight.sevenColorFlags != 0) return light::kColourWheel[hue];
  return {m_audioLight.fgColorR, m_audioLight.fgColorG, m_audioLight.fgColorB};
}

Rgb CKeyboardLightEngine::Background() const {
  return {m_audioLight.bkColorR, m_audioLight.bkColorG, m_audioLight.bkColorB};
}

uint8_t CKeyboardLightEngine::Bright() const { return light::BrightnessOf(m_lightState.light); }

void CKeyboardLightEngine::Put(unsigned led, Rgb c, uint8_t a) {
  // Out-of-range LEDs are dropped; a becomes the entry's fourth field.
  if (led < kLedCount) m_leds.Set(led, LightColor{c.r, c.g, c.b, a});
}

void CKeyboardLightEngine::PutAll(Rgb c, uint8_t a) {
  for (unsigned i = 0; i < kLedCount; ++i) Put(i, c, a);
}

void CKeyboardLightEngine::FadeLitLocked(unsigned led, int style) {
  if (led >= kLedCount) return;
  m_ledLevel[led] = light::FadeLevel(m_ledLevel[led], style);
  // The drawn intensity is Scale8 of the mode brightness and the LED's faded level.
  Put(led, Colour(m_ledHue[led]), light::Scale8(Bright(), m_ledLevel[led]));
}

void CKeyboardLightEngine::LightRippleCellsLocked() {
  for (unsigned c = 0; c < kColumns; ++c) {
    const uint8_t bits = m_ripple.ColumnBits(c);
    if (bits == 0) continue;
    for (unsigned r = 0; r < kRows; ++r) {
      // Example: column bits 0b101 light rows 0 and 2 of that column.
      if (((bits >> r) & 1u) == 0) continue;
      const uint8_t led = kColumnMatrix[c][r];
      if (led >= kLedCount) continue;
      // The cell is lit at full level; FadeLitLocked later lowers it step by step.
      m_ledLevel[led] = 255;
      if (m_lightState.multiColor != 0) m_ledHue[led] = RandomHue();
    }
  }
}

// The range is 0..191, the same range SpreadHuesLocked produces.
uint8_t CKeyboardLightEngine::RandomHue() { return static_cast<uint8_t>(m_random.Next() % 192); }

}  // namespace tarn::keyboard
