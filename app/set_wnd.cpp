#include "app/set_wnd.h"

#include <QPointer>

#include <iterator>
#include <vector>

#include "app/language.h"
#include "app/message_box.h"
#include "app/pages/device_option_ui.h"
#include "app/pages/device_pages.h"
#include "app/update_list_item.h"
#include "device/vantor_usb_device.h"
#include "platform/debug_output.h"
#include "ui/basic_controls.h"
#include "ui/container.h"
#include "ui/dialog_builder.h"
#include "ui/input_controls.h"
#include "ui/list_control.h"
#include "ui/ui_string.h"
#include "update/update_locations.h"

#ifndef TARN_VERSION
#error "TARN_VERSION must give the program's version"
#endif

namespace tarn {
namespace {

QPointer<CSetWnd> g_setWnd;
constexpr uint32_t kMsgLanguageChanged = 0xC11;
constexpr uint32_t kMsgClearSetImage = 0xC16;

}  // namespace

int64_t ApplicationVersion() { return ParseDottedVersion(TARN_VERSION); }

std::array<InstalledDevice, kUpdateDeviceRows> InstalledDevicesOf(const CDevicePages* pages) {
  std::array<InstalledDevice, kUpdateDeviceRows> devices{};
  if (pages == nullptr) return devices;
  for (size_t i = 0; i < devices.size(); ++i) {
    CDeviceOptionUI* entry = pages->Entry(static_cast<int>(i));
    CVantorUSBDevice* device = entry != nullptr ? entry->GetDevice() : nullptr;
    if (device == nullptr || !entry->IsShown() || !device->m_cmdChannel.IsOpen()) continue;
    InstalledDevice& installed = devices[i];
    installed.bPresent = true;
    installed.bViaReceiver = device->m_cmdChannel.IsReceiverMode();
    installed.nWiredVersion = device->m_cmdChannel.m_hidWired.Attributes().VersionNumber;
    installed.nReceiverVersion = device->m_cmdChannel.m_hidReceiver.Attributes().VersionNumber;
  }
  return devices;
}

SetWndOptions DefaultSetWndOptions(const CDevicePages* pages, int language) {
  SetWndOptions options;
  options.engine.baseAddress = UpdateBaseAddress();
  options.engine.downloadFolder = UpdateDownloadFolder();
  options.engine.updateTimePath = UpdateTimePath();
  options.engine.publicKey = UpdatePublisherKey();
  options.devices = InstalledDevicesOf(pages);
  options.nAppVersion = ApplicationVersion();
  options.nLanguage = language < 0 ? 0 : language;
  return options;
}

CSetWnd* OpenSetWnd() { return g_setWnd.data(); }

CSetWnd::CSetWnd(SetWndOptions options)
    : m_options(std::move(options)), m_pEngine(std::make_unique<CUpdateEngine>(m_options.engine)),
      m_nLanguage(m_options.nLanguage) {}

CSetWnd::~CSetWnd() {
  // The engine's threads post to this window; they end before it goes.
  m_pEngine->Stop();
}

CControlUI* CSetWnd::CreateControl(const std::string& type) {
  if (EqualsNoCase(type, CUpdateInfoListItemUI::kType)) return new CUpdateInfoListItemUI();
  return nullptr;
}

void CSetWnd::InitWindow() {
  FillLanguages();
  m_pList = FindControlAs<CListUI>("update_list");
  m_pEngine->SetChangedHandler([this] { PostWindowMessage(kMsgUpdateChanged); });
  m_pEngine->Start(BuildUpdateRows(m_options.devices, m_options.nAppVersion));
  Refresh();
}

void CSetWnd::FillLanguages() {
  auto* combo = FindControlAs<CComboUI>("Language_combox_info");
  if (combo == nullptr) return;
  std::vector<LanguageEntry> entries;
  ReadLanguageList(LanguageConfigPath(), entries);
  combo->RemoveAll();
  for (const LanguageEntry& entry : entries) combo->AddItem(entry.text);
  combo->SetResourceText(true);
  combo->ReloadText();
  combo->SelectItem(m_nLanguage);
}

std::string CSetWnd::Translate(const std::string& id) {
  CControlUI* translator = FindControl("text_test");
  if (translator == nullptr) return id;
  translator->SetResourceText(true);
  translator->SetText(id);
  return translator->GetText();
}

int CSetWnd::RowOf(CControlUI* control) const {
  if (m_pList == nullptr) return -1;
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    CControlUI* row = m_pList->GetItemAt(i);
    if (row != nullptr && row->GetWidget()->isAncestorOf(control->GetWidget())) return i;
  }
  return -1;
}

void CSetWnd::ShowUpdateButton(bool on) {
  if (CControlUI* button = FindControl("update_fw_and_ap")) {
    button->SetEnabled(on);
    button->SetVisible(on);
  }
}

void CSetWnd::Refresh() {
  UpdateSnapshot snapshot = m_pEngine->Snapshot();
  if (m_pList != nullptr) {
    while (m_pList->GetCount() > static_cast<int>(snapshot.records.size())) m_pList->RemoveAt(m_pList->GetCount() - 1);
    while (m_pList->GetCount() < static_cast<int>(snapshot.records.size())) {
      CControlUI* row = CDialogBuilder().Create(CUpdateInfoListItemUI::kLayout, this, this);
      if (row == nullptr) break;
      row->SetFixedHeight(CUpdateInfoListItemUI::kHeight);
      m_pList->Add(row);
    }
    for (size_t i = 0; i < snapshot.records.size(); ++i) {
      if (auto* row = dynamic_cast<CUpdateInfoListItemUI*>(m_pList->GetItemAt(static_cast<int>(i))))
        row->ShowRecord(snapshot.records[i]);
    }
  }
  if (snapshot.bCheckDone && !m_bCheckShown) {
    m_bCheckShown = true;
    ShowUpdateButton(m_pEngine->AnyTicked());
  }
  ShowState(snapshot);
  if (m_pEngine->TakeStartFailure()) ShowMessage(this, {}, "Update failed!", GetDPI(), false, 0);
}

void CSetWnd::ShowState(const UpdateSnapshot& snapshot) {
  // Each state's text and the mark beside it: a tick only where all is
  // well, so an unreachable server does not look like a success.
  struct StateLook {
    const char* text;
    const char* mark;
    uint32_t markColor;
  };
  static const StateLook kStates[] = {
      {"GetUpdateInfoText", "", 0},
      {"HaveUpdateInfoText", "↓", 0xFF2F8FED},
      {"NoUpdateInfoText", "!", 0xFFE0A030},
      {"ISUpdateINGText", "↻", 0xFF2F8FED},
      {"UpdateIsLastText", "✓", 0xFF2FBF71},
  };
  const int state =
      snapshot.nState >= 0 && snapshot.nState < static_cast<int>(std::size(kStates)) ? snapshot.nState : kUpdateChecking;
  bool checking = state == kUpdateChecking;
  const StateLook& look = kStates[state];
  if (CControlUI* ring = FindControl("update_status_ring")) ring->SetVisible(checking);
  if (CControlUI* image = FindControl("update_status_image")) {
    image->SetVisible(!checking);
    image->SetText(look.mark);
    image->SetTextColor(look.markColor);
  }
  std::string text = Translate(look.text);
  if (state == kUpdateAllCurrent) text += " " + snapshot.strLastCheckDate;
  if (CControlUI* label = FindControl("Update_Status_text")) label->SetText(text);
  if (state == kUpdateAllCurrent && m_nShownState != kUpdateAllCurrent && m_options.toMain)
    m_options.toMain(kMsgClearSetImage, 0, 0);
  m_nShownState = state;
}

void CSetWnd::Notify(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  const std::string& name = msg.pSender->GetName();
  auto tab = [this](const char* layout, int page) {
    if (auto* tabs = FindControlAs<CTabLayoutUI>(layout)) tabs->SelectItem(page);
  };
  if (msg.sType == "click") {
    if (EqualsNoCase(name, "closebtn") || EqualsNoCase(name, "laterbtn")) {
      Close(0);
    } else if (EqualsNoCase(name, "update_fw_and_ap")) {
      tab("get_update_tab_layout", 1);
    } else if (EqualsNoCase(name, "update_OK_btn")) {
      m_pEngine->Confirm();
      if (CControlUI* button = FindControl("update_fw_and_ap")) button->SetEnabled(false);
      tab("get_update_tab_layout", 0);
    } else if (EqualsNoCase(name, "update_cancel_btn")) {
      tab("get_update_tab_layout", 0);
    } else if (EqualsNoCase(name, "set_in_update_wnd_btn")) {
      if (CControlUI* tip = FindControl("update_tishi_layout")) tip->SetVisible(false);
      resize(static_cast<int>(kWidth * GetScale()), static_cast<int>(kHeight * GetScale()));
    }
  } else if (msg.sType == "selectchanged") {
    if (EqualsNoCase(name, "check_name_select")) {
      int row = RowOf(msg.pSender);
      if (row >= 0) m_pEngine->SetTicked(static_cast<size_t>(row), msg.wParam != 0);
      ShowUpdateButton(m_pEngine->AnyTicked());
    } else if (EqualsNoCase(name, "set_language_tab")) {
      tab("set_tab_layout", 0);
    } else if (EqualsNoCase(name, "set_update_tab")) {
      tab("set_tab_layout", 1);
    }
  } else if (msg.sType == "itemselect" && EqualsNoCase(name, "Language_combox_info")) {
    if (!m_options.toMain) return;
    m_nLanguage = static_cast<int>(msg.wParam);
    m_options.toMain(kMsgLanguageChanged, m_nLanguage, 0);
  }
}

bool CSetWnd::HandleMessage(uint32_t message, int64_t wParam, int64_t lParam) {
  if (message == kMsgUpdateChanged) {
    Refresh();
    return true;
  }
  if (message == kMsgLanguageChanged) {
    ShowState(m_pEngine->Snapshot());
    update();
    return true;
  }
  return false;
}

void CSetWnd::OnUpdaterMessage(int64_t wParam, int64_t lParam) { m_pEngine->OnUpdaterMessage(wParam, lParam); }

bool CSetWnd::OnCloseRequest() {
  // A row on its way (checking, downloading, installing) keeps the window
  // open and its threads running.
  if (!m_bForce && !m_pEngine->CanClose()) {
    DebugOutput("更新进行中，窗口不关闭\n");
    return false;
  }
  m_pEngine->Stop();
  return true;
}

void CSetWnd::ForceClose() {
  m_bForce = true;
  Close(0);
}

void ShowSetWnd(CWindowUI* owner, SetWndOptions options, bool beside) {
  if (g_setWnd != nullptr) return;
  CSetWnd wnd(std::move(options));
  wnd.Create(owner, "  ", CWindowUI::kStyleFrameless | CWindowUI::kStyleTool);
  double scale = wnd.GetScale();
  wnd.resize(static_cast<int>(CSetWnd::kWidth * scale), static_cast<int>(CSetWnd::kHeight * scale));
  g_setWnd = &wnd;
  if (beside && owner != nullptr) {
    QRect frame = owner->frameGeometry();
    wnd.move(frame.right() + 1 - static_cast<int>(30 * scale) - wnd.width(), frame.top() + static_cast<int>(60 * scale));
  } else {
    wnd.CenterWindow();
  }
  wnd.ShowModal();
  g_setWnd = nullptr;
}

}  // namespace tarn
