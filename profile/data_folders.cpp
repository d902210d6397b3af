/*
 * Forms the application's folder and file paths from the program folder and the user data folder,
 * creating user folders along the way. It also keeps the user's copies of shipped files. Folder
 * names and variant indexes come from the kind table's row for a category.
 */
#include "profile/data_folders.h"

#include "platform/paths.h"
#include "platform/settings_file.h"
#include "profile/json_file.h"
#include "profile/profile_file.h"

namespace tarn {

std::string DeviceFolderName(int category) {
  const DeviceKindRow* row = KindRowOfCategory(category);
  // An unknown category has no row, so the name is empty and DeviceVariantIndex gives -1.
  return row != nullptr ? row->folder : std::string();
}

int DeviceVariantIndex(int category) {
  const DeviceKindRow* row = KindRowOfCategory(category);
  return row != nullptr ? row->variantIndex : -1;
}

std::string GetDefaultDataFolder() { return ProgramFolder() + "DefaultData/"; }

std::string GetAppDataFolder() {
  std::string folder = UserDataFolder();
  EnsureFolder(folder);  // a failure shows later, when a file cannot be written
  return folder;
}

std::string GetDeviceUserFolder(const std::string& folderName) {
  std::string folder = GetAppDataFolder();
  if (folderName.empty()) return folder;
  folder += folderName + "/";
  EnsureFolder(folder);
  return folder;
}

std::string GetDefaultProfilePath(const std::string& folderName) {
  return GetDefaultDataFolder() + folderName + ".Json";
}

bool EnsureUserCopy(const std::string& defaultPath, const std::string& userPath) {
  Json::Value present;
  JsonFileState state = ReadJsonFileState(userPath, present);
  if (state == JsonFileState::Read) return true;
  // A readable document is kept. A folder, or a file that cannot be read, is left alone and
  // reported false with nothing copied. Only a missing or damaged file is replaced.
  if (state == JsonFileState::Folder || state == JsonFileState::Unreadable) return false;
  std::string bytes;
  if (!ReadWholeFile(defaultPath, bytes) || bytes.empty()) return false;
  if (state != JsonFileState::Missing && !SetAsideDamagedFile(userPath)) return false;
  // The copy is read back, so true means the user file now parses.
  return WriteFileAtomically(userPath, bytes) && !ReadJsonFile(userPath).isNull();
}

std::string MacroDocumentName(int category) {
  return category == kCategoryKeyboard || category == kCategoryMouse ? "macro.config" : "quvex_macro.config";
}

void RemoveInterruptedSaves() {
  // UserDataFolder is used so that no folder gets created; a missing folder is skipped because
  // opendir fails on it.
  const std::string data = UserDataFolder();
  RemoveStaleTemporaries(data);
  for (int kind = 0; kind < kDeviceKindCount; ++kind)
    RemoveStaleTemporaries(data + KindRow(static_cast<DeviceKind>(kind)).folder + "/");
  RemoveStaleTemporaries(SettingsFolder());
}

}  // namespace tarn
