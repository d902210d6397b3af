/*
 * Reads and writes small files. It has a bounded reader that accepts only regular files, a writer
 * that replaces a file (or the final target of its links) through a temporary file and a rename, a
 * sweep for temporaries that interrupted writes left behind, and an INI store. CSettingsFile keeps
 * every section in memory: Load parses the file through ReadWholeFile, and Get and Set work on the
 * maps only. Nothing reaches the disk until Save rewrites the whole file through
 * WriteFileAtomically.
 */
#include "platform/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "platform/paths.h"

namespace tarn {
namespace {

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

int ReadRegularFile(const std::string& path, std::string& bytes, size_t maxSize) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // When open fails and leaves errno at 0, EIO still reports the failure, since 0 would mean
  // success.
  if (fd < 0) return errno != 0 ? errno : EIO;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if (static_cast<uint64_t>(st.st_size) > maxSize) {
    error = EFBIG;
  } else {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // Half a file is no file.
    if (got < bytes.size()) error = EIO;
  }
  ::close(fd);
  if (error != 0) bytes.clear();
  return error;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) { return ReadRegularFile(path, bytes) == 0; }

namespace {

// Where a write of path really lands: the final target of a chain of links
// (relative targets read from the link's folder). path itself when it is no
// link or the chain is too long.
std::string WriteTarget(const std::string& path) {
  std::string current = path;
  // At most 16 links are followed; a longer chain, or a loop, falls back to path itself.
  for (int hops = 0; hops < 16; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    std::string target(4096, '\0');
    ssize_t length = ::readlink(current.c_str(), target.data(), target.size() - 1);
    if (length <= 0) return current;
    target.resize(static_cast<size_t>(length));
    // A relative target is joined to the folder of the link: a link "conf/a.ini" pointing to
    // "b.ini" gives "conf/b.ini".
    if (target[0] != '/') {
      auto slash = current.rfind('/');
      target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
    }
    current = target;
  }
  return path;
}

}  // namespace

bool WriteFileAtomically(const std::string& requested, const std::string& bytes) {
  // A link stays a link: the file it names is replaced, next to itself.
  const std::string path = WriteTarget(requested);
  auto slash = path.rfind('/');
  // The target's folder is created first, because mkstemp cannot make a file in a folder that is
  // missing.
  if (slash != std::string::npos && !EnsureFolder(path.substr(0, slash + 1))) return false;
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  const char* data = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  // The data is flushed with fsync before the rename, so the new name never points at data that is
  // still unwritten.
  if (ok && ::fsync(fd) != 0) ok = false;
  (void)::fchmod(fd, 0644);  // mkstemp gives 0600; data files are ordinary files
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    // errno is kept across unlink so the caller learns why the write failed, not how the cleanup
    // went.
    int error = errno;
    ::unlink(temp.c_str());
    errno = error;
  }
  return ok;
}

void RemoveStaleTemporaries(const std::string& folder, int olderThanSeconds) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = ::time(nullptr);
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    auto mark = name.rfind(".tmp-");
    // mkstemp's six characters after the mark.
    if (mark == std::string::npos || mark == 0 || name.size() != mark + 11) continue;
    struct stat info {};
    if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (now - info.st_mtime < olderThanSeconds) continue;  // a save may be writing it right now
    ::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
}

CSettingsFile::CSettingsFile(std::string path) : m_path(std::move(path)) {}

bool CSettingsFile::Load() {
  m_sections.clear();
  std::string bytes;
  if (!ReadWholeFile(m_path, bytes)) return false;
  std::istringstream in(bytes);
  std::string line;
  std::string section;
  // Keys that come before any header land in the empty section. std::map orders "" first, so Save
  // writes that section first and without a header, and it reads back the same way.
  while (std::getline(in, line)) {
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      section = Trim(trimmed.substr(1, trimmed.size() - 2));
      continue;
    }
    auto equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    // The key ends at the first '=', so a value may hold '=' but a key cannot. When a key is
    // repeated, the last value wins.
    m_sections[section][Trim(trimmed.substr(0, equals))] = Trim(trimmed.substr(equals + 1));
  }
  return true;
}

bool CSettingsFile::Save() const {
  std::string out;
  for (const auto& [section, values] : m_sections) {
    if (!section.empty()) out += "[" + section + "]\n";
    for (const auto& [key, value] : values) out += key + "=" + value + "\n";
  }
  return WriteFileAtomically(m_path, out);
}

std::optional<std::string> CSettingsFile::Get(const std::string& section, const std::string& key) const {
  auto s = m_sections.find(section);
  if (s == m_sections.end()) return std::nullopt;
  auto k = s->second.find(key);
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::string CSettingsFile::GetString(const std::string& section, const std::string& key,
                                     const std::string& fallback) const {
  return Get(section, key).value_or(fallback);
}

int CSettingsFile::GetInt(const std::string& section, const std::string& key, int fallback) const {
  auto value = Get(section, key);
  if (!value) return fallback;
  int result = 0;
  auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), result);
  // The whole text must be a number: "12x", "+5", an empty value and anything outside the range of
  // int all give fallback.
  if (error != std::errc() || end != value->data() + value->size()) return fallback;
  return result;
}

void CSettingsFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  // Line breaks are dropped so that a saved value cannot end its line and start a new key or
  // section.
  std::string clean;
  for (char c : value) {
    if (c != '\n' && c != '\r') clean.push_back(c);
  }
  m_sections[section][key] = clean;
}

void CSettingsFile::SetInt(const std::string& section, const std::string& key, int value) {
  Set(section, key, std::to_string(value));
}

}  // namespace tarn
