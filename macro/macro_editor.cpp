/*
 * Keeps the open macro's index and its actions in step with the macro list: adding, importing,
 * deleting or changing folder reopens a macro, so m_nMacro and m_actions follow the list. Saving,
 * hand inserts and recording need an open macro and write only to its event file; the recorder was
 * built on m_actions, so recorded events land in the actions that Save writes.
 */
#include "macro/macro_editor.h"

#include "macro/macro_event.h"
#include "macro/mouse_actions.h"

namespace tarn {

CMacroEditor::CMacroEditor(std::string folder) : m_list(std::move(folder)) {
  // An empty folder leaves the list unloaded.
  if (!m_list.Folder().empty()) m_list.Load();
}

void CMacroEditor::SetFolder(const std::string& folder) {
  m_list = CMacroList(folder);
  m_list.Load();
  // Closes any open macro, whose index belonged to the old folder.
  OpenMacro(-1);
}

void CMacroEditor::OpenMacro(int index) {
  // Out of range closes rather than clamps: OpenMacro(5) with three macros leaves -1 and no
  // actions.
  if (index < 0 || static_cast<size_t>(index) >= m_list.Count()) {
    m_nMacro = -1;
    m_actions.Assign({});
    return;
  }
  m_nMacro = index;
  m_actions.Assign(m_list.ReadEvents(static_cast<size_t>(index)).events);
}

std::string CMacroEditor::AddMacro() {
  std::string name = m_list.Add();
  // The new macro is the last entry, so Count() - 1 opens it.
  if (!name.empty()) OpenMacro(static_cast<int>(m_list.Count()) - 1);
  return name;
}

RenameResult CMacroEditor::RenameMacro(const std::string& name) {
  if (m_nMacro < 0) return RenameResult::NoSuchMacro;
  return m_list.Rename(static_cast<size_t>(m_nMacro), name);
}

int CMacroEditor::DeleteMacro(CBasicProfiledata& document, const std::vector<std::string>& otherProfiles,
                              MacroDeletionOutcome* outcome) {
  if (m_nMacro < 0) return -1;
  const int deleted = m_nMacro;
  MacroDeletionOutcome result = DeleteMacroAndRepairKeys(m_list, document, otherProfiles, static_cast<size_t>(deleted));
  if (outcome != nullptr) *outcome = result;
  if (!result.deleted) return -1;
  // The old index now names a different macro or none (later ones moved down), so the first macro
  // is opened, or none when the list is empty.
  OpenMacro(m_list.Count() > 0 ? 0 : -1);
  return deleted;
}

bool CMacroEditor::ExportMacro(const std::string& path) const {
  if (m_nMacro < 0 || path.empty()) return false;
  return m_list.Export(static_cast<size_t>(m_nMacro), path);
}

ImportOutcome CMacroEditor::ImportMacro(const std::string& path) {
  ImportOutcome outcome = m_list.Import(path);
  if (!outcome.name.empty()) OpenMacro(static_cast<int>(m_list.Count()) - 1);
  return outcome;
}

bool CMacroEditor::Save() {
  if (m_nMacro < 0) return false;
  return m_list.SaveEvents(static_cast<size_t>(m_nMacro), m_actions.Events());
}

bool CMacroEditor::InsertMouseButton(unsigned message, int variant) {
  if (m_nMacro < 0) return false;
  // The insert menu's X buttons: variant 0 forward, 1 back.
  const unsigned xButton = variant == 0 ? kXButtonForward : kXButtonBack;
  // Hand-inserted actions carry the recorder's fixed delay.
  std::optional<Json::Value> event = MouseButtonEvent(message, xButton, FixedDelay());
  if (!event) return false;
  m_actions.InsertByHand(std::move(*event));
  return true;
}

bool CMacroEditor::InsertMouseMove(int variant, unsigned distance) {
  if (m_nMacro < 0) return false;
  std::optional<Json::Value> event = MouseMoveEvent(variant, distance, FixedDelay());
  if (!event) return false;
  m_actions.InsertByHand(std::move(*event));
  return true;
}

bool CMacroEditor::BeginRecording(int timeMode, int hookMode, uint32_t now) {
  if (m_nMacro < 0) return false;
  m_recorder.Begin(timeMode, hookMode, now);
  // EndRecording saves only after a recording that actually began.
  m_bRecording = true;
  return true;
}

bool CMacroEditor::EndRecording() {
  if (!m_bRecording) return false;
  m_bRecording = false;
  // Writes m_actions, which the recorder filled.
  return Save();
}

}  // namespace tarn
