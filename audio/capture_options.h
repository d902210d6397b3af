#pragma once
// The capture program's command line.
#include <string>

#include "audio/pulse_capture.h"

namespace tarn::audio {

constexpr unsigned kDefaultMessageRate = 60;  // frames per second
constexpr unsigned kLowestMessageRate = 10;
constexpr unsigned kHighestMessageRate = 100;

// Exit codes, so that whoever started the program can tell why it ended.
enum CaptureExit : int { kExitDone = 0, kExitUsage = 1, kExitNoServer = 2, kExitNoSource = 3 };

struct CaptureOptions {
  std::string source = kDefaultMonitorSource;
  unsigned rate = kDefaultMessageRate;
  bool listSources = false;
  bool toStdout = false;
  bool help = false;
};

// "--source NAME", "--list-sources", "--rate N", "--stdout", "--help"; an
// option's value may also follow "=". False with a message on bad input.
bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options, std::string& error);

extern const char* const kCaptureUsage;

}  // namespace tarn::audio
