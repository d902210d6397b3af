/*
 * Reads JSON objects for update and moves anything unusable aside to a .bak name. It also keeps a
 * mutex-guarded set of deleted profile paths, which saves can check before they recreate a file.
 */
#include "profile/profile_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/debug_output.h"
#include "profile/json_file.h"

namespace tarn {

std::string BackupPathFor(const std::string& path) { return path + ".bak"; }

namespace {

std::mutex g_deletedMutex;
std::set<std::string> g_deleted;

// Paths are kept lexically normalised, so "a/./b.Json" and "a/b.Json" mark and find the same
// entry. No file system lookup is made.
std::string Normal(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

}  // namespace

void MarkProfileDeleted(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_deletedMutex);
  g_deleted.insert(Normal(path));
}

void ForgetDeletedProfile(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_deletedMutex);
  g_deleted.erase(Normal(path));
}

bool IsDeletedProfile(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_deletedMutex);
  // The empty check skips normalising on every save while nothing has been deleted.
  return !g_deleted.empty() && g_deleted.count(Normal(path)) != 0;
}

bool SetAsideDamagedFile(const std::string& path) {
  if (std::rename(path.c_str(), BackupPathFor(path).c_str()) != 0) {
    DebugOutputF("cannot set the unreadable file %s aside: %s; left unchanged", path.c_str(), std::strerror(errno));
    return false;
  }
  DebugOutputF("unreadable file %s kept as %s", path.c_str(), BackupPathFor(path).c_str());
  return true;
}

bool ReadJsonObjectForUpdate(const std::string& path, Json::Value& root) {
  JsonFileState state = ReadJsonFileState(path, root);
  // Only a parsed object is returned as it is. A parsed array or scalar falls to the default case
  // and is set aside like damaged text.
  if (state == JsonFileState::Read && root.isObject()) return true;
  root = Json::Value(Json::objectValue);
  switch (state) {
    case JsonFileState::Missing:
      return true;  // nothing to lose
    case JsonFileState::Folder:
    case JsonFileState::Unreadable:
      return false;
    default:
      return SetAsideDamagedFile(path);
  }
}

}  // namespace tarn
