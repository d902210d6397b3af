#pragma once
// The capture program's side of the message bus: the frames it sends to the
// main window and what it does with the main window's messages to it
// (docs/audio-capture.md).
#include <cstdint>
#include <vector>

#include "audio/sound_frame.h"
#include "audio/sound_levels.h"
#include "platform/bus_message.h"

namespace tarn::audio {

// Tool message 19's wParam values.
enum CaptureCommand : int64_t {
  kCommandPause = 2,    // the main window is closing: send no more frames
  kCommandRelease = 4,  // let go of the sound source
  kCommandQuit = 5,     // end the program
  kCommandRed = 6,      // lParam: the tint's red, 0-255
  kCommandGreen = 7,
  kCommandBlue = 8,
};

// What the main window has asked for so far on this connection.
struct CaptureControl {
  Tint tint;
  bool sending = true;
  bool capturing = true;
  bool quit = false;
};

// Applies one message; false when it is nothing the capture program knows
// (it is then ignored).
bool ApplyMainWindowMessage(const BusMessage& message, CaptureControl& control);

// The spectrum message (dwData 1) and the levels message (dwData 2) of a
// frame, in that order; senderId stands where the window handle stood.
std::vector<BusMessage> FrameMessages(const SoundFrame& frame, int64_t senderId);

}  // namespace tarn::audio
