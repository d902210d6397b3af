/*
 * Tests the three-byte key function: packing it into one integer code (type in bits 16 to 23, then
 * param1, then param2) and unpacking it again. It also tests the movement encoding of wheel and
 * mouse functions, checked both as decoded fields and as exact bytes.
 */
#include "keyset/key_function.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(KeyFunction, ProfileIntegerRoundTrip) {
  const KeyFunction functions[] = {{0x00, 0, 0},    {0x10, 0x10, 0},   {0x12, 0x25, 0xFD}, {0x20, 0x81, 0x04},
                                   {0x30, 0x83, 1}, {0x71, 49, 255},   {0xD0, 0xA2, 5},    {0xFF, 0xFF, 0xFF}};
  // Each sample, including the all-zero and all-0xFF ones, must come back unchanged after a trip
  // to a code and back.
  for (const KeyFunction& f : functions) EXPECT_EQ(KeyFunctionFromCode(KeyFunctionToCode(f)), f);
  EXPECT_EQ(KeyFunctionToCode({0x20, 0x01, 0x06}), 0x200106u);
  // Only the low 24 bits are read, so the 0x7F in bits 24 to 31 is dropped.
  EXPECT_EQ(KeyFunctionFromCode(0x7F300106u), (KeyFunction{0x30, 0x01, 0x06}));  // high byte carries nothing
}

TEST(KeyFunction, MovementCoding) {
  struct Case {
    KeyFunction f;
    Movement m;
  };
  // Each case pairs a made function with the fields it must decode to; out-of-range inputs show
  // what survives the encoding.
  const Case cases[] = {
      {MakeWheelMove(2, 5, true, 3), {2, 5, true, 3}},
      {MakeMouseMove(2, 5, true, 3), {2, 5, true, 3}},
      {MakeMouseMove(2, 5, false, 3), {2, 5, false, 3}},
      {MakeWheelMove(2, 5, false, 127), {2, 5, false, 127}},
      {MakeWheelMove(0, 0, true, 0), {0, 0, false, 0}},       // count 0 down is no scroll, not 128
      {MakeWheelMove(0, 0, true, 128), {0, 0, false, 0}},     // cut to 7 bits first
      {MakeWheelMove(1, 1, true, 127), {1, 1, true, 127}},
      {MakeMouseMove(20, 17, false, 130), {4, 1, false, 2}},  // cut to 4, 4 and 7 bits
  };
  for (const Case& c : cases) {
    const Movement m = DecodeMovement(c.f);
    EXPECT_EQ(m.delay, c.m.delay);
    EXPECT_EQ(m.speed, c.m.speed);
    EXPECT_EQ(m.reverse, c.m.reverse);
    EXPECT_EQ(m.count, c.m.count);
  }
  // The bytes show the layout: param1 holds delay in its high nibble and speed in its low one (2,
  // 5 gives 0x25). A reversed wheel count is stored as its negative byte (3 gives 0xFD, 1 gives
  // 0xFF). A reversed mouse count sets bit 7 instead (3 gives 0x83).
  EXPECT_EQ(MakeWheelMove(2, 5, true, 3), (KeyFunction{0x12, 0x25, 0xFD}));
  EXPECT_EQ(MakeMouseMove(2, 5, true, 3), (KeyFunction{0x11, 0x25, 0x83}));
  EXPECT_EQ(MakeWheelMove(0, 0, true, 0), (KeyFunction{0x12, 0x00, 0x00}));
  EXPECT_EQ(MakeWheelMove(0, 0, true, 1), (KeyFunction{0x12, 0x00, 0xFF}));
  // A function of any other type decodes with count 0.
  EXPECT_EQ(DecodeMovement({0x20, 0x25, 0x83}).count, 0);
}

}  // namespace
}  // namespace tarn
