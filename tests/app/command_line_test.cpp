// The program's options: its own, Qt's passing through, and the errors.
#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/support/thread_sanitizer.h"

namespace tarn {
namespace {

// Each case pairs the arguments after the program name with the parse result, the three flags that
// result must set, and a piece of the error text that must appear.
TEST(CommandLine, ReadsOwnOptionsPassesToolkitOptionsRefusesTheRest) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    bool help, version, minimized;
    // errorPart is checked only for failing cases. It is matched as a substring, so a case can
    // name just the offending option, such as "--bogus".
    const char* errorPart;
  } cases[] = {
      {{}, true, false, false, false, ""},
      {{"--help"}, true, true, false, false, ""},
      {{"-h"}, true, true, false, false, ""},
      {{"--version"}, true, false, true, false, ""},
      {{"--minimized", "--virtual-keyboard=both"}, true, false, false, true, ""},
      {{"--virtual-dir=/tmp/devices"}, true, false, false, false, ""},
      {{"--virtual-hid-version=0x0103"}, true, false, false, false, ""},
      {{"-platform", "offscreen", "--minimized"}, true, false, false, true, ""},
      {{"--platform", "xcb", "-style=fusion", "-reverse"}, true, false, false, false, ""},
      {{"--verison"}, false, false, false, false, "unknown option '--verison'"},
      {{"--minimised"}, false, false, false, false, "--minimised"},
      {{"stray"}, false, false, false, false, "unexpected argument 'stray'"},
      {{"--minimized=1"}, false, false, false, false, "takes no value"},
      {{"--virtual-keyboard"}, false, false, false, false, "needs a value"},
      {{"-platform"}, false, false, false, false, "needs a value"},
      {{"--help", "--bogus"}, false, false, false, false, "--bogus"},
  };
  // The program name always comes first, as a real process receives it. For example, {"-h"}
  // becomes {"tarn", "-h"} with argc 2.
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"tarn"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Failures are labelled by the first argument only, or by "(none)" for the empty case.
    std::string shown = c.args.empty() ? "(none)" : c.args.front();
    CommandLine line;
    EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line), c.ok) << shown;
    // Accepted cases with no flag, such as the virtual-device and toolkit options, must leave
    // help, version and minimized all false.
    if (c.ok) {
      EXPECT_EQ(line.help, c.help) << shown;
      EXPECT_EQ(line.version, c.version) << shown;
      EXPECT_EQ(line.minimized, c.minimized) << shown;
    } else {
      EXPECT_NE(line.error.find(c.errorPart), std::string::npos) << line.error;
    }
  }
}

// The real program: help and version need no display; a bad option ends
// with a clear line and exit code 2 before any window.
TEST(CommandLine, ProgramAnswersWithoutDisplay) {
  TARN_SKIP_QPROCESS_UNDER_TSAN();
  struct Case {
    QStringList args;
    int exitCode;
    const char* stdoutPart;
    const char* stderrPart;
  } cases[] = {
      {{"--version"}, 0, "tarn 1.", ""},
      {{"--help"}, 0, "--minimized", ""},
      {{"--frobnicate"}, kUsageExitCode, "", "unknown option '--frobnicate'"},
  };
  for (const Case& c : cases) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every display variable is removed, so the child has no display to reach; help and version
    // must still finish with exit code 0.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(env);
    process.start(TARN_BINARY, c.args);
    // The child gets up to 10000 ms. On timeout, ASSERT ends the whole test rather than only this
    // case.
    ASSERT_TRUE(process.waitForFinished(10000)) << c.args.join(' ').toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
    std::string out = process.readAllStandardOutput().toStdString();
    std::string err = process.readAllStandardError().toStdString();
    // Searching for an empty part matches at position 0, so a column left "" puts no demand on
    // that stream.
    EXPECT_NE(out.find(c.stdoutPart), std::string::npos) << out;
    EXPECT_NE(err.find(c.stderrPart), std::string::npos) << err;
    // A successful run must write nothing at all to stderr, not merely leave out error text.
    if (c.exitCode == 0) {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
}  // namespace tarn
