/*
 * Derives the program's folders from environment variables, with fallbacks under HOME, and offers
 * stat-based checks and folder creation. An XDG variable counts only when set to an absolute path;
 * otherwise the home-based default is used.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace tarn {
namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // A relative or empty value is ignored, as the XDG base directory rules require.
  if (value != nullptr && value[0] == '/') return value;
  return fallback;
}

std::string Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] != '\0' ? home : "/tmp";
}

}  // namespace

std::string ExecutablePath() {
  std::string buffer(PATH_MAX, '\0');
  // readlink writes no terminator; one byte is kept spare, and the string is cut to the returned
  // length.
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

std::string ProgramFolder() {
  const char* override_dir = std::getenv("TARN_DATA_DIR");
  // TARN_DATA_DIR wins over any folder found beside the executable.
  if (override_dir != nullptr && override_dir[0] != '\0') return WithSlash(override_dir);
  std::string exe = ExecutablePath();
  auto slash = exe.rfind('/');
  if (slash != std::string::npos) {
    std::string folder = exe.substr(0, slash + 1);
    // A build tree keeps the data beside the program; an installation under
    // any prefix keeps it in <prefix>/share/tarn beside <prefix>/bin.
    for (const std::string& candidate : {folder, folder + "../share/tarn/"})
      if (FolderExists(candidate + "skin") || FolderExists(candidate + "DefaultData")) return candidate;
  }
  return "/usr/share/tarn/";
}

std::string UserDataFolder() {
  return WithSlash(EnvOr("XDG_DATA_HOME", Home() + "/.local/share")) + "Tarn/";
}

std::string ConfigHomeFolder() { return WithSlash(EnvOr("XDG_CONFIG_HOME", Home() + "/.config")); }

std::string SettingsFolder() { return ConfigHomeFolder() + "Tarn/"; }

std::string RuntimeFolder() {
  // Without XDG_RUNTIME_DIR, the folder is a per-user one under /tmp named by the numeric uid;
  // e.g. uid 1000 gives /tmp/tarn-1000/.
  return WithSlash(EnvOr("XDG_RUNTIME_DIR", "/tmp/tarn-" + std::to_string(::getuid())));
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes each missing component in turn with mode 0700; e.g. /a/b/c with only /a present makes /a/b
// and then /a/b/c. EEXIST is accepted in case another process made a component meanwhile, and the
// last check confirms the whole path is a folder.
bool EnsureFolder(const std::string& path) {
  if (path.empty()) return false;
  if (FolderExists(path)) return true;
  std::string partial;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    if (!partial.empty() && !FolderExists(partial)) {
      if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    start = slash + 1;
  }
  return FolderExists(path);
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
  std::string rel = relative;
  for (char& c : rel) {
    if (c == '\\') c = '/';
  }
  // Backslashes have become slashes, so a Windows-style relative path joins correctly; a path that
  // is now absolute is returned without the folder.
  if (!rel.empty() && rel.front() == '/') return rel;
  return WithSlash(folder) + rel;
}

}  // namespace tarn
