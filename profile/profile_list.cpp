/*
 * Keeps the list of profiles, each a display name plus a stem naming its file in the user folder,
 * mirrored in a list file that also records the selected index. Most operations first call
 * ReadList to reload from disk, then change the list and write it back with WriteList. ReadList
 * repairs what it reads: it sets a damaged list aside, gives bad or shared stems fresh ones with
 * default profiles, rebuilds an empty list from the profile files and resets a bad selection to 0.
 * SetFolders must run before Load.
 */
#include "profile/profile_list.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/debug_output.h"
#include "platform/settings_file.h"
#include "profile/data_folders.h"
#include "profile/json_file.h"
#include "profile/profile_file.h"
#include "profile/save_failures.h"

namespace tarn {
namespace {

constexpr const char* kListKey = "profilelist";
constexpr const char* kSelectKey = "profileselect";
constexpr const char* kNameKey = "profilename";
constexpr const char* kUuidKey = "profileUUID";
constexpr const char* kProfileExtension = ".Json";
constexpr int kHeadsetType = 7;
constexpr size_t kMaxStemLength = 128;

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(const std::string& name) {
  return name.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

}  // namespace

bool IsPlainFileStem(const std::string& text) {
  // Any "..", even inside "a..b", is refused along with ".", slashes, backslashes and control
  // bytes, so a stem always names one file directly in the user folder.
  if (text.empty() || text.size() > kMaxStemLength || text == "." || text.find("..") != std::string::npos) return false;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

// ASCII letters compare without case and every other byte compares exactly, so "Profile1" and
// "profile1" clash.
bool CProfileList::SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

CProfileList::CProfileList() : m_makeUuid([] { return MakeTimeStampName(); }) {}

void CProfileList::SetFolders(const std::string& userFolder, const std::string& defaultProfilePath) {
  m_strUserFolder = userFolder;
  if (!m_strUserFolder.empty() && m_strUserFolder.back() != '/') m_strUserFolder += '/';
  m_strDefaultProfilePath = defaultProfilePath;
}

std::string CProfileList::ListFilePath() const { return m_strUserFolder + kProfileListFile; }

std::string CProfileList::ProfileFilePath(int index) const {
  if (index < 0 || index >= Count()) return {};
  return m_strUserFolder + m_entries[static_cast<size_t>(index)].uuid + kProfileExtension;
}

// ---- reading and writing the list ----

std::string CProfileList::FreshUuid() {
  std::string base = m_makeUuid ? m_makeUuid() : std::string();
  if (!IsPlainFileStem(base)) base = MakeTimeStampName();
  // Two profiles made within one millisecond must not share a file.
  std::string candidate = base;
  // Tries base, then base_1, base_2 and so on until a stem is neither in the list nor an existing
  // file. An error while checking counts as not existing.
  for (int n = 1;; ++n) {
    bool used = std::any_of(m_entries.begin(), m_entries.end(), [&](const ProfileListEntry& e) { return e.uuid == candidate; });
    std::error_code error;
    if (!used && !std::filesystem::exists(m_strUserFolder + candidate + kProfileExtension, error)) return candidate;
    candidate = base + "_" + std::to_string(n);
  }
}

bool CProfileList::NameTaken(const std::string& name, int except) const {
  for (int i = 0; i < Count(); ++i)
    if (i != except && SameName(m_entries[static_cast<size_t>(i)].name, name)) return true;
  return false;
}

std::string CProfileList::FreeProfileName() const {
  for (int n = 1;; ++n) {
    std::string name = "profile" + std::to_string(n);
    if (!NameTaken(name)) return name;
  }
}

bool CProfileList::WriteList() {
  Json::Value root(Json::objectValue);
  Json::Value& list = root[kListKey] = Json::Value(Json::arrayValue);
  for (const ProfileListEntry& entry : m_entries) {
    Json::Value item(Json::objectValue);
    item[kNameKey] = entry.name;
    item[kUuidKey] = entry.uuid;
    // These fields are written with fixed values on every save and are never read back here.
    item["profileislink"] = 0;
    item["profilelinkmame"] = "";
    list.append(item);
  }
  root[kSelectKey] = m_nSelected;
  bool written = WriteJsonFile(root, ListFilePath()) == 0;
  ReportSave(SaveKind::ProfileList, ListFilePath(), written, errno);
  if (!written) DebugOutputF("profile list not written: %s", ListFilePath().c_str());
  return written;
}

bool CProfileList::RebuildFromProfileFiles() {
  std::vector<ProfileListEntry> found;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(m_strUserFolder, error)) {
    std::string file = item.path().filename().string();
    const size_t ext = std::char_traits<char>::length(kProfileExtension);
    // The extension match is case-sensitive, and a file named only ".Json" is skipped.
    if (file.size() <= ext || file.compare(file.size() - ext, ext, kProfileExtension) != 0) continue;
    std::string stem = file.substr(0, file.size() - ext);
    if (!IsPlainFileStem(stem) || !item.is_regular_file(error)) continue;
    Json::Value document = ReadJsonFile(item.path().string());
    if (!document.isObject()) continue;
    found.push_back({JsonString(document, kNameKey), stem});
  }
  // Sorting by stem makes the rebuilt order independent of directory order.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.uuid < b.uuid; });
  m_entries.clear();
  for (ProfileListEntry& entry : found) {
    if (IsBlank(entry.name)) entry.name = FreeProfileName();
    std::string base = entry.name;
    // Duplicates get a numbered suffix on the original name: "A" becomes "A(1)", then "A(2)" if
    // that is taken too.
    for (int n = 1; NameTaken(entry.name); ++n) entry.name = base + "(" + std::to_string(n) + ")";
    m_entries.push_back(entry);
  }
  return !m_entries.empty();
}

bool CProfileList::ReadList() {
  Json::Value root;
  JsonFileState state = ReadJsonFileState(ListFilePath(), root);
  bool changed = false;
  m_entries.clear();
  m_nSelected = 0;
  // A missing file is just an empty list. A folder or unreadable file is left in place, and any
  // other content that is not an object is renamed to the backup name.
  if (state != JsonFileState::Missing && !root.isObject()) {
    // Not ours to throw away: keep it, then find the profiles from their files.
    if (state != JsonFileState::Folder && state != JsonFileState::Unreadable) SetAsideDamagedFile(ListFilePath());
    root = Json::Value(Json::objectValue);
  }
  const Json::Value& list = JsonMember(root, kListKey);
  for (Json::ArrayIndex i = 0; i < JsonArraySize(list); ++i) {
    const Json::Value& item = JsonElement(list, i);
    if (!item.isObject()) {
      changed = true;
      continue;
    }
    ProfileListEntry entry{JsonString(item, kNameKey), JsonString(item, kUuidKey)};
    bool shared = std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.uuid == entry.uuid; });
    // A stem already used by an earlier entry is treated as unusable, so two entries never share
    // one file.
    if (!IsPlainFileStem(entry.uuid) || shared) {
      entry.uuid = FreshUuid();
      changed = true;
      // The entry had no file of its own: it starts as the default profile.
      WriteProfile(DefaultProfileFor(entry), entry);
    }
    m_entries.push_back(entry);
  }
  // After this block the list always has at least one entry, so index 0 is valid.
  if (m_entries.empty()) {
    changed = true;
    if (!RebuildFromProfileFiles()) {
      ProfileListEntry first{"profile1", FreshUuid()};
      m_entries.push_back(first);
      WriteProfile(DefaultProfileFor(first), first);
    }
  }
  const Json::Value& select = JsonMember(root, kSelectKey);
  // Only an integral selection is used, so a string or 1.5 falls back to 0.
  int64_t selected = select.isIntegral() ? JsonAsInt64(select, 0) : 0;
  if (selected < 0 || selected >= Count()) {
    // A stored value out of range, such as 5 with three entries, is reset to 0 and rewritten.
    if (!select.isNull() || selected != 0) changed = true;
    selected = 0;
  }
  m_nSelected = static_cast<int>(selected);
  // The list file is rewritten only after a repair, so reading a sound list changes nothing on
  // disk.
  return changed ? WriteList() : true;
}

bool CProfileList::Load() {
  // Left by saves that a crash or a kill interrupted.
  RemoveStaleTemporaries(m_strUserFolder);
  bool ok = ReadList();
  m_strSelectedUUID = m_entries[static_cast<size_t>(m_nSelected)].uuid;
  return ok;
}

bool CProfileList::Select(int index) {
  // index refers to the list as it stands on disk now, not as the caller last read it.
  ReadList();
  if (index < 0 || index >= Count()) return false;
  m_nSelected = index;
  m_strSelectedUUID = m_entries[static_cast<size_t>(index)].uuid;
  return WriteList();
}

// ---- profile files ----

Json::Value CProfileList::DefaultProfileFor(const ProfileListEntry& entry) const {
  // The default profile is read again on every call. If it is not an object, the profile starts
  // empty apart from its name and stem.
  Json::Value document = ReadJsonFile(m_strDefaultProfilePath);
  if (!document.isObject()) document = Json::Value(Json::objectValue);
  document[kNameKey] = entry.name;
  document[kUuidKey] = entry.uuid;
  return document;
}

Json::Value CProfileList::LoadedProfile(int index) const {
  const ProfileListEntry& entry = m_entries[static_cast<size_t>(index)];
  Json::Value document = ReadJsonFile(ProfileFilePath(index));
  // Loading a profile whose file does not read gives the default profile.
  if (!document.isObject()) return DefaultProfileFor(entry);
  return document;
}

bool CProfileList::WriteProfile(Json::Value document, const ProfileListEntry& entry) const {
  if (!IsPlainFileStem(entry.uuid)) return false;
  document[kNameKey] = entry.name;
  document[kUuidKey] = entry.uuid;
  const std::string path = m_strUserFolder + entry.uuid + kProfileExtension;
  // The deleted mark is cleared first, so a stem reused for a new profile can be written.
  ForgetDeletedProfile(path);
  bool written = WriteJsonFile(document, path) == 0;
  ReportSave(SaveKind::Profile, path, written, errno);
  return written;
}

int CProfileList::Append(const ProfileListEntry& entry, Json::Value document) {
  m_entries.push_back(entry);
  // The list is written before the profile file. If that fails, the entry is removed again and
  // nothing is written.
  if (!WriteList()) {
    m_entries.pop_back();
    return -1;
  }
  // A failed profile write does not undo the entry; ReportSave records it, and later loads give
  // the default profile.
  WriteProfile(std::move(document), entry);
  return Count() - 1;
}

// ---- operations ----

int CProfileList::Add() {
  ReadList();
  if (Count() >= kMaxProfilesForAdd) return -1;
  ProfileListEntry entry{FreeProfileName(), FreshUuid()};
  // The list file names the new profile as the selected one (the next start
  // shows it); the profile in use stays as it is until the user switches.
  const int selected = m_nSelected;
  // Append writes m_nSelected into the list, so it points at the new index first and is restored
  // if the append fails.
  m_nSelected = Count();
  int index = Append(entry, DefaultProfileFor(entry));
  if (index < 0) m_nSelected = selected;
  return index;
}

bool CProfileList::Delete(int index) {
  ReadList();
  if (index < 0 || index >= Count() || Count() < 2) return false;
  std::string path = ProfileFilePath(index);
  m_entries.erase(m_entries.begin() + index);
  // Deleting index 2 selects 1, and deleting index 0 selects the new first entry.
  m_nSelected = index == 0 ? 0 : index - 1;
  // The selection moves with the list at once, so what is saved from now on
  // lands in the profile now selected.
  m_strSelectedUUID = m_entries[static_cast<size_t>(m_nSelected)].uuid;
  // The path is marked before the file goes, so a save running now sees the mark instead of
  // recreating the file.
  MarkProfileDeleted(path);
  std::error_code error;
  std::filesystem::remove(path, error);
  return WriteList();
}

int CProfileList::Copy(int index) {
  ReadList();
  if (index < 0 || index >= Count()) return -1;
  Json::Value source = LoadedProfile(index);
  std::string name = m_entries[static_cast<size_t>(index)].name + " copy";
  while (NameTaken(name)) name += " copy";
  return Append({name, FreshUuid()}, std::move(source));
}

int CProfileList::Import(const std::string& path) {
  Json::Value document = ReadJsonFile(path);
  // Both members must be present and non-null, yet neither is kept: the name comes from the file
  // title and the stem is fresh, and WriteProfile writes both over the document.
  if (!document.isObject() || !JsonHas(document, kNameKey) || !JsonHas(document, kUuidKey)) return -1;
  ReadList();
  std::string name = GetFileTitle(path);
  if (IsBlank(name)) name = FreeProfileName();
  // The suffix is appended to the name built so far, so with "A" and "A(1)" taken the next try is
  // "A(1)(2)".
  for (int n = 1; NameTaken(name); ++n) name += "(" + std::to_string(n) + ")";
  return Append({name, FreshUuid()}, std::move(document));
}

bool CProfileList::Export(int index, const std::string& path) {
  ReadList();
  if (index < 0 || index >= Count() || path.empty()) return false;
  return WriteJsonFile(LoadedProfile(index), path) == 0;
}

bool CProfileList::Reset(int index) {
  ReadList();
  if (index < 0 || index >= Count()) return false;
  const ProfileListEntry& entry = m_entries[static_cast<size_t>(index)];
  Json::Value document = DefaultProfileFor(entry);
  // For the headset type, each equaliser member present in the old file's Device[0] replaces the
  // default's. A missing old file leaves the default untouched.
  if (m_nDeviceType == kHeadsetType) {
    // The user's own equaliser names and curves survive a reset.
    const Json::Value previous = ReadJsonFile(ProfileFilePath(index));
    const Json::Value& old = JsonElement(JsonMember(previous, "Device"), 0);
    Json::Value& device = JsonArrayElement(JsonObjectMember(document, "Device"), 0);
    for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
      if (JsonHas(old, key)) JsonObjectMember(device, key) = JsonMember(old, key);
    }
  }
  return WriteProfile(std::move(document), entry);
}

int CProfileList::Rename(int index, const std::string& name) {
  if (IsBlank(name)) return kRenameBlank;
  ReadList();
  if (index < 0 || index >= Count()) return kRenameFailed;
  // The entry's own index is excluded, so changing only the case of its name is allowed.
  if (NameTaken(name, index)) return kRenameTaken;
  std::string& stored = m_entries[static_cast<size_t>(index)].name;
  const std::string previous = std::exchange(stored, name);
  // The old name is restored on a failed list write, so memory and file agree.
  if (!WriteList()) {
    stored = previous;
    return kRenameFailed;
  }
  // The name goes into the profile's own file too. A file that does not read
  // as a profile is set aside before the default takes its place; one that
  // cannot be read at all is left as it is, and the list holds the name.
  Json::Value document;
  if (ReadJsonObjectForUpdate(ProfileFilePath(index), document)) {
    // An empty object means the file was missing or empty or has just been set aside, so the
    // default profile is written in its place.
    if (document.empty()) document = DefaultProfileFor(m_entries[static_cast<size_t>(index)]);
    WriteProfile(std::move(document), m_entries[static_cast<size_t>(index)]);
  }
  return kRenameDone;
}

}  // namespace tarn
