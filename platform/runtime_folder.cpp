/*
 * Makes sure the runtime folder exists and is fit to hold the lock and the socket. Its parents are
 * created, the folder itself is made 0700 when missing, and it is then checked with lstat for
 * type, owner and access bits. Each refusal leaves the reason, naming the folder, in error.
 */
#include "platform/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/string_format.h"

namespace tarn {

bool PrepareRuntimeFolder(const std::string& folder, std::string& error) {
  error.clear();
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !EnsureFolder(path.substr(0, slash + 1))) {
    error = StringFormat("the runtime folder %s cannot be made: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  // Mode 0700 applies only when the folder is created here; an existing folder (EEXIST) passes on
  // to the same checks below.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    error = StringFormat("the runtime folder %s cannot be made: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  // lstat: a link in its place is refused, not followed to someone else's folder.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    error = StringFormat("the runtime folder %s cannot be checked: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = StringFormat("the runtime folder %s is not a folder (a link or a file is in its place); refused",
                         path.c_str());
  } else if (info.st_uid != ::getuid()) {
    error = StringFormat("the runtime folder %s belongs to user %u, not to this user; refused", path.c_str(),
                         static_cast<unsigned>(info.st_uid));
  } else if ((info.st_mode & 077) != 0) {
    error = StringFormat("the runtime folder %s is open to other users (mode %03o); refused", path.c_str(),
                         static_cast<unsigned>(info.st_mode & 0777));
  }
  return error.empty();
}

}  // namespace tarn
