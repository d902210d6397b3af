/*
 * Checks how an LED snapshot becomes the bytes of a lighting frame, and when such frames go out.
 * BuildLightFrame writes three bytes per key slot: each LED goes to the slot its KeyLedMap entry
 * names, with red, green and blue scaled by the LED's alpha. BuildCustomLightTable places the same
 * colours unscaled. Further cases feed a real engine pass into a frame and fix which modes and
 * links send frames.
 */
#include "device/keyboard/light_frame.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.h"

namespace tarn::keyboard {
namespace {

// Every key starts unmapped, so only the keys a test assigns reach a slot.
KeyLedMap EmptyMap() {
  KeyLedMap map;
  map.fill(kNoSlot);
  return map;
}

TEST(LightFrame, ScalesEachLedIntoItsSlot) {
  light::LedSnapshot leds{};
  // The expected bytes fit colour × alpha / 256 rounded down: 255×128/256 = 127.5 gives 127,
  // 10×128/256 gives 5, and LED 5's 100×255/256 gives 99.
  leds[0] = {255, 128, 10, 128};
  leds[5] = {100, 100, 100, 255};
  leds[7] = {255, 255, 255, 255};
  // Alpha 0 blanks slot 1 in the frame, while the unscaled table still holds 50, 60, 70 there.
  leds[9] = {50, 60, 70, 0};
  KeyLedMap map = EmptyMap();
  map[0] = 2;
  map[5] = 0;
  map[7] = 200;  // beyond the key count: left out
  map[9] = 1;
  const std::vector<uint8_t> frame = BuildLightFrame(leds, map, 104);
  // 104 keys × 3 bytes.
  ASSERT_EQ(frame.size(), 312u);
  const std::vector<uint8_t> head(frame.begin(), frame.begin() + 9);
  EXPECT_EQ(head, (std::vector<uint8_t>{99, 99, 99, 0, 0, 0, 127, 64, 5}));
  EXPECT_TRUE(std::all_of(frame.begin() + 9, frame.end(), [](uint8_t b) { return b == 0; }));

  const std::vector<uint8_t> table = BuildCustomLightTable(leds, map, 104, false);
  const std::vector<uint8_t> raw(table.begin(), table.begin() + 9);
  EXPECT_EQ(raw, (std::vector<uint8_t>{100, 100, 100, 50, 60, 70, 255, 128, 10}));

  EXPECT_EQ(BuildLightFrame(leds, map, 300).size(), 510u);  // at most 170 slots
  EXPECT_TRUE(BuildLightFrame(leds, map, 0).empty());
}

TEST(LightFrame, AStepsColoursReachTheFrameScaled) {
  CManualClock clock;
  CSeededRandom random;
  CKeyboardLightEngine engine(clock, random);
  LightState s;
  s.selectItem = 6;
  s.light = 4;
  s.red = 40;
  s.green = 80;
  s.blue = 120;
  engine.ApplyProfile(s, {}, {}, {});
  uint32_t ticks = 100;
  engine.Pass(ticks);
  KeyLedMap map = EmptyMap();
  map[3] = 0;
  const std::vector<uint8_t> frame = BuildLightFrame(engine.Leds().Snapshot(), map, 1);
  // Each byte is one below the set colour, as scaling by an alpha at or near 255 over 256 rounds
  // down: 40×255/256 = 39.8 gives 39.
  EXPECT_EQ(frame, (std::vector<uint8_t>{39, 79, 119}));
}

TEST(LightFrame, OnlyHostModesOnACableSendFrames) {
  struct Case {
    uint8_t mode;
    bool receiver;
    bool sends;
  } cases[] = {{29, false, true}, {30, false, true}, {29, true, false}, {30, true, false},
               {28, false, false}, {0, false, false}, {4, false, false}};
  // Only modes 29 and 30 over the cable send; the same modes behind the receiver, and modes 28, 0
  // and 4 on either link, do not.
  for (const auto& c : cases) EXPECT_EQ(SendsLightFrame(c.mode, c.receiver), c.sends) << int(c.mode) << c.receiver;
  // Behind the receiver the screen refreshes every 500 ms and no frame goes out.
  EXPECT_EQ(LightRefreshIntervalMs(true), 500);
  EXPECT_EQ(LightRefreshIntervalMs(false), 5);
}

}  // namespace
}  // namespace tarn::keyboard
