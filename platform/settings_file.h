#pragma once
// A small INI file: [section] and key=value lines, UTF-8. Stands where the
// registry value and the INI helpers stood. Writes go to a temporary file that
// is renamed over the old one, so a crash never leaves half a file.
#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace tarn {

class CSettingsFile {
 public:
  explicit CSettingsFile(std::string path);

  // Reads the file; a missing or unreadable file reads as empty. Returns true
  // when the file existed and was read.
  bool Load();
  // Writes the whole file (creating its folder); false on any failure, in
  // which case the old file is left as it was.
  bool Save() const;

  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  std::string GetString(const std::string& section, const std::string& key, const std::string& fallback = {}) const;
  int GetInt(const std::string& section, const std::string& key, int fallback = 0) const;
  void Set(const std::string& section, const std::string& key, const std::string& value);
  void SetInt(const std::string& section, const std::string& key, int value);

  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  std::map<std::string, std::map<std::string, std::string>> m_sections;
};

// Writes bytes to path through a temporary file in the same folder and a
// rename; the old file survives any failure. When path is a symbolic link the
// link stays and its target is replaced the same way, in the target's folder.
// Returns true on success; on failure errno tells why.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

// The largest file ReadWholeFile reads (the private fonts are the largest
// files the program reads whole).
constexpr size_t kMaxReadFileSize = 64u * 1024u * 1024u;

// Reads a whole regular file of at most maxSize bytes. Returns 0, or an errno
// value: ENOENT and the like from open, EISDIR for a folder, EINVAL for
// anything else that is not a regular file (a FIFO, a device), EFBIG when it
// is larger, EIO when it shrank while read. The file is opened non-blocking,
// so a FIFO in its place never hangs the caller. A link is followed (a user
// may keep a file elsewhere); its target meets the same checks.
int ReadRegularFile(const std::string& path, std::string& bytes, size_t maxSize = kMaxReadFileSize);

// ReadRegularFile with the default limit; false when it fails.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Removes temporary files of writes that never finished ("<name>.tmp-XXXXXX"
// beside the file), older than olderThanSeconds, from folder.
void RemoveStaleTemporaries(const std::string& folder, int olderThanSeconds = 60);

}  // namespace tarn
