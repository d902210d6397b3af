// The autostart entry: written for the running program with --minimized,
// valid for the desktop, removed again, and read as off when the desktop
// switched it off.
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/autostart.h"
#include "platform/paths.h"
#include "tests/ui/ui_test_support.h"
#include "tests/support/thread_sanitizer.h"

namespace tarn {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Autostart, EntryIsWrittenValidatedAndRemoved) {
  TARN_SKIP_QPROCESS_UNDER_TSAN();
  const std::string path = AutostartEntryPath();
  ASSERT_EQ(path.rfind(ConfigHomeFolder(), 0), 0u) << path;
  std::filesystem::remove(path);
  EXPECT_FALSE(IsAutostartEnabled());

  ASSERT_TRUE(SetAutostartEnabled(true));
  EXPECT_TRUE(IsAutostartEnabled());
  std::string text = ReadAll(path);
  EXPECT_NE(text.find("\nExec=" + ExecutablePath() + " --minimized\n"), std::string::npos) << text;
  QProcess validate;
  validate.start("desktop-file-validate", {QString::fromStdString(path)});
  ASSERT_TRUE(validate.waitForFinished(10000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

  // A session settings tool switches it off in the file itself.
  test::WriteFile(path, text + "X-GNOME-Autostart-enabled=false\n");
  EXPECT_FALSE(IsAutostartEnabled());
  ASSERT_TRUE(SetAutostartEnabled(true));
  EXPECT_TRUE(IsAutostartEnabled());

  ASSERT_TRUE(SetAutostartEnabled(false));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(IsAutostartEnabled());
  EXPECT_TRUE(SetAutostartEnabled(false));  // nothing left to remove
}

TEST(Autostart, ExecQuotesPathsTheDesktopWouldSplit) {
  struct Case {
    const char* executable;
    const char* exec;
  } cases[] = {
      {"/usr/bin/tarn", "Exec=/usr/bin/tarn --minimized"},
      {"/opt/my tools/tarn", "Exec=\"/opt/my tools/tarn\" --minimized"},
      {"/home/a$b/tarn", "Exec=\"/home/a\\\\$b/tarn\" --minimized"},
      {"/srv/100%/tarn", "Exec=/srv/100%%/tarn --minimized"},
  };
  for (const Case& c : cases) {
    std::string text = AutostartEntryText(c.executable);
    EXPECT_NE(text.find(std::string("\n") + c.exec + "\n"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tarn
