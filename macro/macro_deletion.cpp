/*
 * Applies a macro deletion to the key lists of the device's profiles. DeleteMacroAndRepairKeys
 * removes the macro from the list first and only then calls RepairProfilesForDeletedMacro, which
 * loads each other profile into the document's other slot, renumbers and writes it back, then does
 * the same for the current profile.
 */
#include "macro/macro_deletion.h"

#include "keyset/macro_references.h"

namespace tarn {

MacroDeletionOutcome RepairProfilesForDeletedMacro(CBasicProfiledata& document,
                                                   const std::vector<std::string>& otherProfiles, size_t deleted) {
  MacroDeletionOutcome outcome;
  for (const std::string& path : otherProfiles) {
    // The current profile's own path is skipped, so it is repaired once, from its in-memory key
    // list below.
    if (path.empty() || path == document.GetProfilePath()) continue;
    document.LoadOther(path);
    KeyList keys = document.GetOtherKeyList();
    if (!RepairKeysForDeletedMacro(keys, deleted)) continue;
    document.SetOtherKeyList(keys);
    // A save result of 0 counts as written; any other counts as a failure, and the loop goes on
    // with the next file.
    if (document.SaveOtherTo(path) == 0) {
      ++outcome.profilesWritten;
    } else {
      ++outcome.writeFailures;
    }
  }
  KeyList keys = document.GetKeyList();
  if (RepairKeysForDeletedMacro(keys, deleted)) {
    document.SetKeyList(keys);
    outcome.currentChanged = true;
    if (document.Save() == 0) {
      ++outcome.profilesWritten;
    } else {
      ++outcome.writeFailures;
    }
  }
  return outcome;
}

MacroDeletionOutcome DeleteMacroAndRepairKeys(CMacroList& macros, CBasicProfiledata& document,
                                              const std::vector<std::string>& otherProfiles, size_t number) {
  // The list first: a list that cannot be written keeps the macro, and keys
  // renumbered for a deletion that did not happen would name the wrong macros.
  if (number >= macros.Count() || !macros.Delete(number)) return MacroDeletionOutcome{};
  MacroDeletionOutcome outcome = RepairProfilesForDeletedMacro(document, otherProfiles, number);
  outcome.deleted = true;
  return outcome;
}

}  // namespace tarn
