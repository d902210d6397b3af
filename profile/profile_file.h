#pragma once
// Reading a JSON document that is about to be changed and written back.
#include <json/json.h>

#include <string>

namespace tarn {

// Reads the JSON object at path for an update. A missing or empty file gives
// an empty object. A file whose text is not a JSON object (garbage, a cut-off
// write, an array, text after the root) or that is no regular file of a
// document's size (a FIFO, a device, a huge file) is set aside by renaming it
// to path + ".bak", so that rewriting it loses nothing, and also gives an
// empty object. Returns false when the file cannot be set aside, is a folder
// or cannot be read: the caller must then leave it alone.
bool ReadJsonObjectForUpdate(const std::string& path, Json::Value& root);

// Renames a file that is not a readable document to its backup name (never a
// copy: it may be huge or endless). False when it cannot be renamed.
bool SetAsideDamagedFile(const std::string& path);

// Profiles deleted from their list while the program runs. No save may bring
// such a file back: a save still pending for the deleted profile would make
// an orphan file and lose the setting. Making a profile at the same path
// again (add, copy, import) forgets the mark. Any thread.
void MarkProfileDeleted(const std::string& path);
void ForgetDeletedProfile(const std::string& path);
bool IsDeletedProfile(const std::string& path);

// The name of the backup kept of a file that no longer parsed.
std::string BackupPathFor(const std::string& path);

}  // namespace tarn
