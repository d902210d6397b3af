/*
 * Runs the macro editor of a device page: the list of macros, the open macro's action list,
 * hand-inserted mouse actions and recording through the process hook. Init builds the layout and
 * AddRoutes wires clicks, selections, focus loss and the row menu. Every change is handed to
 * m_editor, which holds the macro list, the selected macro and its actions; the panel only mirrors
 * them. ShowActions keeps the list control in step with the editor's events by redrawing only the
 * rows that differ, and rows are made lazily from m_shown. A recording runs from StartRecording to
 * FinishRecording: hooks are installed and editing and the selectors are locked. Each captured
 * event redraws the list and schedules a scroll.
 */
#include "app/panels/macro_editor_panel.h"

#include <QRect>
#include <QWidget>

#include <cerrno>

#include "device/key_assignments.h"
#include "keyset/macro_references.h"
#include "macro/macro_event.h"
#include "macro/mouse_actions.h"
#include "platform/debug_output.h"
#include "profile/basic_profile.h"
#include "profile/data_folders.h"
#include "profile/profile_list.h"
#include "profile/save_failures.h"
#include "app/panels/macro_action_row.h"
#include "ui/basic_controls.h"
#include "ui/controls/redio_macro_button.h"
#include "ui/dialog_builder.h"
#include "ui/display_pixels.h"
#include "ui/input_controls.h"
#include "ui/list_control.h"
#include "ui/menu_window.h"
#include "ui/window.h"

namespace tarn {
namespace {

// Enabled only while a macro is open.
const char* const kMacroAreas[] = {"macro_action_layout", "mouse_move_layout", "macro_btn_export",
                                   "macro_btn_name_sub", "macro_btn_name_edit"};
// The key panel's buttons that a recording enables (its saves take the
// recorded macro with them) and the end disables again.
const char* const kKeyPanelButtons[] = {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"};

// Hand-inserted moves: the button, its direction and the distance field.
struct MoveRow {
  const char* button;
  int variant;
  const char* distance;
};
// The variant is the index into this table, since InsertMouseAction looks up the distance field as
// kMoveRows[variant]; the order left, right, up, down must stay matched to 0 to 3.
constexpr MoveRow kMoveRows[] = {
    {"macro_inset_moveleftkey_btn", 0, "mouse_x_left_edit"},
    {"macro_inset_moverightkey_btn", 1, "mouse_x_right_edit"},
    {"macro_inset_moveupkey_btn", 2, "mouse_y_up_edit"},
    {"macro_inset_movedownkey_btn", 3, "mouse_y_down_edit"},
};

// Menu items that insert mouse button actions; a click is the press and
// then the release.
struct InsertItem {
  const char* name;
  unsigned down;
  unsigned up;
  int variant;  // X buttons: 0 forward, 1 back
};
// Forward and back share the X button messages and differ only in variant.
constexpr InsertItem kInsertItems[] = {
    {"left", kMsgLeftDown, kMsgLeftUp, 0},       {"right", kMsgRightDown, kMsgRightUp, 0},
    {"middle", kMsgMiddleDown, kMsgMiddleUp, 0}, {"forward", kMsgXDown, kMsgXUp, 0},
    {"back", kMsgXDown, kMsgXUp, 1},
};

// Menu items that start a recording; time mode 0 follows "macro_check_time".
struct RecordItem {
  const char* name;
  int hookMode;
  int timeMode;
};
// OnMenuCommand replaces time mode 0 with the fixed-time option's choice; the edit item uses
// kHookReplace with timing ignored.
constexpr RecordItem kRecordItems[] = {
    {"redio_previous_record_time", kHookRecordBefore, 0},
    {"redio_previous_constant_time", kHookRecordBefore, kRecordConstantTime},
    {"redio_previous_ignore_time", kHookRecordBefore, kRecordIgnoreTime},
    {"redio_later_record_time", kHookRecordAfter, 0},
    {"redio_later_constant_time", kHookRecordAfter, kRecordConstantTime},
    {"redio_later_ignore_time", kHookRecordAfter, kRecordIgnoreTime},
    {"macro_action_edit", kHookReplace, kRecordIgnoreTime},
};

// The text id shown while recording, naming the capture backend; None, or any value outside the
// cases, falls through to the unavailable text.
const char* BackendTextId(CaptureBackend backend) {
  switch (backend) {
    case CaptureBackend::Record: return "capture_backend_record";
    case CaptureBackend::Evdev: return "capture_backend_evdev";
    case CaptureBackend::Window: return "capture_backend_window";
    case CaptureBackend::None: break;
  }
  return "capture_text_unavailable";
}

// Hidden, deactivated and suspended endings share one text; every other reason gets the general
// ended text.
const char* EndTextId(CaptureEnd why) {
  switch (why) {
    case CaptureEnd::Hidden:
    case CaptureEnd::Deactivated:
    case CaptureEnd::Suspended: return "capture_text_ended_hidden";
    default: return "capture_text_ended";
  }
}

// An unsigned decimal field; text that is no number reads 0.
unsigned long FieldNumber(const std::string& text) {
  unsigned long value = 0;
  for (char c : text) {
    // Only leading digits count, and reading stops at the first other character, so "12px" gives
    // 12 and "-5" gives 0; a value above 0xFFFFFFFF is clamped there and returned at once.
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    if (value > 0xFFFFFFFFul) return 0xFFFFFFFFul;
  }
  return value;
}

}  // namespace

CMacroEditorPanel::CMacroEditorPanel(CDevicePageUI& page) : CPanel(page) {
  // Each captured event restarts this single-shot timer, so the list scrolls to the selection only
  // once events pause for kScrollDelayMs.
  m_scrollTimer.setSingleShot(true);
  m_scrollTimer.setInterval(kScrollDelayMs);
  QObject::connect(&m_scrollTimer, &QTimer::timeout, [this] {
    const int selected = m_editor.Actions().Selected();
    // A negative selection, meaning none, scrolls nothing.
    if (m_pActions != nullptr && selected >= 0) m_pActions->scrollToItem(m_pActions->item(selected));
  });
}

CMacroEditorPanel::~CMacroEditorPanel() {
  // No delivery may reach a panel that is gone.
  if (IsRecording()) {
    // The hook is taken down before the editor ends the recording; an open action menu is closed
    // as well.
    if (CDeviceHook* hook = ProcessHook()) hook->UninstallHooks();
    m_editor.EndRecording();
  }
  if (m_pMenu != nullptr) m_pMenu->Close();
}

void CMacroEditorPanel::Init() {
  // Without the host container, or when the layout fails to build, Init returns before any control
  // is looked up; later methods check the pointers for null.
  auto* host = dynamic_cast<CContainerUI*>(Page().FindSubControl(kHostName));
  if (host == nullptr) return;
  CDialogBuilder builder;
  if (builder.Create(kLayout, nullptr, Page().GetWindow(), host) == nullptr) {
    DebugOutputF("%s: %s", kLayout, builder.LastError().c_str());
    return;
  }
  m_pNames = ControlAs<CListUI>("macro_name_list");
  m_pActions = ControlAs<CListUI>("macro_action_list");
  m_pStart = ControlAs<CRedioMacroButtonUI>("macro_btn_starredio");
  m_pStop = ControlAs<CRedioMacroButtonUI>("macro_btn_stopredio");
  if (m_pNames != nullptr) m_pNames->SetResourceText(false);
  // A macro holds up to 4000 actions: rows are made as they come into view.
  if (m_pActions != nullptr)
    m_pActions->SetElementMaker([this](int row) -> CControlUI* {
      // The maker reads m_shown, so a row made at index n shows event n of the last ShowActions;
      // past the end it makes nothing.
      return static_cast<size_t>(row) < m_shown.size() ? new CMacroActionRow(m_shown[static_cast<size_t>(row)])
                                                       : nullptr;
    });
  // The macro areas stay disabled until a macro is opened; with a device, the folder is set and
  // the list loaded, which selects index -1.
  SetMacroAreasEnabled(false);
  if (CVantorUSBDevice* device = Device()) {
    SetMacroFolder(GetDeviceUserFolder(device->m_strFolder));
    LoadMacroList();
  }
}

void CMacroEditorPanel::AddRoutes(CNotifyRouter& router) {
  struct Click {
    const char* name;
    std::function<void()> action;
  };
  // Each name maps to one action; the start button records in append mode, with fixed or real time
  // taken from the time option.
  const Click clicks[] = {
      {"macro_btn_name_add", [this] { AddMacro(); }},
      {"macro_btn_name_sub", [this] { AskAndDeleteMacro(); }},
      {"macro_btn_name_edit", [this] { RenameWithMessage(); }},
      {"macro_btn_save", [this] { SaveSelectedMacro(); }},
      {"macro_btn_cancel", [this] { LoadSelectedMacro(); }},
      {"macro_btn_export", [this] { ExportWithDialog(); }},
      {"macro_btn_import", [this] { ImportWithDialog(); }},
      {"macro_btn_uptop", [this] { MoveActionToTop(); }},
      {"macro_btn_up", [this] { MoveActionUp(); }},
      {"macro_btn_down", [this] { MoveActionDown(); }},
      {"macro_btn_downbottom", [this] { MoveActionToBottom(); }},
      {"macro_btn_delete", [this] { DeleteAction(); }},
      {"macro_btn_deleteall", [this] { DeleteAllActions(); }},
      {"macro_btn_starredio",
       [this] { StartRecording(IsFixedTimeSelected() ? kRecordConstantTime : kRecordRealTime, kHookRecordAppend); }},
      {"macro_btn_stopredio", [this] { StopRecording(); }},
  };
  for (const Click& click : clicks) {
    router.OnName("click", click.name, [action = click.action](TNotifyUI&) { action(); });
  }
  for (const MoveRow& move : kMoveRows) {
    // Each move button inserts a move in its direction and saves the macro at once.
    router.OnName("click", move.button, [this, variant = move.variant](TNotifyUI&) {
      InsertMouseAction(kMsgMouseMove, variant);
      SaveSelectedMacro();
    });
  }
  router.OnName("itemselect", "macro_name_list", [this](TNotifyUI&) { LoadSelectedMacro(); });
  router.OnName("itemselect", "macro_action_list",
                [this](TNotifyUI& msg) { m_editor.Actions().Select(static_cast<int>(msg.wParam)); });
  // A delay field losing focus saves the macro, except while ShowActions or ReloadActions rebuild
  // the rows or during a recording, so a rebuild never triggers a save.
  router.OnName("killfocus", CMacroActionRow::kDelayName, [this](TNotifyUI&) {
    if (!m_bRebuilding && !IsRecording()) SaveSelectedMacro();
  });
  // wParam and lParam are passed on as the menu's position.
  router.OnName("menu", CMacroActionRow::kRowName, [this](TNotifyUI& msg) {
    OpenActionMenu(msg.pSender, static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
  });
}

// For an insert item, _down inserts the press, _up the release and _click both in that order; e.g.
// "left_click" inserts kMsgLeftDown then kMsgLeftUp and saves once. A name matching neither table
// returns false.
bool CMacroEditorPanel::OnMenuCommand(const std::string& item) {
  for (const InsertItem& insert : kInsertItems) {
    const std::string name = insert.name;
    if (item == name + "_down" || item == name + "_click") InsertMouseAction(insert.down, insert.variant);
    if (item == name + "_up" || item == name + "_click") InsertMouseAction(insert.up, insert.variant);
    if (item == name + "_down" || item == name + "_up" || item == name + "_click") {
      SaveSelectedMacro();
      return true;
    }
  }
  for (const RecordItem& record : kRecordItems) {
    if (item != record.name) continue;
    int timeMode = record.timeMode;
    if (timeMode == 0) timeMode = IsFixedTimeSelected() ? kRecordConstantTime : kRecordRealTime;
    StartRecording(timeMode, record.hookMode);
    return true;
  }
  return false;
}

// Losing the device ends any recording; StopRecording does nothing when none runs.
void CMacroEditorPanel::OnDeviceLost() { StopRecording(); }

// ---------------------------------------------------------------- macros

void CMacroEditorPanel::SetMacroFolder(const std::string& folder) {
  // Changing folder drops the shown rows and redraws them from the editor's actions.
  m_editor.SetFolder(folder);
  ReloadActions();
}

void CMacroEditorPanel::LoadMacroList() {
  // Needs the names list and a folder; the list is rebuilt in the editor's order, then index -1 is
  // selected, and the macro areas follow what the editor then reports.
  if (m_pNames == nullptr || m_editor.Folder().empty()) return;
  m_editor.List().Load();
  m_pNames->RemoveAll();
  for (const MacroInfo& macro : m_editor.List().Macros()) m_pNames->AddItem(macro.name, macro.guid);
  SelectShownMacro(-1);
}

int CMacroEditorPanel::GetSelectedMacroIndex() const {
  // -1 when the list is missing or empty; otherwise the list's current selection, which may itself
  // be -1.
  if (m_pNames == nullptr || m_pNames->GetCount() == 0) return -1;
  return m_pNames->GetCurSel();
}

void CMacroEditorPanel::SelectShownMacro(int index) {
  if (m_pNames != nullptr) m_pNames->SelectItem(index);
  // The editor's selection, not the list's, decides whether the macro areas are enabled; the
  // action rows are rebuilt from scratch.
  m_editor.OpenMacro(index);
  SetMacroAreasEnabled(m_editor.SelectedMacro() >= 0);
  ReloadActions();
}

std::string CMacroEditorPanel::AddMacro() {
  if (IsRecording() || m_pNames == nullptr) return {};
  if (m_editor.List().IsFull()) {
    ShowMessageWithNumber("message_text_30", static_cast<int>(kMaxMacros));
    return {};
  }
  const std::string name = m_editor.AddMacro();  // a failed save is told as every failed save is
  if (name.empty()) return name;
  // The new macro is the last in the editor's list, so its index is count - 1 and its guid comes
  // from that entry.
  const int index = static_cast<int>(m_editor.MacroCount()) - 1;
  m_pNames->AddItem(name, m_editor.List().Macros()[static_cast<size_t>(index)].guid);
  SelectShownMacro(index);
  MacroListChanged();
  return name;
}

RenameResult CMacroEditorPanel::RenameSelectedMacro() {
  auto* edit = ControlAs<CEditUI>("macro_edit_macroname");
  const int selected = GetSelectedMacroIndex();
  // A missing edit, no selection or a running recording each report NoSuchMacro.
  if (edit == nullptr || selected < 0 || IsRecording()) return RenameResult::NoSuchMacro;
  const std::string name = edit->GetText();
  const RenameResult result = m_editor.RenameMacro(name);
  // Only a successful rename updates the list text and clears the edit.
  if (result == RenameResult::Renamed) {
    m_pNames->SetItemText(selected, name);
    edit->SetText("");
  }
  return result;
}

void CMacroEditorPanel::RenameWithMessage() {
  switch (RenameSelectedMacro()) {
    case RenameResult::Renamed: MacroListChanged(); break;
    case RenameResult::Duplicate: ShowMessage("message_text_5"); break;
    case RenameResult::Invalid: ShowMessage("message_text_33"); break;
    // A list that could not be written is told as a failed save.
    case RenameResult::WriteFailed:
    // Blank and NoSuchMacro show nothing.
    case RenameResult::Blank:
    case RenameResult::NoSuchMacro: break;
  }
}

void CMacroEditorPanel::AskAndDeleteMacro() {
  const int selected = GetSelectedMacroIndex();
  if (selected < 0 || IsRecording()) return;
  // A return of 1 is taken as OK; the second question comes only when the current profile loads
  // and one of its keys uses the selected macro.
  if (ShowMessage("message_text_4", PageDialogs::kOkCancel) != 1) return;
  CBasicProfiledata current;
  if (LoadCurrentProfile(current) && KeysUseMacro(current.GetKeyList(), static_cast<size_t>(selected)) &&
      ShowMessage("message_text_2", PageDialogs::kOkCancel) != 1)
    return;
  DeleteSelectedMacro();
}

bool CMacroEditorPanel::LoadCurrentProfile(CBasicProfiledata& document) const {
  CVantorUSBDevice* device = Device();
  // False with no device or no profile path; otherwise true once the paths are set and Load has
  // run.
  if (device == nullptr || device->GetProfilePath().empty()) return false;
  document.SetProfilePath(device->GetProfilePath());
  document.SetDefaultProfilePath(GetDefaultProfilePath(device->m_strFolder));
  document.SetDeviceIndex(device->GetDeviceIndex());
  document.Load();
  // The keys as the device holds them, with changes not saved yet: a deleted
  // macro's repair must see those, and saves them with the repair.
  if (auto* keys = DeviceAs<IKeyAssignments>()) {
    KeyList held = keys->HeldKeyList();
    // An empty held list leaves the keys from the file in place.
    if (!held.empty()) document.SetKeyList(held);
  }
  return true;
}

int CMacroEditorPanel::DeleteSelectedMacro() {
  const int selected = GetSelectedMacroIndex();
  CVantorUSBDevice* device = Device();
  if (selected < 0 || device == nullptr || IsRecording()) return -1;
  // Every profile of the device: the current one through its document, the
  // others as files.
  CBasicProfiledata current;
  LoadCurrentProfile(current);
  CProfileList profiles;
  profiles.SetDeviceType(device->m_nCategory);
  profiles.SetFolders(GetDeviceUserFolder(device->m_strFolder), GetDefaultProfilePath(device->m_strFolder));
  std::vector<std::string> others;
  const int count = profiles.Reread();
  for (int i = 0; i < count; ++i) others.push_back(profiles.ProfileFilePath(i));

  MacroDeletionOutcome outcome;
  // DeleteMacro returns the deleted index, or a negative value when nothing was deleted; profiles
  // it could not rewrite only show up as a count in the debug output.
  const int deleted = m_editor.DeleteMacro(current, others, &outcome);
  if (deleted < 0) return -1;
  if (outcome.writeFailures > 0) DebugOutputF("macro %d deleted; %zu profiles not repaired", deleted,
                                              outcome.writeFailures);
  // The list row is removed at the index the editor reports.
  m_pNames->RemoveAt(deleted);
  // The first macro is opened: the next save writes its own actions.
  SelectShownMacro(m_editor.SelectedMacro());
  if (outcome.currentChanged) {
    // The repaired keys and the renumbered macros go to the device together.
    RunOnDevice(device->PrepareProfileDownload(), [this](int result) {
      if (result > 0) ShowMessageWithNumber("message_text_16", result);
      if (result < 0) ShowMessage("message_text_7");
    });
  }
  MacroListChanged();
  return deleted;
}

void CMacroEditorPanel::LoadSelectedMacro() {
  if (IsRecording()) return;
  SelectShownMacro(GetSelectedMacroIndex());
}

bool CMacroEditorPanel::SaveSelectedMacro() {
  if (m_editor.SelectedMacro() < 0) return false;
  // Delays typed into made rows go into the events before the save.
  TakeDelays();
  return m_editor.Save();
}

bool CMacroEditorPanel::ExportSelectedMacro(const std::string& path) {
  if (path.empty() || m_editor.SelectedMacro() < 0) return false;
  return m_editor.ExportMacro(path);
}

void CMacroEditorPanel::ExportWithDialog() {
  if (m_editor.SelectedMacro() < 0) return;
  const std::string path = AskFile(true, kFileFilter);
  if (path.empty() || ExportSelectedMacro(path)) return;
  // errno is read at once, before any further call could change it, and turned into the failure
  // reason.
  const int error = errno;  // as the failed write left it
  ShowMessageWithText("message_text_31", SaveFailureReason(SaveFailure{SaveKind::Macro, path, error}));
}

std::string CMacroEditorPanel::ImportMacro(const std::string& path) {
  if (path.empty() || m_pNames == nullptr || IsRecording()) return {};
  const ImportOutcome outcome = m_editor.ImportMacro(path);
  // An empty name means the import was refused.
  if (outcome.name.empty()) {
    DebugOutputF("macro import of %s refused (%d)", path.c_str(), static_cast<int>(outcome.result));
    // A failed save of the new macro is told as every failed save is.
    if (outcome.result == ImportResult::ListFull)
      ShowMessageWithNumber("message_text_30", static_cast<int>(kMaxMacros));
    else if (outcome.result != ImportResult::WriteFailed)
      ShowMessage("message_text_29");
    return {};
  }
  // As with AddMacro, the imported macro is the last entry, at count - 1.
  const int index = static_cast<int>(m_editor.MacroCount()) - 1;
  m_pNames->AddItem(outcome.name, m_editor.List().Macros()[static_cast<size_t>(index)].guid);
  SelectShownMacro(index);
  MacroListChanged();
  return outcome.name;
}

void CMacroEditorPanel::ImportWithDialog() {
  const std::string path = AskFile(false, kFileFilter);
  if (!path.empty()) ImportMacro(path);
}

void CMacroEditorPanel::MacroListChanged() {
  // The device rechecks its macro keys, then the page's panels refresh.
  if (CVantorUSBDevice* device = Device()) device->CheckMacroKeys();
  Page().RefreshPanels();
}

void CMacroEditorPanel::SetMacroAreasEnabled(bool on) {
  for (const char* name : kMacroAreas)
    if (CControlUI* control = Control(name)) control->SetEnabled(on);
}

// ---------------------------------------------------------------- actions

CMacroActionRow* CMacroEditorPanel::Row(int index) const {
  // Null for a row not made yet, or for one that is not an action row.
  return m_pActions != nullptr ? dynamic_cast<CMacroActionRow*>(m_pActions->MadeItemAt(index)) : nullptr;
}

void CMacroEditorPanel::ReloadActions() {
  if (m_pActions == nullptr) return;
  // m_bRebuilding suppresses the delay fields' focus-loss save while the rows go; clearing m_shown
  // makes ShowActions treat every event as new.
  m_bRebuilding = true;
  m_pActions->RemoveAll();
  m_shown.clear();
  m_bRebuilding = false;
  ShowActions();
}

void CMacroEditorPanel::ShowActions() {
  if (m_pActions == nullptr) return;
  m_bRebuilding = true;
  const std::vector<Json::Value>& events = m_editor.Actions().Events();
  // The rows that differ lie between an equal start and an equal end.
  size_t head = 0;
  while (head < events.size() && head < m_shown.size() && events[head] == m_shown[head]) ++head;
  size_t tail = 0;
  // The tail bound leaves out the head, so no row is counted in both.
  while (tail < events.size() - head && tail < m_shown.size() - head &&
         events[events.size() - 1 - tail] == m_shown[m_shown.size() - 1 - tail])
    ++tail;
  const size_t oldEnd = m_shown.size() - tail;
  const size_t newEnd = events.size() - tail;
  // Rows not made yet are made from these events when they are needed.
  m_shown.assign(events.begin(), events.end());
  size_t row = head;
  for (; row < oldEnd && row < newEnd; ++row) {
    if (CMacroActionRow* shown = Row(static_cast<int>(row))) shown->Show(events[row]);
  }
  // Each removal uses the same index, since later rows move up by one.
  for (size_t extra = row; extra < oldEnd; ++extra) m_pActions->RemoveAt(static_cast<int>(row));
  // Missing rows are only counted in; the element maker builds them from m_shown as they come into
  // view.
  if (row < newEnd) m_pActions->InsertOnDemand(static_cast<int>(row), static_cast<int>(newEnd - row));
  m_pActions->SelectItem(m_editor.Actions().Selected());
  m_bRebuilding = false;
}

void CMacroEditorPanel::TakeDelays() {
  CMacroEventList& actions = m_editor.Actions();
  const int rows = m_pActions != nullptr ? m_pActions->GetCount() : 0;
  // When the row count and the event count differ, no delay is taken.
  if (static_cast<size_t>(rows) != actions.Size()) return;
  // A row not made yet shows its event's delay unchanged.
  for (int i = 0; i < rows; ++i) {
    CMacroActionRow* row = Row(i);
    if (row == nullptr) continue;
    const std::string text = row->DelayEdit()->GetText();
    const uint16_t delay = ParseDelayText(text);
    // An emptied field is reset to show 0.
    if (text.empty()) row->DelayEdit()->SetText("0");
    const Json::Value* event = actions.EventAt(static_cast<size_t>(i));
    // Only changed delays are written; ShowActions then redraws the changed rows.
    if (event != nullptr && MacroEventDelay(*event) != delay) actions.SetDelay(static_cast<size_t>(i), delay);
  }
  ShowActions();
}

void CMacroEditorPanel::ChangeActions(bool (CMacroEventList::*change)()) {
  // The list redraws only when the change reports true, but the macro is saved either way.
  if ((m_editor.Actions().*change)()) ShowActions();
  SaveSelectedMacro();
}

void CMacroEditorPanel::MoveActionToTop() { ChangeActions(&CMacroEventList::MoveToTop); }
void CMacroEditorPanel::MoveActionUp() { ChangeActions(&CMacroEventList::MoveUp); }
void CMacroEditorPanel::MoveActionDown() { ChangeActions(&CMacroEventList::MoveDown); }
void CMacroEditorPanel::MoveActionToBottom() { ChangeActions(&CMacroEventList::MoveToBottom); }
void CMacroEditorPanel::DeleteAction() { ChangeActions(&CMacroEventList::DeleteSelected); }
void CMacroEditorPanel::DeleteAllActions() { ChangeActions(&CMacroEventList::DeleteAll); }

void CMacroEditorPanel::InsertMouseAction(unsigned message, int variant) {
  bool inserted = false;
  if (message == kMsgMouseMove) {
    // Variants outside 0 to 3 have no move row and insert nothing.
    if (variant < 0 || variant > 3) return;
    auto* field = ControlAs<CEditUI>(kMoveRows[variant].distance);
    const unsigned long distance = field != nullptr ? FieldNumber(field->GetText()) : 0;
    // Only the distance's low 8 bits are kept: 300 (0x12C) becomes 44 (0x2C).
    inserted = m_editor.InsertMouseMove(variant, static_cast<unsigned>(distance & 0xFF));
  } else {
    inserted = m_editor.InsertMouseButton(message, variant);
  }
  if (inserted) ShowActions();
}

bool CMacroEditorPanel::IsFixedTimeSelected() const {
  auto* option = ControlAs<COptionUI>("macro_check_time");
  return option != nullptr && option->IsSelected();
}

void CMacroEditorPanel::ReadFixedDelay() {
  auto* field = ControlAs<CEditUI>("macro_fixed_time_edit");
  if (field == nullptr) return;
  unsigned long value = FieldNumber(field->GetText());
  // An unchanged value returns before the field is rewritten; a larger value is clamped to
  // kMaxMacroDelay, written back with the cursor at the end, then stored.
  if (value == m_editor.FixedDelay()) return;
  if (value > kMaxMacroDelay) value = kMaxMacroDelay;
  field->SetText(std::to_string(value));
  field->setCursorPosition(static_cast<int>(field->text().size()));
  m_editor.SetFixedDelay(static_cast<uint16_t>(value));
}

void CMacroEditorPanel::OpenActionMenu(CControlUI* row, int x, int y) {
  // Refused during a recording; a row not found in the list (index < 0) opens nothing.
  if (m_pActions == nullptr || row == nullptr || IsRecording()) return;
  const int index = m_pActions->GetItemIndex(row);
  if (index < 0) return;
  m_editor.Actions().Select(index);
  m_pActions->SelectItem(index);
  // Only one action menu is open at a time.
  if (m_pMenu != nullptr) m_pMenu->Close();
  m_pMenu = CMenuWnd::Init(row->GetWindow(), kMenuLayout, QPoint(x, y));
}

// ---------------------------------------------------------------- recording

bool CMacroEditorPanel::StartRecording(int timeMode, int hookMode) {
  if (IsRecording() || m_pActions == nullptr) return false;
  if (m_editor.SelectedMacro() < 0) {
    ShowCaptureText("macro_text_select_first");
    return false;
  }
  CDeviceHook* hook = ProcessHook();
  if (hook == nullptr) {
    ShowCaptureText("capture_text_unavailable");
    return false;
  }
  // What the fields hold is what the recording starts from.
  TakeDelays();
  // Only a constant-time recording reads the fixed delay field.
  if (timeMode == kRecordConstantTime) ReadFixedDelay();
  std::string why;
  // A failed install leaves the panel as it was and shows the hook's reason as a text id, or the
  // unavailable text when the hook gave none.
  if (!hook->InstallHooks(0, hookMode, this, true, true, &why)) {
    ShowCaptureText(why.empty() ? "capture_text_unavailable" : why);
    return false;
  }
  // BeginRecording gets hook->Now() only after the install succeeded.
  m_editor.BeginRecording(timeMode, hookMode, hook->Now());
  SetEditingEnabled(false);
  ShowCaptureText(BackendTextId(hook->Backend()));
  LockAroundRecording(true);
  return true;
}

void CMacroEditorPanel::StopRecording() {
  if (!IsRecording()) return;
  // OnHookEnded calls FinishRecording directly, without this unhooking.
  if (CDeviceHook* hook = ProcessHook()) hook->UninstallHooks();
  FinishRecording();
}

void CMacroEditorPanel::FinishRecording() {
  m_scrollTimer.stop();
  // A recording the editor fails to save is only reported in the debug output; editing and the
  // selectors are unlocked either way.
  if (!m_editor.EndRecording()) DebugOutputF("recorded macro not saved");
  SetEditingEnabled(true);
  LockAroundRecording(false);
}

void CMacroEditorPanel::LockAroundRecording(bool recording) {
  // Another device or profile must not take over the macro being recorded.
  if (CWindowUI* window = Page().GetMainWindow())
    if (CControlUI* selector = window->FindControl("device_select_layout")) selector->SetEnabled(!recording);
  if (CControlUI* bar = Control("DeviceProfileItem")) bar->SetEnabled(!recording);
  for (const char* name : kKeyPanelButtons)
    if (CControlUI* button = Control(name)) button->SetEnabled(recording);
}

void CMacroEditorPanel::SetEditingEnabled(bool on) {
  for (const char* name : {"macro_name_tab", "macro_action_list"})
    if (CControlUI* control = Control(name)) control->GetWidget()->setAttribute(Qt::WA_TransparentForMouseEvents, !on);
  for (const char* name : {"macro_tab_macroaction_edit", "macro_tab_macrodelay_edit"})
    if (CControlUI* control = Control(name)) control->SetEnabled(on);
  // Start and stop swap visibility; the stop button pulses only while recording.
  if (m_pStart != nullptr) m_pStart->SetVisible(on);
  if (m_pStop != nullptr) {
    m_pStop->SetVisible(!on);
    if (on) {
      m_pStop->StopPulse();
    } else {
      m_pStop->StartPulse();
    }
  }
}

void CMacroEditorPanel::ShowCaptureText(const std::string& textId) {
  // By its text id, so that a change of language shows it anew.
  if (CControlUI* label = Control("macro_capture_label")) label->SetText(textId);
}

ScreenRect CMacroEditorPanel::StopButtonRect() const {
  // An empty rect when the stop button is missing or hidden.
  if (m_pStop == nullptr || !m_pStop->isVisible()) return {};
  // In the display's pixels, as the captured clicks are.
  const QRect area = ToDisplayPixels(QRect(m_pStop->mapToGlobal(QPoint(0, 0)), m_pStop->size()));
  // Right and bottom are left + width and top + height; e.g. a 40x20 button at (100, 50) gives
  // (100, 50, 140, 70).
  return ScreenRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

void CMacroEditorPanel::OnHookKey(int, const HookKey& key) {
  if (!IsRecording()) return;
  // An event the recorder does not take returns false and leaves the list untouched; each taken
  // one redraws it and restarts the scroll timer.
  if (!m_editor.Recorder().OnKey(key.down, key.code, key.tick)) return;
  ShowActions();
  m_scrollTimer.start();
}

void CMacroEditorPanel::OnHookMouse(int, const HookMouse& mouse) {
  if (!IsRecording()) return;
  // The stop button's rect goes with every mouse event; it is empty while the button is hidden.
  if (!m_editor.Recorder().OnMouse(mouse.message, mouse.xButton, mouse.hasPoint, mouse.x, mouse.y, StopButtonRect(),
                                   mouse.tick))
    return;
  ShowActions();
  m_scrollTimer.start();
}

void CMacroEditorPanel::OnHookEnded(CaptureEnd why) {
  if (!IsRecording()) return;
  FinishRecording();
  // An ending from the hook side shows why the recording ended.
  ShowCaptureText(EndTextId(why));
}

}  // namespace tarn
