/*
 * Tests the sync-light effect. It checks the table between the five effect kinds and device mode
 * numbers for each category, and the clamping that turns a light state into effect parameters. It
 * also checks the exact colours stepped from a fixed clock, and the pacer that says when a step is
 * due. A loop that sleeps until the next step must step at the same moments as one that polls
 * every millisecond.
 */
#include "lighting/sync_light.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/light/light_clock.h"

namespace tarn::lighting {
namespace {

TEST(SyncLight, KindTableBothWays) {
  const struct {
    int category;
    std::array<uint8_t, 5> modes;
  } columns[] = {{1, {5, 6, 23, 4, 20}}, {2, {2, 3, 4, 1, 9}}, {3, {2, 3, 4, 1, 8}}, {7, {2, 3, 4, 1, 8}}};
  for (const auto& column : columns) {
    for (unsigned kind = 0; kind < kSyncKindCount; ++kind) {
      EXPECT_EQ(SyncModeOf(kind, column.category), column.modes[kind]);
      EXPECT_EQ(SyncKindOf(column.modes[kind], column.category), static_cast<SyncKind>(kind));
    }
    // Kind 5 is past the last kind, so it has no mode.
    EXPECT_FALSE(SyncModeOf(5, column.category));
  }
  EXPECT_FALSE(SyncKindOf(28, 1)) << "the custom mode has no kind";
  // Mode 0 has no kind.
  EXPECT_FALSE(SyncKindOf(0, 1));
  EXPECT_FALSE(SyncKindOf(5, 4)) << "unknown category";
  EXPECT_FALSE(SyncModeOf(0, 0));
}

TEST(SyncLight, BrightnessAndSpeedClampToTheTables) {
  LightState s;
  s.light = 9;
  s.speed = 200;
  s.fx = 1;
  s.multiColor = 1;
  s.red = 1;
  s.green = 2;
  s.blue = 3;
  // Brightness 9 and speed 200 both clamp to 4; fx, multicolour and the colour are copied
  // unchanged.
  const SyncLightParams p = MakeSyncLightParams(kSyncBlink, s);
  EXPECT_EQ(p, (SyncLightParams{kSyncBlink, 4, 4, 1, 1, 1, 2, 3}));
}

// One recorded step: the clock time and the LED entry produced then.
struct Step {
  uint32_t ms;
  LightColor entry;
  bool operator==(const Step&) const = default;
};
// Lets gtest print a step's bytes as numbers.
void PrintTo(const Step& s, std::ostream* os) {
  *os << "{" << s.ms << ", {" << int(s.entry.red) << ", " << int(s.entry.green) << ", " << int(s.entry.blue) << ", "
      << int(s.entry.alpha) << "}}";
}

// The steps of a run from clock 1000, polled every millisecond, where the
// entry changes (the first step counts as a change).
std::vector<Step> RunSteps(const SyncLightParams& p, uint32_t untilMs, std::size_t keep) {
  CSyncLightEffect effect;
  // The pacer starts at the same clock as the loop, so the golden times are fixed.
  CSyncLightPacer pacer(1000);
  std::vector<Step> steps;
  for (uint32_t now = 1000; now < untilMs; ++now) {
    // Only passes the pacer marks as due produce a step.
    if (!pacer.OnPass(now, p.speed)) continue;
    const Step step{now, effect.Step(p, now)};
    // A repeated entry is skipped and at most keep steps are recorded, while the loop still runs
    // on to untilMs.
    if (steps.size() < keep && (steps.empty() || !(steps.back().entry == step.entry))) steps.push_back(step);
  }
  return steps;
}

TEST(SyncLight, GoldenStepsFromAFixedClock) {
  // Brightness 3 and speed 4 with colour 200, 100, 50; each row changes only kind, multicolour and
  // speed.
  const SyncLightParams base{kSyncStatic, 3, 4, 1, 0, 200, 100, 50};
  auto with = [&](uint8_t kind, uint8_t multi, uint8_t speed = 4) {
    SyncLightParams p = base;
    p.kind = kind;
    p.multiColor = multi;
    p.speed = speed;
    return p;
  };
  const struct {
    const char* name;
    SyncLightParams params;
    std::vector<Step> golden;
  } rows[] = {
      {"static", with(kSyncStatic, 0), {{1110, {200, 100, 50, 195}}}},
      {"breathing",
       with(kSyncBreathing, 0),
       {{1110, {200, 100, 50, 0}},
        {1219, {200, 100, 50, 1}},
        {1329, {200, 100, 50, 2}},
        {1438, {200, 100, 50, 3}},
        {1657, {200, 100, 50, 4}},
        {1766, {200, 100, 50, 5}}}},
      {"breathing multicolour",
       with(kSyncBreathing, 1),
       {{1110, {255, 81, 0, 0}},
        {1219, {255, 81, 0, 1}},
        {1329, {255, 81, 0, 2}},
        {1438, {255, 81, 0, 3}},
        {1657, {255, 81, 0, 4}},
        {1766, {255, 81, 0, 5}}}},
      {"blink slow",
       with(kSyncBlink, 0, 0),
       {{1438, {0, 0, 0, 0}}, {5813, {200, 100, 50, 195}}, {11500, {0, 0, 0, 0}}, {17188, {200, 100, 50, 195}}}},
      {"blink multicolour",
       with(kSyncBlink, 1, 4),
       {{1110, {0, 0, 0, 0}},
        {1438, {255, 65, 0, 195}},
        {2860, {0, 0, 0, 0}},
        {4282, {124, 255, 0, 195}},
        {5704, {0, 0, 0, 0}},
        {7125, {0, 255, 18, 195}}}},
      {"colour cycle",
       with(kSyncColourCycle, 0),
       {{1110, {255, 3, 0, 195}},
        {1219, {255, 5, 0, 195}},
        {1329, {255, 7, 0, 195}},
        {1438, {255, 10, 0, 195}},
        {1547, {255, 14, 0, 195}},
        {1657, {255, 18, 0, 195}}}},
      {"off", with(kSyncOff, 0), {{1110, {0, 0, 0, 0}}}},
  };
  // Speed 4 steps every 7 ticks of 1/64 s (about 109 ms), speed 0 every 28;
  // a blink toggles once K x 200 ms have passed.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Only as many distinct steps as the golden list holds are collected.
    EXPECT_EQ(RunSteps(row.params, 20000, row.golden.size()), row.golden);
  }
}

// A loop that sleeps until the step the pacer says is next steps at the same
// moments as one that looks every millisecond, at every speed and across a
// change of speed (which wakes the sleeping loop).
TEST(SyncLight, SleepingToTheNextStepStepsWhenPollingDoes) {
  // The speed changes partway through, at 3000 ms.
  constexpr uint32_t kStart = 1000, kSpeedChange = 3000, kEnd = 8000;
  for (uint8_t first = 0; first < 5; ++first) {
    // The second speed is either the first again or its mirror 4 - first, so runs at a constant
    // speed and changes in both directions are covered.
    for (uint8_t second : {first, uint8_t(4 - first)}) {
      SCOPED_TRACE(testing::Message() << "speed " << int(first) << " then " << int(second));
      auto speedAt = [&](uint32_t now) { return now < kSpeedChange ? first : second; };
      std::vector<uint32_t> polled, slept;
      CSyncLightPacer polling(kStart);
      for (uint32_t now = kStart; now < kEnd; ++now)
        if (polling.OnPass(now, speedAt(now))) polled.push_back(now);
      CSyncLightPacer sleeping(kStart);
      // The number of light ticks until the next step, as reported after the previous pass; it
      // starts at one tick.
      uint32_t ticksAhead = 1;
      int wakes = 0;
      for (uint32_t now = kStart; now < kEnd; ++wakes) {
        // Sleep until the clock time that many ticks ahead.
        uint32_t next = now + light::MsToLightTicksAhead(now, ticksAhead);
        // A change of speed cuts the sleep short, as a real wake would.
        if (now < kSpeedChange && next > kSpeedChange) next = kSpeedChange;  // woken by the change
        now = next;
        if (now >= kEnd) break;
        // The pass is told how many ticks it slept over; asking the pacer afterwards gives the
        // length of the next sleep.
        const bool due = sleeping.OnPass(now, speedAt(now), ticksAhead);
        ticksAhead = sleeping.TicksToNextStep(speedAt(now));
        if (due) slept.push_back(now);
      }
      EXPECT_EQ(slept, polled);
      // The two extra wakes allow for the speed change and the pass before the first step.
      EXPECT_LE(wakes, static_cast<int>(polled.size()) + 2) << "one wake per step, and the speed change";
    }
  }
}

}  // namespace
}  // namespace tarn::lighting
