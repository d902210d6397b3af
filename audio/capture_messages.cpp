/*
 * Turns bus messages from the main window into the connection's CaptureControl, and one analysed
 * frame into the two copy-data messages sent back. The tint arrives either as a style colour block
 * on the 0-9 slider scale or as single channels on 0-255, and both pass through Channel.
 */
#include "audio/capture_messages.h"

#include <algorithm>

#include "platform/bus_names.h"

namespace tarn::audio {
namespace {

// The style colour block holds red, green and blue on the sliders' 0-9 scale.
constexpr int32_t kStyleColourTop = 9;
constexpr unsigned kStyleColourValues = 3;

// Clamps to 0..top, then scales by 255/top with integer division: on the 0-9 scale, 5 gives
// 5*255/9 = 141, 12 clamps to 9 and gives 255, and -3 gives 0.
uint8_t Channel(int64_t value, int64_t top) { return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, top) * 255 / top); }

bool ApplyStyleColour(const std::vector<uint8_t>& bytes, Tint& tint) {
  // A block shorter than twelve bytes is refused and leaves the tint as it was.
  if (bytes.size() < kStyleColourValues * 4) return false;
  int32_t rgb[kStyleColourValues];
  DecodeValues(bytes, rgb, kStyleColourValues);
  tint = {true, Channel(rgb[0], kStyleColourTop), Channel(rgb[1], kStyleColourTop), Channel(rgb[2], kStyleColourTop)};
  return true;
}

}  // namespace

bool ApplyMainWindowMessage(const BusMessage& message, CaptureControl& control) {
  // A copy-data message counts only when it carries the style colour block; any other data id is
  // reported as unknown.
  if (message.name == kCopyDataMessageName)
    return message.lParam == kStyleColourDataId && ApplyStyleColour(message.data, control.tint);
  if (message.name != kToolMessage19Name) return false;
  switch (message.wParam) {
    case kCommandPause: control.sending = false; return true;
    case kCommandRelease: control.capturing = false; return true;
    case kCommandQuit: control.quit = true; return true;
    case kCommandRed:
    case kCommandGreen:
    case kCommandBlue: {
      uint8_t* channel[] = {&control.tint.red, &control.tint.green, &control.tint.blue};
      *channel[message.wParam - kCommandRed] = Channel(message.lParam, 255);
      control.tint.known = true;
      return true;
    }
    default: return false;
  }
}

std::vector<BusMessage> FrameMessages(const SoundFrame& frame, int64_t senderId) {
  std::vector<BusMessage> messages(2);
  messages[0] = {kCopyDataMessageName, senderId, kSoundSpectrumDataId,
                 EncodeValues(frame.spectrum.data(), kSpectrumValues)};
  messages[1] = {kCopyDataMessageName, senderId, kSoundLevelsDataId, EncodeValues(frame.levels.data(), kLevelValues)};
  return messages;
}

}  // namespace tarn::audio
