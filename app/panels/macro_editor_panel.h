#pragma once
// The macro editor of a device page: the device's macros (add, rename,
// delete with the repair of every profile's keys, import, export), the open
// macro's actions (moves, deletes, delays, mouse actions inserted by hand)
// and recording from live input through the process's hook. The rules and
// files are CMacroEditor's; this half keeps the controls in step with it.
//
// A recording ends, with the macro saved and every grab released, at the
// stop button and whenever the input must be given back: the window hidden,
// the system suspended, the device lost, no input for a long time, or the
// window frozen (the capture layer and the hook host decide those).
#include <QPointer>
#include <QTimer>

#include <string>
#include <vector>

#include "app/panels/panel.h"
#include "macro/device_hook.h"
#include "macro/macro_editor.h"

namespace tarn {

class CBasicProfiledata;
class CListUI;
class CMacroActionRow;
class CMenuWnd;
class CRedioMacroButtonUI;

class CMacroEditorPanel : public CPanel, public IHookTarget {
 public:
  static constexpr const char* kLayout = "XML\\CustomControlXML\\MacroControl.xml";
  static constexpr const char* kHostName = "MacroControlItem";
  static constexpr const char* kMenuLayout = "XML\\Menus\\macro_action_menu.xml";
  static constexpr const char* kFileFilter = "Macro Files(*.mac)";
  // After a recorded event the list scrolls to it, once per burst.
  static constexpr int kScrollTimerId = 4101;
  static constexpr int kScrollDelayMs = 50;

  explicit CMacroEditorPanel(CDevicePageUI& page);
  ~CMacroEditorPanel() override;

  void Init() override;
  void AddRoutes(CNotifyRouter& router) override;
  bool OnMenuCommand(const std::string& item) override;
  void OnDeviceLost() override;

  // ---- the macro list ----
  void SetMacroFolder(const std::string& folder);
  void LoadMacroList();
  std::vector<std::string> GetMacroNames() const { return m_editor.Names(); }
  int GetSelectedMacroIndex() const;
  std::string AddMacro();
  // Renames the selected macro to the name in "macro_edit_macroname".
  RenameResult RenameSelectedMacro();
  // After the user's confirmations; the removed index, or -1.
  int DeleteSelectedMacro();
  void LoadSelectedMacro();
  bool SaveSelectedMacro();
  bool ExportSelectedMacro(const std::string& path);
  std::string ImportMacro(const std::string& path);

  // ---- the open macro's actions ----
  void MoveActionToTop();
  void MoveActionUp();
  void MoveActionDown();
  void MoveActionToBottom();
  void DeleteAction();
  void DeleteAllActions();
  // Mouse messages 513-524 (variant 0 forward, 1 back for the X buttons),
  // or 512 with variant 0-3 for a move left, right, up or down.
  void InsertMouseAction(unsigned message, int variant);
  bool IsFixedTimeSelected() const;

  // ---- recording ----
  // False, staying idle with the reason in the recording area, without a
  // selected macro or when the capture cannot start.
  bool StartRecording(int timeMode, int hookMode);
  void StopRecording();
  bool IsRecording() const { return m_editor.IsRecording(); }
  void SetEditingEnabled(bool on);

  CMacroEditor& Editor() { return m_editor; }
  CListUI* ActionList() const { return m_pActions; }
  // The row at an index if it has been made (rows are made as they come
  // into view), else null.
  CMacroActionRow* Row(int index) const;

  // ---- IHookTarget ----
  void OnHookKey(int mode, const HookKey& key) override;
  void OnHookMouse(int mode, const HookMouse& mouse) override;
  void OnHookEnded(CaptureEnd why) override;

 private:
  void AskAndDeleteMacro();
  // The device's current profile as a document of its own, with the keys as
  // the device holds them; false without one.
  bool LoadCurrentProfile(CBasicProfiledata& document) const;
  void ExportWithDialog();
  void ImportWithDialog();
  void RenameWithMessage();
  // Brings the rows in line with the editor's actions, rebuilding only the
  // rows whose events changed.
  void ShowActions();
  // All rows made anew (a macro opened).
  void ReloadActions();
  // The delay fields into the actions: an empty field becomes "0".
  void TakeDelays();
  void SelectShownMacro(int index);
  void SetMacroAreasEnabled(bool on);
  void ReadFixedDelay();
  void OpenActionMenu(CControlUI* row, int x, int y);
  // The end of a recording, with the hooks already removed.
  void FinishRecording();
  // The selector and profile bar off while recording, the key panel's saves on.
  void LockAroundRecording(bool recording);
  // A change of the actions, shown and saved.
  void ChangeActions(bool (CMacroEventList::*change)());
  void ShowCaptureText(const std::string& textId);
  ScreenRect StopButtonRect() const;
  // The key panel's combo and the picture's captions follow the macro list.
  void MacroListChanged();

  CMacroEditor m_editor;
  CListUI* m_pNames = nullptr;
  CListUI* m_pActions = nullptr;
  CRedioMacroButtonUI* m_pStart = nullptr;
  CRedioMacroButtonUI* m_pStop = nullptr;
  // The events the rows show, row by row.
  std::vector<Json::Value> m_shown;
  // Set while rows are rebuilt: their fields losing the focus then is no edit.
  bool m_bRebuilding = false;
  QTimer m_scrollTimer;
  QPointer<CMenuWnd> m_pMenu;
};

}  // namespace tarn
