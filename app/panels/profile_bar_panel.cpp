#include "app/panels/profile_bar_panel.h"

#include <cerrno>

#include "app/panels/device_profile_ui.h"
#include "profile/data_folders.h"
#include "profile/json_file.h"
#include "profile/save_failures.h"

namespace tarn {
namespace {

constexpr const char* kProfileFilter = "Profile Files(*.json)";

}  // namespace

CProfileBarPanel::CProfileBarPanel(CDevicePageUI& page) : CPanel(page) {
  m_switchTimer.setSingleShot(true);
  QObject::connect(&m_switchTimer, &QTimer::timeout, [this] { RunProfileSwitch(); });
}

void CProfileBarPanel::Init() {
  CVantorUSBDevice* device = Device();
  m_pBar = dynamic_cast<CDeviceProfileUI*>(Page().FindSubControl("DeviceProfileItem"));
  if (m_pBar == nullptr || device == nullptr) return;
  m_pBar->SetDeviceType(device->m_nCategory);
  m_pBar->SetFolders(GetDeviceUserFolder(device->m_strFolder), GetDefaultProfilePath(device->m_strFolder));
  m_pBar->InitProfiles();
  m_pBar->SelectOpTab(1);
  device->m_strProfileName = m_pBar->GetSelectedUUID();
}

void CProfileBarPanel::AddRoutes(CNotifyRouter& router) {
  struct Click {
    const char* name;
    std::function<void()> action;
    bool matchCase;
  };
  const Click clicks[] = {
      {"device_add_btn", [this] { m_pBar->AddProfile(); }, false},
      // At once, not after the delay: a setting changed meanwhile would go to the deleted profile.
      {"device_sub_btn",
       [this] {
         if (m_pBar->DeleteProfile()) RunProfileSwitch();
       },
       false},
      {"device_copy_btn", [this] { m_pBar->CopyProfile(); }, false},
      {"device_import_btn", [this] { ImportProfile(); }, false},
      {"device_export_btn", [this] { ExportProfile(); }, false},
      {"device_reset_btn",
       [this] {
         if (ShowMessage("message_text_22", PageDialogs::kOkCancel) == 1) ResetStoredProfile();
       },
       false},
      {"device_profile_edit_save_btn", [this] { RenameProfile(); }, false},
      {"profile_fun_spread_btn", [this] { m_pBar->ShowProfileMenu(!m_pBar->IsProfileMenuVisible()); }, true},
  };
  for (const Click& click : clicks) {
    router.OnName(
        "click", click.name,
        [this, action = click.action](TNotifyUI&) {
          if (m_pBar != nullptr) action();
        },
        click.matchCase);
  }
  router.OnName("itemselect", "device_profile_combo", [this](TNotifyUI&) {
    if (m_pBar != nullptr) m_switchTimer.start(kProfileSwitchDelayMs);
  });
  for (int page = 1; page <= CDeviceProfileUI::kPageCount; ++page) {
    router.OnName("selectchanged", CDeviceProfileUI::OpTabName(page), [this, page](TNotifyUI& msg) {
      if (msg.wParam != 0) SelectOpTab(page);
    });
  }
}

void CProfileBarPanel::SelectOpTab(int page) {
  Page().SetFunctionPage(page);
  if (m_pBar != nullptr) m_pBar->SelectOpTab(page);
}

void CProfileBarPanel::Refresh() {
  // The keyboard asked for its profile again: the list may have changed too.
  CVantorUSBDevice* device = Device();
  if (m_pBar != nullptr && device != nullptr && device->LastSyncCode() == kNotifySyncRequest2) m_pBar->ReloadList();
}

void CProfileBarPanel::ImportProfile() {
  if (m_pBar->GetSelectedIndex() < 0) return;
  std::string path = AskFile(false, kProfileFilter);
  if (path.empty()) return;
  Json::Value document = ReadJsonFile(path);
  if (document.isObject() && JsonHas(document, "profilename") && JsonHas(document, "profileUUID"))
    m_pBar->ImportProfile(path);  // a failure to store it is told like every failed save
  else
    ShowMessage("message_text_27");  // rather than leaving the user wondering
}

void CProfileBarPanel::ExportProfile() {
  if (m_pBar->GetSelectedIndex() < 0) return;
  std::string path = AskFile(true, kProfileFilter);
  if (path.empty() || m_pBar->ExportProfile(path)) return;
  const int error = errno;  // as the failed write left it
  ShowMessageWithText("message_text_28", SaveFailureReason(SaveFailure{SaveKind::Profile, path, error}));
}

void CProfileBarPanel::RenameProfile() {
  std::string edited = m_pBar->GetEditedName();
  if (edited.empty()) return;
  int result = m_pBar->RenameProfile(edited);
  if (result == kRenameTaken) ShowMessage("message_text_5");
  if (result == kRenameBlank) ShowMessage("message_text_25");
  // kRenameFailed: a list that could not be written is told as a failed save.
}

void CProfileBarPanel::RunProfileSwitch() {
  m_switchTimer.stop();
  CVantorUSBDevice* device = Device();
  if (device == nullptr || m_pBar == nullptr) return;
  ++m_nSwitches;
  m_pBar->SelectProfile(m_pBar->GetSelectedIndex(), false);
  device->m_strProfileName = m_pBar->GetSelectedUUID();
  DownloadProfile();
}

void CProfileBarPanel::ResetStoredProfile() {
  CVantorUSBDevice* device = Device();
  if (device == nullptr || m_pBar == nullptr || !m_pBar->ResetSelectedProfile()) return;
  Page().OnProfileReset();
  DownloadProfile();
}

void CProfileBarPanel::DownloadProfile() {
  // The profile is read and shown here; what goes to the device is taken
  // with it and written on the device's worker.
  RunOnDevice(Device()->PrepareProfileDownload(), [this](int result) {
    if (result > 0) ShowMessageWithNumber("message_text_16", result);
    // Macro numbers in a key table are only valid with the image sent with
    // them: without the image the keys stay as the device has them.
    if (result < 0) ShowMessage("message_text_7");
  });
}

}  // namespace tarn
