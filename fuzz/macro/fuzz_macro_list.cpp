// "macro.config" comes from the user folder. Whatever its bytes, loading must
// not crash, every event file path formed must stay inside the folder, and a
// macro added to the list must be there, after the others, when it is read
// again (a damaged list is set aside first, never lost).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_folder.h"
#include "macro/macro_list.h"
#include "platform/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = tarn::fuzz::EmptyFuzzFolder("macro-list");
  tarn::WriteFileAtomically(folder + tarn::kMacroListFileName, std::string(reinterpret_cast<const char*>(data), size));

  tarn::CMacroList list(folder);
  list.SetIdSource([] { return std::string("fuzzid"); });
  list.Load();
  for (size_t i = 0; i < list.Count(); ++i) {
    const std::string path = list.EventFilePath(i);
    if (!path.empty() && (path.compare(0, folder.size(), folder) != 0 || path.find("/..") != std::string::npos))
      __builtin_trap();
    (void)list.ReadEvents(i);
  }
  const auto before = list.Macros();
  const std::string added = list.Add();
  if (added.empty()) return 0;  // a full list
  tarn::CMacroList again(folder);
  again.Load();
  if (again.Count() != before.size() + 1 || again.Macros().back().name != added) __builtin_trap();
  for (size_t i = 0; i < before.size(); ++i) {
    if (again.Macros()[i].name != before[i].name || again.Macros()[i].guid != before[i].guid) __builtin_trap();
  }
  return 0;
}
