#pragma once
// The program's options. Qt's own options (-platform, -display, -style ...)
// pass through to the toolkit; anything else unknown is an error, so a typo
// is not silently ignored.
#include <string>

namespace tarn {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool minimized = false;  // start with only the tray icon
  std::string error;       // set when ParseCommandLine fails
};

// False on an unknown option or a stray argument (error says which).
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line);

std::string UsageText();
std::string VersionText();

// Exit code for a command line that cannot be understood.
constexpr int kUsageExitCode = 2;

}  // namespace tarn
