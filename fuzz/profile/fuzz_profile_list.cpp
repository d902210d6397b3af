// "ProfileList.ini" comes from the user folder, where other programs and
// half-finished writes can leave anything. Whatever its bytes, loading must
// give a usable list: at least one entry, the selection inside it, every
// UUID a plain file stem of its own, and a second read must find the
// repaired list as it was written.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/support/fuzz_folder.h"
#include "platform/settings_file.h"
#include "profile/data_folders.h"
#include "profile/profile_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = tarn::fuzz::EmptyFuzzFolder("profile-list");
  tarn::WriteFileAtomically(folder + "default.Json", "{\"Device\" : [ { \"LightInfo\" : { \"Red\" : 1 } } ] }");
  tarn::WriteFileAtomically(folder + tarn::kProfileListFile, std::string(reinterpret_cast<const char*>(data), size));

  tarn::CProfileList list;
  list.SetUuidSource([] { return std::string("fuzz"); });
  list.SetFolders(folder, folder + "default.Json");
  list.Load();
  if (list.Count() < 1 || list.GetSelected() < 0 || list.GetSelected() >= list.Count()) __builtin_trap();
  std::set<std::string> uuids;
  for (const tarn::ProfileListEntry& entry : list.Entries()) {
    if (!tarn::IsPlainFileStem(entry.uuid) || !uuids.insert(entry.uuid).second) __builtin_trap();
  }
  const auto before = list.Entries();
  const int selected = list.GetSelected();
  if (list.Reread() != static_cast<int>(before.size()) || list.GetSelected() != selected) __builtin_trap();
  for (size_t i = 0; i < before.size(); ++i) {
    if (list.Entries()[i].uuid != before[i].uuid || list.Entries()[i].name != before[i].name) __builtin_trap();
  }
  return 0;
}
