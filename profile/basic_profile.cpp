/*
 * Loads and saves one device's section of a JSON profile. The file holds a "Device" array, and
 * this object works on the element at m_nDeviceIndex, kept in m_section, or in m_otherSection for
 * a second profile. Getters turn parts of the section into records and usually keep a copy.
 * Setters keep the record and write it into the in-memory section, which reaches disk only through
 * Save or SaveOtherTo. GetLightEffects depends on LoadLightConfig and on the light state that
 * GetLightInfo or SetLightInfo left.
 */
#include "profile/basic_profile.h"

#include <cerrno>

#include "platform/debug_output.h"
#include "platform/paths.h"
#include "profile/json_file.h"
#include "profile/profile_file.h"
#include "profile/save_failures.h"

namespace tarn {

namespace {

// The section of a profile root, or null.
const Json::Value& SectionOf(const Json::Value& root, int index) {
  return JsonElement(JsonMember(root, "Device"), static_cast<Json::ArrayIndex>(index));
}

std::string FolderOf(const std::string& path) {
  // Both '/' and '\' end the folder. The result keeps its separator, and a bare name gives an
  // empty folder.
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// One byte of a light record under its name in the profile. A flag is
// read as 0 or 1 whatever true or false value the file holds.
template <class Record>
struct ByteField {
  const char* name;
  uint8_t Record::*member;
  bool flag = false;
};

// Each row names a JSON key and the LightState byte it fills. ReadFields and WriteFields walk the
// same rows, so the keys read and the keys written stay the same.
constexpr ByteField<LightState> kLightFields[] = {
    {"SelectItem", &LightState::selectItem},
    {"Light", &LightState::light},
    {"Speed", &LightState::speed},
    {"Fx", &LightState::fx},
    {"MultiColor", &LightState::multiColor, true},
    {"Red", &LightState::red},
    {"Green", &LightState::green},
    {"Blue", &LightState::blue},
    {"ZZCCLedMode", &LightState::zzccLedMode},
    {"CustomGroup", &LightState::customGroup},
    {"OldLedmode", &LightState::oldLedMode},
};

constexpr ByteField<AudioLightState> kAudioLightFields[] = {
    {"AudioMode", &AudioLightState::audioMode},
    {"BkColorR", &AudioLightState::bkColorR},
    {"BkColorG", &AudioLightState::bkColorG},
    {"BkColorB", &AudioLightState::bkColorB},
    {"FgColorR", &AudioLightState::fgColorR},
    {"FgColorG", &AudioLightState::fgColorG},
    {"FgColorB", &AudioLightState::fgColorB},
    {"7ColorFlags", &AudioLightState::sevenColorFlags, true},
    {"ColorTypeFlags", &AudioLightState::colorTypeFlags, true},
};

// Fields the file lacks read as 0, as the record's defaults do.
template <class Record, size_t N>
Record ReadFields(const Json::Value& info, const ByteField<Record> (&fields)[N]) {
  Record record{};
  for (const ByteField<Record>& field : fields)
    record.*field.member = field.flag ? (JsonBool(info, field.name) ? 1 : 0) : JsonByte(info, field.name);
  return record;
}

template <class Record, size_t N>
Json::Value WriteFields(const Record& record, const ByteField<Record> (&fields)[N]) {
  Json::Value info(Json::objectValue);
  for (const ByteField<Record>& field : fields) info[field.name] = static_cast<int>(record.*field.member);
  return info;
}

}  // namespace

// ---- Files ----------------------------------------------------------------

int CBasicProfiledata::Save() { return SaveSection(m_section, m_strProfilePath); }

int CBasicProfiledata::SaveSection(const Json::Value& value, const std::string& path) {
  // Results: 1 for no path, 4 for a deleted profile, 2 when the file cannot be read for update,
  // and otherwise what WriteJson returns, with 0 reported as success.
  if (path.empty()) return 1;
  if (IsDeletedProfile(path)) {
    DebugOutputF("profile %s was deleted; not written again", path.c_str());
    return 4;
  }
  Json::Value root;
  // The file is read again instead of being written from this section alone, so other devices'
  // sections and other top-level members keep their values on disk.
  if (!ReadJsonObjectForUpdate(path, root)) {
    ReportSave(SaveKind::Profile, path, false, errno != 0 ? errno : EIO);
    return 2;
  }
  JsonArrayElement(JsonObjectMember(root, "Device"), static_cast<Json::ArrayIndex>(m_nDeviceIndex)) = value;
  int result = WriteJson(root, path);
  ReportSave(SaveKind::Profile, path, result == 0, errno);
  return result;
}

int CBasicProfiledata::SaveOtherTo(const std::string& path) { return SaveSection(m_otherSection, path); }

int CBasicProfiledata::WriteJson(const Json::Value& value, const std::string& path) {
  return WriteJsonFile(value, path);
}

Json::Value CBasicProfiledata::LoadInto(Json::Value& section, const std::string& path) {
  Json::Value root = ReadJsonFile(path);
  section = SectionOf(root, m_nDeviceIndex);
  // A section that is not an object, including null from a missing file or a short array, is taken
  // from the default profile instead.
  if (!section.isObject()) {
    // Missing (or not a section at all): take the default profile's section
    // and write the completed file back at once.
    section = SectionOf(ReadJsonFile(m_strDefaultProfilePath), m_nDeviceIndex);
    // The write-back needs a default section to write, a path, and a profile that was not deleted;
    // otherwise the section is returned without touching the disk. When the default has no section
    // either, section stays null.
    if (!section.isNull() && !path.empty() && !IsDeletedProfile(path)) {
      Json::Value update;
      // The file is read fresh for the update so that its other members keep their values on disk.
      // A failed write only logs, because the section in memory is already complete.
      if (ReadJsonObjectForUpdate(path, update)) {
        JsonArrayElement(JsonObjectMember(update, "Device"), static_cast<Json::ArrayIndex>(m_nDeviceIndex)) =
            section;
        if (WriteJson(update, path) != 0) DebugOutputF("profile %s not completed on disk", path.c_str());
      }
    }
  }
  return section;
}

Json::Value CBasicProfiledata::Load() { return LoadInto(m_section, m_strProfilePath); }

Json::Value CBasicProfiledata::LoadOther(const std::string& path) { return LoadInto(m_otherSection, path); }

Json::Value CBasicProfiledata::LoadLightConfig(const std::string& path) {
  // The path is kept so that GetLightEffects can look for effect files in this configuration's
  // folder.
  m_lightConfig = ReadJsonFile(path);
  m_strLoadedLightConfigPath = path;
  return m_lightConfig;
}

// ---- Paths and index --------------------------------------------------------

void CBasicProfiledata::SetProfilePath(const std::string& path) {
  if (!path.empty()) m_strProfilePath = path;
}

void CBasicProfiledata::SetDefaultProfilePath(const std::string& path) {
  if (!path.empty()) m_strDefaultProfilePath = path;
}

void CBasicProfiledata::SetDeviceIndex(int index) {
  // An index outside 0..kMaxDeviceIndex is ignored and the previous one kept, as the path setters
  // do with an empty path.
  if (index >= 0 && index <= kMaxDeviceIndex) m_nDeviceIndex = index;
}

// ---- LightInfo and AudioLightInfo -------------------------------------------

LightState CBasicProfiledata::GetLightInfo() {
  const Json::Value& info = JsonMember(m_section, "LightInfo");
  // Without "LightInfo" the default state is returned and m_lightState is left unchanged, so
  // GetLightEffects keeps using the previous selectItem.
  if (info.isNull()) return m_defaultLightState;
  m_lightState = ReadFields(info, kLightFields);
  return m_lightState;
}

void CBasicProfiledata::SetLightInfo(const LightState& state) {
  m_lightState = state;
  JsonObjectMember(m_section, "LightInfo") = WriteFields(state, kLightFields);
}

AudioLightState CBasicProfiledata::GetAudioLightInfo() {
  const Json::Value& info = JsonMember(m_section, "AudioLightInfo");
  // A missing "AudioLightInfo" gives a zeroed record and leaves m_audioLightState as it was.
  if (info.isNull()) return AudioLightState{};
  m_audioLightState = ReadFields(info, kAudioLightFields);
  return m_audioLightState;
}

void CBasicProfiledata::SetAudioLightInfo(const AudioLightState& state) {
  m_audioLightState = state;
  JsonObjectMember(m_section, "AudioLightInfo") = WriteFields(state, kAudioLightFields);
}

// ---- LightList and the user light effects -------------------------------------

std::vector<LightListEntry> CBasicProfiledata::GetLightList() {
  const Json::Value& list = JsonMember(m_section, "LightList");
  // The list keeps the array's length, so the zone at position i stays at index i even when
  // earlier zones are absent.
  std::vector<LightListEntry> result(JsonArraySize(list));
  for (Json::ArrayIndex i = 0; i < result.size(); ++i) {
    const Json::Value& e = list[i];
    if (!e.isObject()) continue;  // null (or junk): an absent zone
    LightListEntry& entry = result[i];
    entry.regMode = JsonByte(e, "LEDREGMode");
    entry.brightness = JsonByte(e, "LEDBrightness");
    entry.speed = JsonByte(e, "LEDSpeed");
    // Direction and multi-color are read here as booleans, giving 0 or 1; GetLightEffects reads
    // the same keys as bytes.
    entry.direction = JsonBool(e, "LEDDirection") ? 1 : 0;
    entry.multiColor = JsonBool(e, "LEDMultiColor") ? 1 : 0;
    entry.red = JsonByte(e, "red");
    entry.green = JsonByte(e, "green");
    entry.blue = JsonByte(e, "blue");
    entry.present = 1;
  }
  m_lightList = result;
  return result;
}

std::vector<LightEffectStep> CBasicProfiledata::GetLightEffects() {
  std::vector<LightEffectStep> result;
  const Json::Value& entry =
      JsonElement(JsonElement(JsonMember(m_lightConfig, "LightInfo"), static_cast<Json::ArrayIndex>(m_nDeviceIndex)),
                  m_lightState.selectItem);
  std::string guid = JsonString(entry, "Guid");
  if (!guid.empty()) {
    // Effect files are named relative to the folder of the light
    // configuration (the device user folder); a name that only exists
    // relative to the current directory still works.
    std::string name = guid + ".light";
    Json::Value file;
    std::string folder = FolderOf(m_strLoadedLightConfigPath);
    // With the configuration loaded from folder F and Guid "G", "F/G.light" is tried first, then
    // "G.light" as given.
    if (name[0] != '/' && !folder.empty()) file = ReadJsonFile(JoinPath(folder, name));
    if (file.isNull()) file = ReadJsonFile(name);
    const Json::Value& steps = JsonMember(file, "LEDEffectList");
    result.resize(JsonArraySize(steps));
    for (Json::ArrayIndex i = 0; i < result.size(); ++i) {
      const Json::Value& e = steps[i];
      LightEffectStep& step = result[i];
      step.regMode = JsonByte(e, "LEDREGMode");
      step.brightness = JsonByte(e, "LEDBrightness");
      step.speed = JsonByte(e, "LEDSpeed");
      step.direction = JsonByte(e, "LEDDirection");
      step.multiColor = JsonByte(e, "LEDMultiColor");
      step.red = JsonByte(e, "red");
      step.green = JsonByte(e, "green");
      step.blue = JsonByte(e, "blue");
      step.time = static_cast<uint32_t>(JsonInt(e, "Time"));
      step.cycle = static_cast<uint32_t>(JsonInt(e, "Cyle"));
    }
  }
  // An empty Guid, a missing file or a file without "LEDEffectList" gives an empty list. In every
  // case m_lightEffects is replaced.
  m_lightEffects = result;
  return result;
}

// ---- KeyList ----------------------------------------------------------------

KeyList CBasicProfiledata::ReadKeyList(const Json::Value& section) {
  const Json::Value& keys = JsonMember(section, "KeyList");
  KeyList list(JsonArraySize(keys));
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    const Json::Value& e = keys[i];
    auto index = static_cast<uint16_t>(i);
    list[i].current = KeyAssignment::FromInteger(index, JsonInt64(e, "Assignment"));
    list[i].defaultAssignment = KeyAssignment::FromInteger(index, JsonInt64(e, "DefaultAssignment"));
  }
  return list;
}

void CBasicProfiledata::WriteKeyList(Json::Value& section, const KeyList& list) {
  // Matched by position; "DefaultAssignment" only ever comes from the
  // default profile.
  Json::Value& keys = JsonObjectMember(section, "KeyList");
  // Only "Assignment" is written, by position, so any other member of an element is kept. Entries
  // past kMaxWriteIndex are not written, and array elements beyond the end of the list are left as
  // they are.
  for (size_t i = 0; i < list.size() && i <= kMaxWriteIndex; ++i) {
    JsonObjectMember(JsonArrayElement(keys, static_cast<Json::ArrayIndex>(i)), "Assignment") =
        list[i].current.ToInteger();
  }
}

KeyList CBasicProfiledata::GetKeyList() {
  m_keyList = ReadKeyList(m_section);
  return m_keyList;
}

void CBasicProfiledata::SetKeyList(const KeyList& list) {
  m_keyList = list;
  WriteKeyList(m_section, list);
}

KeyList CBasicProfiledata::GetOtherKeyList() {
  m_otherKeyList = ReadKeyList(m_otherSection);
  return m_otherKeyList;
}

void CBasicProfiledata::SetOtherKeyList(const KeyList& list) {
  m_otherKeyList = list;
  WriteKeyList(m_otherSection, list);
}

}  // namespace tarn
