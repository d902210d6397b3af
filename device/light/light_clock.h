#pragma once
// The clock that paces software light effects. The effects' speed tables
// count ticks of the system timer, whose default period is 1/64 s; a clock
// with finer steps would run every effect many times too fast. So the
// millisecond clock is read at that granularity: it moves by 15 or 16 ms at
// a time, 64 times a second.
#include <algorithm>
#include <cstdint>

namespace tarn::light {

inline constexpr uint32_t kLightTicksPerSecond = 64;

// The start, in milliseconds, of the light tick that ms falls in.
inline uint32_t LightClockOf(uint32_t ms) {
  const uint64_t tick = static_cast<uint64_t>(ms) * kLightTicksPerSecond / 1000;
  return static_cast<uint32_t>(tick * 1000 / kLightTicksPerSecond);
}

// Milliseconds from ms until the light clock has moved `ticks` times (at
// least 1).
inline uint32_t MsToLightTicksAhead(uint32_t ms, uint32_t ticks) {
  const uint64_t next = static_cast<uint64_t>(ms) * kLightTicksPerSecond / 1000 + (ticks < 1 ? 1 : ticks);
  const uint64_t nextMs = (next * 1000 + kLightTicksPerSecond - 1) / kLightTicksPerSecond;
  const uint64_t wait = nextMs - ms;
  return static_cast<uint32_t>(wait < 1 ? 1 : wait);
}

// Milliseconds from ms until the light clock next moves (1 to 16).
inline uint32_t MsToNextLightTick(uint32_t ms) { return MsToLightTicksAhead(ms, 1); }

// How many light ticks a span of milliseconds between two light clock
// readings holds (15 or 16 ms each).
inline uint32_t LightTicksIn(uint32_t ms) {
  return static_cast<uint32_t>((static_cast<uint64_t>(ms) * kLightTicksPerSecond + 500) / 1000);
}

// The tick counter of a light loop: a tick is counted when the clock has
// moved on by more than 1 ms since the last counted tick. Fed with the light
// clock, that is one tick per 1/64 s.
class CLightPacer {
 public:
  explicit CLightPacer(uint32_t start = 0) : m_lastTick(start), m_lastSeen(start) {}
  // False when the clock has not moved since the previous pass: no work.
  // A loop that looks at every tick counts one per pass, however late the
  // pass (so a loaded machine slows the effects rather than making them
  // jump). A loop that slept through ticks on purpose, because no pass in
  // between would have done more than count, says how many it skipped
  // (upTo): that many are counted when the clock has moved through them.
  bool OnPass(uint32_t now, uint32_t upTo = 1) {
    if (now == m_lastSeen) return false;
    m_lastSeen = now;
    if (now - m_lastTick > 1) {
      const uint32_t moved = LightTicksIn(now - m_lastTick);
      m_ticks += std::max<uint32_t>(1, std::min(moved, upTo));
      m_lastTick = now;
    }
    return true;
  }
  uint32_t& Ticks() { return m_ticks; }

 private:
  uint32_t m_lastTick;
  uint32_t m_lastSeen;
  uint32_t m_ticks = 0;
};

}  // namespace tarn::light
