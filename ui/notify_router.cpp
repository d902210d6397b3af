/*
 * Keeps handlers keyed by notification type, either for a full sender name or for a lower-cased
 * name prefix. Route first tries every name entry of the message's type. Failing that, it splits a
 * trailing number off the sender's name and looks up the prefix.
 */
#include "ui/notify_router.h"

#include "ui/ui_string.h"

namespace tarn {

void CNotifyRouter::OnName(const std::string& type, const std::string& name, Handler handler, bool matchCase) {
  m_names.emplace(type, NameEntry{name, matchCase, std::move(handler)});
}

void CNotifyRouter::OnPrefix(const std::string& type, const std::string& prefix, IndexHandler handler) {
  m_prefixes[{type, MakeLower(prefix)}] = std::move(handler);
}

void CNotifyRouter::Clear() {
  m_names.clear();
  m_prefixes.clear();
}

bool CNotifyRouter::Route(TNotifyUI& msg) const {
  if (msg.pSender == nullptr) return false;
  const std::string& name = msg.pSender->GetName();
  auto range = m_names.equal_range(msg.sType);
  for (auto it = range.first; it != range.second; ++it) {
    const NameEntry& entry = it->second;
    // A case-sensitive entry matches only the exact name. Entries of one type are tried in the
    // order they were added, so the first match wins and a later duplicate never runs.
    bool same = entry.matchCase ? entry.name == name : EqualsNoCase(entry.name, name);
    if (same) {
      entry.handler(msg);
      return true;
    }
  }
  std::string prefix;
  int index = -1;
  // A sender named "row_3" reaches the "row_" handler with 3; a name with no trailing number stops
  // here unrouted.
  if (!SplitNameNumber(name, prefix, index)) return false;
  auto found = m_prefixes.find({msg.sType, MakeLower(prefix)});
  if (found == m_prefixes.end()) return false;
  found->second(msg, index);
  return true;
}

}  // namespace tarn
