/*
 * Parses the capture program's arguments into CaptureOptions in order and stops at the first bad
 * one, with a message in error. A repeated option overwrites the earlier value, and fields that
 * are not given keep what the caller set.
 */
#include "audio/capture_options.h"

#include <charconv>
#include <string_view>

namespace tarn::audio {

const char* const kCaptureUsage =
    "usage: tarn-audio [--source NAME] [--rate N] [--stdout]\n"
    "       tarn-audio --list-sources\n"
    "Records what the computer plays (or the source NAME) and sends its\n"
    "spectrum and levels to a running Tarn N times a second (default 60,\n"
    "10 to 100). --stdout prints the frames as text lines instead.\n";

bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    bool hasValue = false;
    // Only an argument that starts with "--" is split at its first "=". So "--rate=30" becomes the
    // name "--rate" with the value "30", while "-h=x" stays whole and is unknown.
    if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      hasValue = true;
    }
    // Uses the "=" value when there is one, otherwise consumes the next argument, advancing i so
    // it is not parsed as an option. Returns false when nothing follows.
    auto takeValue = [&]() {
      if (hasValue) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if (arg == "--source") {
      if (!takeValue() || value.empty()) {
        error = "--source needs a source name (see --list-sources)";
        return false;
      }
      options.source = std::string(value);
    } else if (arg == "--rate") {
      unsigned rate = 0;
      const bool read = takeValue();
      const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), rate);
      // from_chars must consume the whole value: "30" passes, while "30fps", an empty value and
      // "5" (below the range) fail.
      if (!read || failure != std::errc() || end != value.data() + value.size() || rate < kLowestMessageRate ||
          rate > kHighestMessageRate) {
        error = "--rate needs a number of frames per second from 10 to 100";
        return false;
      }
      options.rate = rate;
    } else if (arg == "--list-sources" && !hasValue) {
      options.listSources = true;
    } else if (arg == "--stdout" && !hasValue) {
      options.toStdout = true;
    } else if ((arg == "--help" || arg == "-h") && !hasValue) {
      options.help = true;
    } else {
      error = "unknown option " + std::string(argv[i]);
      return false;
    }
  }
  return true;
}

}  // namespace tarn::audio
