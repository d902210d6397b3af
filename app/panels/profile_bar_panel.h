#pragma once
// The profile bar of a device page: switching profiles (after a short
// delay, so that a run of selections switches once), add, copy, rename,
// delete, import, export and reset, the pop-up of profile buttons and the
// tabs that choose the settings page. The list and files are CProfileList's
// (inside CDeviceProfileUI); the device takes a switched-to profile over
// through its worker.
#include <QTimer>

#include "app/panels/panel.h"

namespace tarn {

class CDeviceProfileUI;

class CProfileBarPanel : public CPanel {
 public:
  static constexpr int kProfileSwitchDelayMs = 400;

  explicit CProfileBarPanel(CDevicePageUI& page);

  void Init() override;
  void AddRoutes(CNotifyRouter& router) override;
  void Refresh() override;

  CDeviceProfileUI* Bar() const { return m_pBar; }
  // The switch of timer 1055: selection, profile read again and shown, then
  // settings, macros and keys to the device.
  void RunProfileSwitch();
  // "device_reset_btn" after the user confirmed.
  void ResetStoredProfile();
  bool IsProfileSwitchPending() const { return m_switchTimer.isActive(); }
  int ProfileSwitchCount() const { return m_nSwitches; }

 private:
  void ImportProfile();
  void ExportProfile();
  void RenameProfile();
  void SelectOpTab(int page);
  // The selected profile read again and shown, then written to the device;
  // the result's message on the UI thread.
  void DownloadProfile();

  CDeviceProfileUI* m_pBar = nullptr;
  QTimer m_switchTimer;
  int m_nSwitches = 0;
};

}  // namespace tarn
