#pragma once
// A device whose keys take their functions from the key setting panel: its
// key list, the macros its keys may name, and the save that writes the
// macros the keys use and then the key table. Panels ask a device for it
// beside the base's operations, so the keyboard's and the mouse's pages
// share the panel.
#include <functional>
#include <string>
#include <vector>

#include "profile/profile_records.h"

namespace tarn {

class IKeyAssignments {
 public:
  virtual ~IKeyAssignments() = default;
  // Entry `index` of the key list; false when the list has none.
  virtual bool GetKeyEntry(int index, KeyEntry& entry) const = 0;
  // Replaces the selected key's entry in the key list and in the profile
  // held in memory; the profile file changes when the keys are saved.
  virtual void SetSelectedEntry(const KeyEntry& entry) = 0;
  // The whole key list held in memory, with the changes not saved yet.
  virtual KeyList HeldKeyList() const = 0;
  // The macro names in macro list order: a macro key names its macro by
  // its position here.
  virtual std::vector<std::string> MacroNames() const = 0;
  // Takes what a save writes (UI thread). The returned writes run on the
  // device's worker: the macros the keys use, then the key table. 0 when
  // both were written; > 0 the macros exceed the device's memory by that
  // much and nothing was written; < 0 a write failed. After a failed macro
  // write the key table is not written: its macro numbers would name
  // macros the device does not hold.
  virtual std::function<int()> PrepareKeySave() = 0;
};

}  // namespace tarn
