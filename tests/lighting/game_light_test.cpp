#include "lighting/game_light.h"

#include <gtest/gtest.h>

namespace tarn::lighting {
namespace {

LightState Start(uint8_t mode) {
  LightState s;
  s.selectItem = mode;
  s.light = 2;
  s.speed = 3;
  s.fx = 1;
  s.red = 40;
  s.oldLedMode = 9;
  return s;
}

bool UpTo27(unsigned mode) { return mode <= 27; }

TEST(GameLight, FormsByWParam) {
  struct Row {
    int64_t wParam;
    int64_t lParam;
    uint8_t startMode;
    bool changed;
    LightState expected;
  };
  auto with = [](uint8_t mode, uint8_t light, uint8_t speed, uint8_t fx, uint8_t old) {
    LightState s = Start(0);
    s.selectItem = mode;
    s.light = light;
    s.speed = speed;
    s.fx = fx;
    s.oldLedMode = old;
    return s;
  };
  const Row rows[] = {
      // All four bytes, the current mode kept as the previous one.
      {0, 0x00040307, 6, true, with(7, 3, 4, 0, 6)},
      // A current mode outside 1-20 is kept as 1.
      {0, 0x01020304, 25, true, with(4, 3, 2, 1, 1)},
      {0, 0x01020304, 0, true, with(4, 3, 2, 1, 1)},
      // Only the mode; the previous mode stays.
      {1, 0x7F7F7F0B, 6, true, with(11, 2, 3, 1, 9)},
      {2, 0x16, 6, true, with(22, 2, 3, 1, 9)},
      // Other forms and modes the device lacks change nothing.
      {3, 0x05, 6, false, Start(6)},
      {-1, 0x05, 6, false, Start(6)},
      {1, 0xFF, 6, false, Start(6)},
      {0, 0x1C, 6, false, Start(6)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.wParam << " " << row.lParam);
    LightState s = Start(row.startMode);
    EXPECT_EQ(ApplyGameEvent(s, row.wParam, row.lParam, UpTo27), row.changed);
    EXPECT_EQ(s, row.changed ? row.expected : Start(row.startMode));
  }
}

TEST(GameLight, RestoreTakesThePreviousModeWhenTheDeviceHasIt) {
  LightState s = Start(6);
  ASSERT_TRUE(ApplyGameEvent(s, 0, 0x0001, UpTo27));
  EXPECT_EQ(s.selectItem, 1);
  ASSERT_TRUE(RestoreGameLight(s, UpTo27));
  EXPECT_EQ(s.selectItem, 6);
  s.oldLedMode = 200;
  EXPECT_FALSE(RestoreGameLight(s, UpTo27));
  EXPECT_EQ(s.selectItem, 6);
}

}  // namespace
}  // namespace tarn::lighting
