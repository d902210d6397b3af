/*
 * Tests that PrepareRuntimeFolder accepts only a missing folder, which it creates, or an existing
 * folder of the user's own with mode 0700, and names the folder in each refusal. A further test
 * runs the instance lock and the bus server with XDG_RUNTIME_DIR set to a symlink and expects both
 * to refuse without creating anything through it, and expects a symlink standing where the lock
 * file belongs to be refused without following it. Scratch folders are wiped and recreated under
 * TARN_TEST_HOME.
 */
#include "platform/runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/instance_lock.h"
#include "platform/message_bus.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Removes any earlier run's contents before recreating the folder, and returns it with a trailing
// slash so callers can append names.
std::string Scratch(const std::string& name) {
  std::string folder = std::string(std::getenv("TARN_TEST_HOME")) + "/" + name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder + "/";
}

// Points the runtime folder elsewhere for one test.
class RuntimeFolderOverride {
 public:
  // Changes XDG_RUNTIME_DIR for the object's lifetime and restores the earlier value in the
  // destructor.
  explicit RuntimeFolderOverride(const std::string& folder) : m_old(std::getenv("XDG_RUNTIME_DIR")) {
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  ~RuntimeFolderOverride() { ::setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1); }

 private:
  std::string m_old;
};

TEST(RuntimeFolder, OnlyOurOwnPrivateFolderIsAccepted) {
  const std::string base = Scratch("runtime");
  const std::string ours = base + "ours";
  ASSERT_EQ(::mkdir(ours.c_str(), 0700), 0);
  struct Case {
    const char* what;
    // An empty result means the case cannot be set up here and is skipped rather than failed.
    std::function<std::string()> make;  // gives the folder to check, or "" to skip
    bool accepted;
  } cases[] = {
      {"missing: made 0700", [&] { return base + "fresh/run"; }, true},
      {"our own 0700 folder", [&] { return ours; }, true},
      {"open to others", [&] {
         std::string f = base + "open";
         ::mkdir(f.c_str(), 0755);
         ::chmod(f.c_str(), 0755);
         return f;
       }, false},
      {"a link to our own folder", [&] {
         std::string f = base + "link";
         fs::create_directory_symlink(ours, f);
         return f;
       }, false},
      {"a file in its place", [&] {
         std::string f = base + "file";
         std::ofstream(f) << "x";
         return f;
       }, false},
      {"owned by another user", [&]() -> std::string {
         std::string f = base + "foreign";
         ::mkdir(f.c_str(), 0700);
         // Giving a folder to another user needs privileges; without them chown fails and the case
         // is skipped.
         if (::chown(f.c_str(), 65534, 65534) != 0) return {};
         return f;
       }, ::getuid() == 65534},
  };
  for (const Case& c : cases) {
    std::string folder = c.make();
    if (folder.empty()) {
      std::printf("skipped '%s': this user cannot give a folder away\n", c.what);
      continue;
    }
    std::string error;
    EXPECT_EQ(PrepareRuntimeFolder(folder, error), c.accepted) << c.what << ": " << error;
    if (!c.accepted) {
      // A refusal must name the folder it refused.
      EXPECT_NE(error.find(folder), std::string::npos) << c.what << ": " << error;
    } else {
      struct stat info {};
      ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
    }
  }
}

TEST(RuntimeFolder, NothingIsCreatedThroughARefusedFolderOrALink) {
  const std::string base = Scratch("runtime_links");
  const std::string target = base + "target";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  const std::string link = base + "run";
  fs::create_directory_symlink(target, link);
  {
    RuntimeFolderOverride runtime(link);
    CInstanceLock lock;
    // The runtime folder is a link, so the lock must refuse and name the link in its problem text.
    EXPECT_FALSE(lock.TryAcquire("Tarn"));
    EXPECT_NE(lock.Problem().find(link), std::string::npos) << lock.Problem();
    CMessageBusServer server;
    EXPECT_FALSE(server.Start(link + "/Tarn.bus", [](int, const BusMessage&) {}));
  }
  // Both refusals must happen before anything is created inside the link's target.
  EXPECT_TRUE(fs::is_empty(target)) << "a file was made through the link";

  // In a folder of our own, a link where the lock file belongs is not followed.
  const std::string run = base + "own";
  const std::string victim = base + "victim";
  std::ofstream(victim) << "keep";
  ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
  fs::create_symlink(victim, run + "/Tarn.lock");
  RuntimeFolderOverride runtime(run);
  CInstanceLock lock;
  // Following the link would open the victim file; instead the lock must fail and report a
  // problem.
  EXPECT_FALSE(lock.TryAcquire("Tarn"));
  EXPECT_FALSE(lock.Problem().empty()) << "a link must not read as another instance";
  std::ifstream in(victim);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
}

}  // namespace
}  // namespace tarn
