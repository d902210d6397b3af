#pragma once
// The settings window ("setwnd.xml"): the language page and the update tab.
// The update work runs on CUpdateEngine's threads; this window shows its
// records and passes the user's choices and the updater's messages on.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/window.h"
#include "update/update_engine.h"
#include "update/update_model.h"

namespace tarn {

class CDevicePages;
class CUpdateInfoListItemUI;
class CListUI;

struct SetWndOptions {
  UpdateEngineConfig engine;
  std::array<InstalledDevice, kUpdateDeviceRows> devices{};
  int64_t nAppVersion = 0;
  int nLanguage = 0;
  // Messages to the main window (0xC11 language, 0xC16 badge); may be empty.
  std::function<void(uint32_t message, int64_t wParam, int64_t lParam)> toMain;
};

// The program's own version as a number: "1.0.9" gives 109.
int64_t ApplicationVersion();
// The first three selector entries' installed firmware, from the HID
// attributes their links were opened with (no exchange with the devices).
std::array<InstalledDevice, kUpdateDeviceRows> InstalledDevicesOf(const CDevicePages* pages);
// What the main window passes: the update server, the download folder, the
// built-in key, the devices and the program's version.
SetWndOptions DefaultSetWndOptions(const CDevicePages* pages, int language);

class CSetWnd : public CWindowUI {
 public:
  static constexpr int kWidth = 630;
  static constexpr int kHeight = 500;
  // Posted to itself when the engine's records changed.
  static constexpr uint32_t kMsgUpdateChanged = 0xC40;

  explicit CSetWnd(SetWndOptions options);
  ~CSetWnd() override;

  std::string GetSkinFile() const override { return "setwnd.xml"; }
  std::string GetWindowClassName() const override { return "SetWnd"; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  bool HandleMessage(uint32_t message, int64_t wParam, int64_t lParam) override;
  CControlUI* CreateControl(const std::string& type) override;

  // The updater's status message (tool message 15).
  void OnUpdaterMessage(int64_t wParam, int64_t lParam);
  // Ends the update threads and closes, whatever the rows (program exit).
  void ForceClose();
  CUpdateEngine& Engine() { return *m_pEngine; }
  int Language() const { return m_nLanguage; }

 protected:
  bool OnCloseRequest() override;

 private:
  void FillLanguages();
  void Refresh();
  void ShowState(const UpdateSnapshot& snapshot);
  void ShowUpdateButton(bool on);
  std::string Translate(const std::string& id);
  int RowOf(CControlUI* control) const;

  SetWndOptions m_options;
  std::unique_ptr<CUpdateEngine> m_pEngine;
  CListUI* m_pList = nullptr;
  int m_nLanguage = 0;
  int m_nShownState = -1;
  bool m_bCheckShown = false;
  bool m_bForce = false;
};

// Opens the settings window modal, unless one is open already. beside: its
// right edge 30 and its top 60 from the owner's right and top (scaled);
// otherwise centred. Returns when it is closed.
void ShowSetWnd(CWindowUI* owner, SetWndOptions options, bool beside);
// The open settings window, if any.
CSetWnd* OpenSetWnd();

}  // namespace tarn
