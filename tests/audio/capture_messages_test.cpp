// What the capture program sends and what it makes of the main window's
// messages.
#include <gtest/gtest.h>

#include "audio/capture_messages.h"
#include "platform/bus_names.h"

namespace tarn::audio {
namespace {

// A tool message 19 with the given parameters and no data.
BusMessage Tool19(int64_t wParam, int64_t lParam = 0) { return {kToolMessage19Name, wParam, lParam, {}}; }

BusMessage StyleColour(std::vector<int32_t> values) {
  // Missing values are filled with zeros.
  values.resize(10, 0);  // 40 bytes, as the main window sends it
  return {kCopyDataMessageName, 1234, kStyleColourDataId, EncodeValues(values.data(), 10)};
}

// Each row applies one code to a fresh control, whose defaults are sending and capturing on, quit
// off and the tint unknown. Code 2 clears sending, 4 clears capturing and 5 sets quit. Codes 6, 7
// and 8 set red, green and blue from lParam, held to 0-255, so 7 with 300 gives green 255 and 8
// with -3 gives blue 0. Codes 1, 3 and 9 return false and change nothing.
TEST(CaptureMessages, ToolMessageCodes) {
  struct Case {
    int64_t wParam, lParam;
    bool known, sending, capturing, quit;
    Tint tint;
  } cases[] = {
      {2, 0, true, false, true, false, {}},
      {4, 0, true, true, false, false, {}},
      {5, 0, true, true, true, true, {}},
      {6, 200, true, true, true, false, {true, 200, 0, 0}},
      {7, 300, true, true, true, false, {true, 0, 255, 0}},  // beyond the slider: clamped
      {8, -3, true, true, true, false, {true, 0, 0, 0}},
      {1, 0, false, true, true, false, {}},
      {3, 0, false, true, true, false, {}},
      {9, 5, false, true, true, false, {}},
  };
  for (const Case& c : cases) {
    CaptureControl control;
    EXPECT_EQ(ApplyMainWindowMessage(Tool19(c.wParam, c.lParam), control), c.known) << c.wParam;
    EXPECT_EQ(control.sending, c.sending) << c.wParam;
    EXPECT_EQ(control.capturing, c.capturing) << c.wParam;
    EXPECT_EQ(control.quit, c.quit) << c.wParam;
    EXPECT_EQ(control.tint.known, c.tint.known) << c.wParam;
    EXPECT_EQ(control.tint.red, c.tint.red) << c.wParam;
    EXPECT_EQ(control.tint.green, c.tint.green) << c.wParam;
    EXPECT_EQ(control.tint.blue, c.tint.blue) << c.wParam;
  }
}

TEST(CaptureMessages, SlidersChangeOneChannelOfTheTint) {
  CaptureControl control;
  // Slider values 0-9 are scaled to 0-255 and truncated: 9 gives 255, and 1 gives 255/9 = 28.3, so
  // 28.
  ASSERT_TRUE(ApplyMainWindowMessage(StyleColour({9, 1, 0}), control));
  EXPECT_TRUE(control.tint.known);
  EXPECT_EQ(control.tint.red, 255);
  EXPECT_EQ(control.tint.green, 28);
  EXPECT_EQ(control.tint.blue, 0);
  // A tool message afterwards replaces only its own channel, leaving red and green from the style
  // block.
  ASSERT_TRUE(ApplyMainWindowMessage(Tool19(8, 64), control));
  EXPECT_EQ(control.tint.red, 255);
  EXPECT_EQ(control.tint.green, 28);
  EXPECT_EQ(control.tint.blue, 64);
}

TEST(CaptureMessages, BadStyleBlocksAndOtherMessagesChangeNothing) {
  const BusMessage ignored[] = {
      {kCopyDataMessageName, 0, kStyleColourDataId, {9, 0, 0, 0, 9, 0, 0, 0}},  // too short
      {kCopyDataMessageName, 0, kSoundSpectrumDataId, std::vector<uint8_t>(2000, 1)},
      {"{4695579F-999A-41d4-9FAF-EFFCE93EBF19}", 5, 0, {}},  // the wrong name
      {"Tarn", 5, 0, {}},
  };
  for (const BusMessage& message : ignored) {
    CaptureControl control;
    EXPECT_FALSE(ApplyMainWindowMessage(message, control)) << message.name;
    EXPECT_FALSE(control.tint.known);
    EXPECT_FALSE(control.quit);
  }
  // Out-of-range colours are held to the slider's 0-9.
  CaptureControl control;
  // 40 is held to 9 and gives 255, -1 is held to 0 and gives 0, and 9 gives 255.
  ASSERT_TRUE(ApplyMainWindowMessage(StyleColour({40, -1, 9}), control));
  EXPECT_EQ(control.tint.red, 255);
  EXPECT_EQ(control.tint.green, 0);
  EXPECT_EQ(control.tint.blue, 255);
}

TEST(CaptureMessages, FrameTravelsAsSpectrumThenLevels) {
  SoundFrame frame;
  frame.spectrum[0] = 1;
  frame.spectrum[124] = 0x01020304;
  frame.levels = {255, 1, 2, 3, 4, 5};
  // The second argument becomes the wParam of both messages. lParam tells the blocks apart: 1 for
  // the spectrum and 2 for the six levels.
  const std::vector<BusMessage> messages = FrameMessages(frame, 77);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].name, kCopyDataMessageName);
  EXPECT_EQ(messages[0].wParam, 77);
  EXPECT_EQ(messages[0].lParam, 1);
  ASSERT_EQ(messages[0].data.size(), 2000u);
  EXPECT_EQ(messages[0].data[0], 1);
  // spectrum[124] starts at byte 124 × 4 = 496. 0x01020304 comes out as 4, 3, 2, 1, so values are
  // encoded low byte first.
  const std::vector<uint8_t> last(messages[0].data.begin() + 496, messages[0].data.begin() + 500);
  EXPECT_EQ(last, (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(messages[1].lParam, 2);
  ASSERT_EQ(messages[1].data.size(), 24u);
  std::array<int32_t, 6> levels{};
  // Decoding the 24-byte block must give back exactly the levels that were encoded.
  DecodeValues(messages[1].data, levels.data(), 6);
  EXPECT_EQ(levels, frame.levels);
}

}  // namespace
}  // namespace tarn::audio
