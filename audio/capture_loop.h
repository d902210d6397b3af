#pragma once
// The capture program's main loop: record, analyse, send one frame per
// period to the main window (or print it), and follow what the main window
// says (docs/audio-capture.md).
#include <atomic>
#include <ostream>
#include <string>

#include "audio/capture_options.h"
#include "audio/sound_frame.h"

namespace tarn::audio {

// Ends with a CaptureExit code when told to quit, when `stop` is set or when
// the sound server or source cannot be opened at the start.
int RunCapture(const CaptureOptions& options, const std::string& busPath, const std::atomic<bool>& stop,
               std::ostream& out, std::ostream& err);

// Prints the sources, one "name<TAB>rate<TAB>description" line each, the
// default output's monitor marked with a leading "*".
int ListCaptureSources(std::ostream& out, std::ostream& err);

// The text form of a frame: the six levels, then the band values, on one line.
void PrintFrame(std::ostream& out, const SoundFrame& frame);

}  // namespace tarn::audio
