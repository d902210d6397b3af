/*
 * Turns event-file text into the valid events, with a count and a reason for what was lost, and
 * builds and writes the document in the other direction. Both directions pass each event through
 * IsValidMacroEvent and NormaliseEventDelay, so events that are read and events that are saved
 * share one form. EventsFromRows sits between the editor's text rows and these functions.
 */
#include "macro/macro_file.h"

#include <errno.h>
#include <sys/stat.h>

#include "macro/macro_event.h"
#include "platform/debug_output.h"
#include "platform/settings_file.h"
#include "profile/json_file.h"

namespace tarn {

MacroEvents ParseMacroEvents(const std::string& text) {
  MacroEvents out;
  Json::Value document;
  if (!ParseJsonText(text, document)) {
    out.result = MacroReadResult::NotJson;
    return out;
  }
  const Json::Value& events = JsonMember(document, "Events");
  if (!events.isArray()) {
    out.result = MacroReadResult::WrongShape;
    return out;
  }
  for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
    const Json::Value& event = events[i];
    if (!IsValidMacroEvent(event)) {
      ++out.dropped;
      continue;
    }
    out.events.push_back(event);
    NormaliseEventDelay(out.events.back());
  }
  // One bad element among many still marks the whole read EventsDropped; the valid events are kept
  // either way.
  out.result = out.dropped == 0 ? MacroReadResult::Ok : MacroReadResult::EventsDropped;
  return out;
}

MacroEvents ReadMacroEventFile(const std::string& path) {
  MacroEvents out;
  std::string text;
  int error = ReadRegularFile(path, text, kMaxMacroFileSize);
  if (error != 0) {
    DebugOutput(path);
    DebugOutputF("readjsonFile 错误吗：：%d\n", error);
    // Only a file that does not exist counts as Missing; every other read error, including a file
    // over kMaxMacroFileSize, is Unreadable and yields no events.
    out.result = error == ENOENT ? MacroReadResult::Missing : MacroReadResult::Unreadable;
    return out;
  }
  return ParseMacroEvents(text);
}

Json::Value BuildMacroDocument(const std::string& guid, const std::string& name,
                               const std::vector<Json::Value>& events, size_t* skipped) {
  Json::Value document(Json::objectValue);
  Json::Value& list = document["Events"] = Json::Value(Json::arrayValue);
  size_t bad = 0;
  for (const Json::Value& event : events) {
    if (!IsValidMacroEvent(event)) {
      ++bad;
      continue;
    }
    Json::Value& kept = list.append(event);
    NormaliseEventDelay(kept);
  }
  document["Guid"] = guid;
  document["MacroName"] = name;
  document["Version"] = kMacroFileVersion;
  if (skipped) *skipped = bad;
  return document;
}

int WriteMacroEventFile(const std::string& path, const std::string& guid, const std::string& name,
                        const std::vector<Json::Value>& events, size_t* skipped) {
  return WriteJsonFile(BuildMacroDocument(guid, name, events, skipped), path);
}

std::vector<Json::Value> EventsFromRows(std::vector<MacroRow>& rows, size_t* skipped) {
  std::vector<Json::Value> events;
  size_t bad = 0;
  for (MacroRow& row : rows) {
    // An empty field reads 0 like any text that is no number.
    row.delayText = DelayText(ParseDelayText(row.delayText));
    Json::Value event;
    if (row.eventText.empty() || !ParseJsonText(row.eventText, event) || !IsValidMacroEvent(event)) {
      ++bad;
      continue;
    }
    // The field's delay overrides any "Delay" the event text carried.
    event["Delay"] = row.delayText;
    NormaliseEventDelay(event);
    row.eventText = event.toStyledString();
    events.push_back(std::move(event));
  }
  // Written only when the caller passed a pointer; the count covers empty, unparsable and invalid
  // rows alike.
  if (skipped) *skipped = bad;
  return events;
}

}  // namespace tarn
