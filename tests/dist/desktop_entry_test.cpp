// The window's application id names the desktop entry, its icon and the
// AppStream component, so the desktop can tie the running window to them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/desktop_entry.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DesktopEntry, FilesCarryTheApplicationId) {
  const std::filesystem::path dist = std::filesystem::path(TARN_SOURCE_DIR) / "dist";
  const std::string id = tarn::kApplicationId;
  std::string desktop = ReadAll(dist / (id + ".desktop"));
  ASSERT_FALSE(desktop.empty()) << "no " << id << ".desktop";
  EXPECT_NE(desktop.find("\nIcon=" + id + "\n"), std::string::npos);
  EXPECT_NE(desktop.find("\nExec=tarn"), std::string::npos);

  std::string metainfo = ReadAll(dist / (id + ".metainfo.xml"));
  ASSERT_FALSE(metainfo.empty()) << "no " << id << ".metainfo.xml";
  EXPECT_NE(metainfo.find("<id>" + id + "</id>"), std::string::npos);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"), std::string::npos);

  EXPECT_TRUE(std::filesystem::exists(dist / "icons" / (id + ".svg")));
}

}  // namespace
