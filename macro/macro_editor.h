#pragma once
// The macro editor without its widgets: the device's macro list, the open
// macro's actions with their selection, and recording into them. Every
// change that the editor saves at once is saved here; the widget half
// redraws from Names(), Actions() and Selected*().
#include <string>
#include <vector>

#include "macro/macro_deletion.h"
#include "macro/macro_event_list.h"
#include "macro/macro_list.h"
#include "macro/macro_recorder.h"

namespace tarn {

class CMacroEditor {
 public:
  explicit CMacroEditor(std::string folder = {});

  // The device's user folder; reads its "macro.config". No macro is open.
  void SetFolder(const std::string& folder);
  const std::string& Folder() const { return m_list.Folder(); }
  std::vector<std::string> Names() const { return m_list.Names(); }
  size_t MacroCount() const { return m_list.Count(); }
  CMacroList& List() { return m_list; }

  // The open macro, -1 for none.
  int SelectedMacro() const { return m_nMacro; }
  // Opens macro `index` (its events from its file); -1 or past the end
  // closes it with an empty action list.
  void OpenMacro(int index);
  // Re-reads the open macro, dropping unsaved edits.
  void Reload() { OpenMacro(m_nMacro); }

  // A new macro, opened; "" when 50 exist or the list cannot be written.
  std::string AddMacro();
  RenameResult RenameMacro(const std::string& name);
  // Deletes the open macro, repairing the keys of the current profile and
  // the other profile files; then the first macro, if any, is opened, so the
  // next save writes its own actions. Returns the deleted index, -1 for none.
  int DeleteMacro(CBasicProfiledata& document, const std::vector<std::string>& otherProfiles,
                  MacroDeletionOutcome* outcome = nullptr);
  bool ExportMacro(const std::string& path) const;
  // Imports a file as a new macro and opens it.
  ImportOutcome ImportMacro(const std::string& path);

  // The open macro's actions.
  CMacroEventList& Actions() { return m_actions; }
  const CMacroEventList& Actions() const { return m_actions; }
  // Writes the actions to the open macro's file; false without one.
  bool Save();

  // Hand inserts; `distance` is the move edit's number.
  bool InsertMouseButton(unsigned message, int variant);
  bool InsertMouseMove(int variant, unsigned distance);
  uint16_t FixedDelay() const { return m_recorder.FixedDelay(); }
  void SetFixedDelay(uint16_t delay) { m_recorder.SetFixedDelay(delay); }

  // Recording needs an open macro to save into.
  bool BeginRecording(int timeMode, int hookMode, uint32_t now);
  bool IsRecording() const { return m_bRecording; }
  CMacroRecorder& Recorder() { return m_recorder; }
  // Ends the recording and saves the macro.
  bool EndRecording();

 private:
  CMacroList m_list;
  CMacroEventList m_actions;
  CMacroRecorder m_recorder{m_actions};
  int m_nMacro = -1;
  bool m_bRecording = false;
};

}  // namespace tarn
