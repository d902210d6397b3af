// The capture program's command line.
#include <gtest/gtest.h>

#include <vector>

#include "audio/capture_options.h"

namespace tarn::audio {
namespace {

// Each case puts the program name before its arguments. Options take both the "--name value" and
// "--name=value" forms. With no options the source is kDefaultMonitorSource and the rate is 60.
// Rates 9 and 101 fail while 30 and 100 pass, and "40x" fails, so the whole value must be a
// number. An option missing its value, an empty value, a value on a flag and an unknown option all
// fail.
TEST(CaptureOptions, CommandLines) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    std::string source;
    unsigned rate;
    bool list, toStdout;
  } cases[] = {
      {{}, true, kDefaultMonitorSource, 60, false, false},
      {{"--source", "alsa_input.usb-mic"}, true, "alsa_input.usb-mic", 60, false, false},
      {{"--source=mic.monitor", "--rate", "30"}, true, "mic.monitor", 30, false, false},
      {{"--rate=100", "--stdout"}, true, kDefaultMonitorSource, 100, false, true},
      {{"--list-sources"}, true, kDefaultMonitorSource, 60, true, false},
      {{"--rate", "9"}, false, "", 0, false, false},
      {{"--rate", "101"}, false, "", 0, false, false},
      {{"--rate", "40x"}, false, "", 0, false, false},
      {{"--rate"}, false, "", 0, false, false},
      {{"--source"}, false, "", 0, false, false},
      {{"--source="}, false, "", 0, false, false},
      {{"--stdout=1"}, false, "", 0, false, false},
      {{"--loud"}, false, "", 0, false, false},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"tarn-audio"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CaptureOptions options;
    std::string error;
    const bool ok = ParseCaptureOptions(static_cast<int>(argv.size()), argv.data(), options, error);
    // The first argument labels any failing case.
    const std::string line = c.args.empty() ? "(none)" : c.args.front();
    ASSERT_EQ(ok, c.ok) << line;
    if (!ok) {
      // On failure only the error text is checked; the other fields are not compared.
      EXPECT_FALSE(error.empty()) << line;
      continue;
    }
    EXPECT_EQ(options.source, c.source) << line;
    EXPECT_EQ(options.rate, c.rate) << line;
    EXPECT_EQ(options.listSources, c.list) << line;
    EXPECT_EQ(options.toStdout, c.toStdout) << line;
  }
}

}  // namespace
}  // namespace tarn::audio
