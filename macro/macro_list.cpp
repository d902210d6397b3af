/*
 * Manages the macro list document and the per-macro event files beside it, along with the name and
 * id checks they rely on. Every change to the list is built on copies of the JSON entries and the
 * MacroInfo vector and handed to WriteList. WriteList replaces the in-memory document and vector
 * only after the file is written, so a failed write leaves both as they were. Event files are
 * found through EventFilePath, which refuses unsafe ids, and are read, saved, exported and
 * imported through the macro_file functions. Until Load runs, the list is empty.
 */
#include "macro/macro_list.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "macro/macro_event.h"
#include "platform/debug_output.h"
#include "platform/paths.h"
#include "platform/settings_file.h"
#include "profile/json_file.h"
#include "profile/save_failures.h"

namespace tarn {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Decodes one UTF-8 sequence at text[i]; false for a bad one.
bool NextCodePoint(const std::string& text, size_t& i, uint32_t& cp) {
  // Bytes are read as unsigned so the lead comparisons against 0x80 and above hold whatever the
  // signedness of char.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  size_t length = 0;
  if (lead < 0x80) {
    cp = lead;
    length = 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    cp = lead & 0x1F;
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    cp = lead & 0x0F;
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    cp = lead & 0x07;
    length = 4;
  } else {
    return false;
  }
  // A sequence cut off by the end of the string is bad, so nothing is read past the end.
  if (i + length > text.size()) return false;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by length, these are the smallest code points each length may carry. E0 80 80 decodes
  // to 0, below 0x800, and is refused as overlong; surrogates D800-DFFF and values past 10FFFF are
  // refused too.
  const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += length;
  return true;
}

bool IsWhiteCodePoint(uint32_t cp) {
  // Tab through carriage return, space, no-break space (A0) and ideographic space (3000) count as
  // white.
  return cp == ' ' || (cp >= 0x09 && cp <= 0x0D) || cp == 0xA0 || cp == 0x3000;
}

// LF line ends become CR LF; existing CR LF pairs stay.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // For example, "a\nb\r\n" becomes "a\r\nb\r\n"; the look at the previous byte keeps an
    // existing pair from gaining a second CR.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace

bool IsSafeMacroId(const std::string& guid) {
  // Every byte must be in the allowed set, so no separator or dot can pass and the id stays a
  // single name inside the folder.
  if (guid.empty() || guid.size() > 64) return false;
  for (char c : guid) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool IsBlankName(const std::string& name) {
  // An empty name counts as blank.
  size_t i = 0;
  while (i < name.size()) {
    uint32_t cp = 0;
    // Bad UTF-8 gives false here, so Rename reports such a name as Invalid rather than Blank.
    if (!NextCodePoint(name, i, cp)) return false;
    if (!IsWhiteCodePoint(cp)) return false;
  }
  return true;
}

bool IsAcceptableName(const std::string& name) {
  // Length is counted in bytes: 43 three-byte characters make 129 bytes and are refused.
  if (name.size() > kMaxMacroNameLength || IsBlankName(name)) return false;
  size_t i = 0;
  while (i < name.size()) {
    uint32_t cp = 0;
    if (!NextCodePoint(name, i, cp)) return false;
    // Refuses C0 controls, DEL and the C1 range 0x80-0x9F.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
  }
  return true;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  // Only ASCII letters fold; other bytes, including every byte of a multi-byte character, must
  // match exactly.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

CMacroList::CMacroList(std::string folder) : m_folder(std::move(folder)), m_document(Json::objectValue) {}

std::string CMacroList::ListPath() const { return JoinPath(m_folder, kMacroListFileName); }

void CMacroList::Load() {
  m_macros.clear();
  JsonFileState state = ReadJsonFileState(ListPath(), m_document);
  // A list that is there but damaged (or no file of a document's size) reads
  // as empty; it is set aside before the first write replaces it, so nothing
  // the user had is lost.
  m_bKeepDamagedList = !m_document.isObject() && (state == JsonFileState::Read || state == JsonFileState::Damaged ||
                                                  state == JsonFileState::NotAFile);
  // Whatever was read, m_document becomes an object, so later writes can set "MacroInfo" and keep
  // its other members.
  if (!m_document.isObject()) m_document = Json::Value(Json::objectValue);
  const Json::Value& entries = JsonMember(m_document, "MacroInfo");
  // Each entry becomes a MacroInfo at its own position, so indexes in m_macros match indexes in
  // the file's array.
  for (Json::ArrayIndex i = 0; i < JsonArraySize(entries); ++i) {
    const Json::Value& entry = entries[i];
    m_macros.push_back(MacroInfo{JsonString(entry, "MacroName"), JsonString(entry, "Guid")});
  }
}

std::vector<std::string> CMacroList::Names() const {
  std::vector<std::string> names;
  names.reserve(m_macros.size());
  for (const MacroInfo& m : m_macros) names.push_back(m.name);
  return names;
}

bool CMacroList::WriteList(const std::vector<MacroInfo>& macros, const Json::Value& entries) {
  // The work is done on a copy; m_document and m_macros change only at the end, after the file is
  // written.
  Json::Value document = m_document;
  document["MacroInfo"] = entries;
  if (m_bKeepDamagedList) {
    // The damaged file is renamed once, before the first write. If the rename fails, nothing is
    // written and the flag stays set, so the next write tries again.
    if (std::rename(ListPath().c_str(), (ListPath() + kDamagedListSuffix).c_str()) != 0) {
      ReportSave(SaveKind::Macro, ListPath(), false, errno);
      return false;
    }
    m_bKeepDamagedList = false;
  }
  bool written = WriteJsonFile(document, ListPath()) == 0;
  ReportSave(SaveKind::Macro, ListPath(), written, errno);
  if (!written) return false;
  // Swapping hands over the written document without copying it again.
  m_document.swap(document);
  m_macros = macros;
  return true;
}

std::string CMacroList::NewName() const {
  // The loop ends: with k macros, at most k+1 candidates are tried. With "macro_1" and "MACRO_2"
  // listed, the result is "macro_3".
  for (size_t n = 1;; ++n) {
    const std::string candidate = "macro_" + std::to_string(n);
    bool taken = false;
    for (const MacroInfo& m : m_macros) taken = taken || SameNameIgnoringCase(m.name, candidate);
    if (!taken) return candidate;
  }
}

std::string CMacroList::NewId() const {
  std::string base = m_makeId ? m_makeId() : MakeTimeStampName();
  // An id from the injected source that could not be a file stem falls back to the timestamp.
  if (!IsSafeMacroId(base)) base = MakeTimeStampName();
  // Two macros added within one millisecond, or an old event file left under
  // the same stamp, must not share a file.
  for (int suffix = 0;; ++suffix) {
    const std::string id = suffix == 0 ? base : base + "_" + std::to_string(suffix);
    struct stat info {};
    // lstat counts any directory entry, a link included, as taken: a base "x" with "x.mac" on disk
    // gives "x_1".
    bool taken = ::lstat(JoinPath(m_folder, id + kMacroFileExtension).c_str(), &info) == 0;
    for (const MacroInfo& m : m_macros) taken = taken || m.guid == id;
    if (!taken) return id;
  }
}

std::string CMacroList::Add() {
  if (IsFull()) return {};
  MacroInfo info{NewName(), NewId()};
  // A copy of the entries; when "MacroInfo" is missing or not an array, the new entry starts a
  // fresh array.
  Json::Value entries = JsonMember(m_document, "MacroInfo");
  if (!entries.isArray()) entries = Json::Value(Json::arrayValue);
  Json::Value entry(Json::objectValue);
  entry["MacroName"] = info.name;
  entry["Guid"] = info.guid;
  entries.append(entry);
  std::vector<MacroInfo> macros = m_macros;
  macros.push_back(info);
  return WriteList(macros, entries) ? info.name : std::string();
}

RenameResult CMacroList::Rename(size_t number, const std::string& name) {
  if (number >= m_macros.size()) return RenameResult::NoSuchMacro;
  if (IsBlankName(name)) return RenameResult::Blank;
  if (!IsAcceptableName(name)) return RenameResult::Invalid;
  // The macro being renamed is compared too, so changing only the case of its own name reports
  // Duplicate.
  for (const MacroInfo& m : m_macros) {
    if (SameNameIgnoringCase(m.name, name)) return RenameResult::Duplicate;
  }
  Json::Value entries = JsonMember(m_document, "MacroInfo");
  JsonObjectMember(JsonArrayElement(entries, static_cast<Json::ArrayIndex>(number)), "MacroName") = name;
  std::vector<MacroInfo> macros = m_macros;
  macros[number].name = name;
  return WriteList(macros, entries) ? RenameResult::Renamed : RenameResult::WriteFailed;
}

bool CMacroList::Delete(size_t number) {
  if (number >= m_macros.size()) return false;
  // Taken before the list changes, while number still names this macro.
  const std::string eventFile = EventFilePath(number);
  Json::Value entries = JsonMember(m_document, "MacroInfo");
  Json::Value removed;
  entries.removeIndex(static_cast<Json::ArrayIndex>(number), &removed);
  std::vector<MacroInfo> macros = m_macros;
  macros.erase(macros.begin() + static_cast<std::ptrdiff_t>(number));
  // The list first: if it cannot be written, the macro and its events stay.
  if (!WriteList(macros, entries)) return false;
  // The event file is removed only once the new list is on disk; whether the removal succeeds does
  // not change the result.
  if (!eventFile.empty()) std::remove(eventFile.c_str());
  return true;
}

bool CMacroList::Move(size_t from, size_t to, std::vector<size_t>& newNumberOf) {
  const size_t count = m_macros.size();
  if (from >= count || to >= count) return false;
  // map[old] is the new position. Moving 1 to 3 among five gives 0,3,1,2,4: the macro goes to 3,
  // and the ones at 2 and 3 shift up one.
  std::vector<size_t> map(count);
  for (size_t old = 0; old < count; ++old) {
    if (old == from) {
      map[old] = to;
    } else if (from < to && old > from && old <= to) {
      map[old] = old - 1;
    } else if (to < from && old >= to && old < from) {
      map[old] = old + 1;
    } else {
      map[old] = old;
    }
  }
  const Json::Value& oldEntries = JsonMember(m_document, "MacroInfo");
  Json::Value entries(Json::arrayValue);
  entries.resize(static_cast<Json::ArrayIndex>(count));
  std::vector<MacroInfo> macros(count);
  for (size_t old = 0; old < count; ++old) {
    entries[static_cast<Json::ArrayIndex>(map[old])] = JsonElement(oldEntries, static_cast<Json::ArrayIndex>(old));
    macros[map[old]] = m_macros[old];
  }
  // Moving a macro onto itself writes nothing but still hands back the identity map.
  if (from != to && !WriteList(macros, entries)) return false;
  newNumberOf = std::move(map);
  return true;
}

std::string CMacroList::EventFilePath(size_t number) const {
  if (number >= m_macros.size() || !IsSafeMacroId(m_macros[number].guid)) return {};
  return JoinPath(m_folder, m_macros[number].guid + kMacroFileExtension);
}

MacroEvents CMacroList::ReadEvents(size_t number) const {
  const std::string path = EventFilePath(number);
  if (path.empty()) {
    DebugOutputF("macro %zu has no usable id", number);
    // A default MacroEvents has no events and the result Missing, so a macro with an unusable id
    // reads as an unsaved, empty one.
    return MacroEvents{};
  }
  return ReadMacroEventFile(path);
}

bool CMacroList::SaveEvents(size_t number, const std::vector<Json::Value>& events, size_t* skipped) const {
  const std::string path = EventFilePath(number);
  if (path.empty()) return false;
  // The name written into the file is the macro's current list name, so a rename shows up at the
  // next save.
  bool written = WriteMacroEventFile(path, m_macros[number].guid, m_macros[number].name, events, skipped) == 0;
  ReportSave(SaveKind::Macro, path, written, errno);
  return written;
}

bool CMacroList::Export(size_t number, const std::string& path) const {
  const std::string source = EventFilePath(number);
  if (source.empty() || path.empty()) return false;
  std::string text;
  int error = ReadRegularFile(source, text, kMaxMacroFileSize);
  if (error != 0) {
    // Only a missing file is exported, as an empty document built from the macro's id and name.
    if (error != ENOENT) return false;  // there, but not a file we read
    text = FormatStyledJson(BuildMacroDocument(m_macros[number].guid, m_macros[number].name, {}));
  }
  return WriteFileAtomically(path, WithCrLf(text));
}

ImportOutcome CMacroList::Import(const std::string& path) {
  ImportOutcome outcome;
  if (IsFull()) {
    outcome.result = ImportResult::ListFull;
    return outcome;
  }
  std::string text;
  // An import reads with its own size limit, kMaxMacroImportSize, not the one for stored event
  // files.
  if (path.empty() || ReadRegularFile(path, text, kMaxMacroImportSize) != 0) {
    outcome.result = ImportResult::CannotRead;
    return outcome;
  }
  MacroEvents read = ParseMacroEvents(text);
  if (read.result == MacroReadResult::NotJson) {
    outcome.result = ImportResult::NotJson;
    return outcome;
  }
  // Events past kMaxMacroEvents are cut off and counted as dropped, so such an import reports
  // EventsDropped.
  if (read.events.size() > kMaxMacroEvents) {
    read.dropped += read.events.size() - kMaxMacroEvents;
    read.events.resize(kMaxMacroEvents);
  }
  outcome.dropped = read.dropped;
  // A file without an "Events" array still becomes a new, empty macro.
  if (read.result == MacroReadResult::WrongShape) {
    outcome.result = ImportResult::NoEvents;
  } else {
    outcome.result = read.dropped == 0 ? ImportResult::Imported : ImportResult::EventsDropped;
  }

  const std::string name = Add();
  if (name.empty()) {
    outcome.result = ImportResult::WriteFailed;
    return outcome;
  }
  // Add appends, so the new macro is the last one.
  const size_t number = m_macros.size() - 1;
  if (!SaveEvents(number, read.events)) {
    // When its events cannot be saved, Delete tries to remove the entry just added, so a failed
    // import does not leave an empty macro in the list.
    Delete(number);
    outcome.result = ImportResult::WriteFailed;
    return outcome;
  }
  outcome.name = name;
  return outcome;
}

}  // namespace tarn
