#include "app/pages/device_option_ui.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/pages/device_page_ui.h"
#include "device/vantor_usb_device.h"
#include "ui/basic_controls.h"
#include "ui/screen_paint.h"

namespace tarn {
namespace {

constexpr uint32_t kMsgLinkState = 0xD03;
constexpr int kConnectDelayMs = 500;
constexpr int kLinkRetryMs = 3000;
constexpr int kCableLightMs = 5;
// While the page cannot be seen it only looks now and then whether it can.
constexpr int kUnseenPaintMs = 250;
// A pass that found the colours as they were looks again soon; colours the
// device says stand still are looked at less often (it says when they move).
constexpr int kQuietPaintMs = 100;
constexpr int kStillPaintMs = 400;
// Colours due to step are looked at this long after the step: it has been
// drawn by then.
constexpr int kStepLookMs = 3;
// The picture previews the keyboard's effect; 30 frames a second look smooth
// and cost half of a 60 Hz screen's rate.
constexpr int kPreviewFrameMs = 33;
constexpr int kFirstStatusMs = 50;
constexpr int kStatusMs = 5000;
constexpr int kFirstReceiverWatchMs = 2000;
constexpr int kReceiverWatchMs = 3000;

// Results of the connect step on the worker.
constexpr int kLinkDown = 0;
constexpr int kConnected = 1;
constexpr int kConnectedThroughReceiver = 2;
// A tick whose last exchange is still queued is not queued twice.
constexpr const char* kConnectKey = "connect";
constexpr const char* kPollKey = "power";
constexpr const char* kReceiverWatchKey = "receiver link";

DeviceOptionImages Images(const char* stem, const char* tooltip) {
  std::string base = std::string("common/device_ico/") + stem;
  return {base + "_normal.png", base + "_selected.png", base + "_synchro_normal.png", base + "_synchro_selected.png",
          tooltip};
}

}  // namespace

DeviceOptionImages DeviceOptionImagesFor(int deviceType, int role) {
  switch (deviceType) {
    case 1: return Images("kb_device", "kb_device_name_text");
    case 2: return Images("ms_device", "ms_device_name_text");
    case 3:
      if (role == 1) return Images("soft_mp_device", "soft_mp_device_name_text");
      return Images("hard_mp_device", "hard_mp_device_name_text");
    case 4:
    case 7: return Images("hd_device", "hd_device_name_text");
    case 5: return Images("hub_device", "hub_device_name_text");
    default: return Images("unknow_device", "unknow_device_name_text");
  }
}

CDeviceOptionUI::CDeviceOptionUI() : m_images(DeviceOptionImagesFor(0, 0)) {}

CDeviceOptionUI::~CDeviceOptionUI() { StopAllEntryTimers(); }

COptionUI* CDeviceOptionUI::SelectOption() {
  if (!m_pSelect) m_pSelect = dynamic_cast<COptionUI*>(FindSubControl("device_select"));
  return m_pSelect;
}
COptionUI* CDeviceOptionUI::SynchroOption() {
  if (!m_pSynchro) m_pSynchro = dynamic_cast<COptionUI*>(FindSubControl("synchro_device_select"));
  return m_pSynchro;
}
CLabelUI* CDeviceOptionUI::NameLabel() {
  if (!m_pName) m_pName = dynamic_cast<CLabelUI*>(FindSubControl("device_select_name"));
  return m_pName;
}

void CDeviceOptionUI::SetDeviceType(int type, int role) {
  // A pad of another role than the two known ones keeps what it had.
  if (type == 3 && role != 0 && role != 1) return;
  m_nDeviceType = type;
  m_nRole = role;
  m_images = DeviceOptionImagesFor(type, role);
  ApplyImages(SynchroOption() && SynchroOption()->IsSelected());
  if (COptionUI* option = SelectOption()) option->SetToolTip(m_images.tooltip);
}

void CDeviceOptionUI::ApplyImages(bool synchro) {
  COptionUI* option = SelectOption();
  if (!option) return;
  const std::string& normal = synchro ? m_images.synchroNormal : m_images.normal;
  const std::string& selected = synchro ? m_images.synchroSelected : m_images.selected;
  option->SetAttribute("normalimage", normal);
  option->SetAttribute("selectedimage", selected);
  option->SetAttribute("disabledimage", normal);
}

bool CDeviceOptionUI::IsSelected() {
  COptionUI* option = SelectOption();
  return option && option->IsSelected();
}

void CDeviceOptionUI::Select(bool on) {
  if (COptionUI* option = SelectOption()) option->Selected(on);
}

bool CDeviceOptionUI::IsSynchroSelected() {
  COptionUI* option = SynchroOption();
  return option && option->IsSelected();
}

void CDeviceOptionUI::SetSynchroSelected(bool on) {
  if (COptionUI* option = SynchroOption()) option->Selected(on);
  ApplyImages(on);
}

void CDeviceOptionUI::ShowSynchro(bool on) {
  if (COptionUI* option = SynchroOption()) option->SetVisible(on);
  ApplyImages(IsSynchroSelected());
}

void CDeviceOptionUI::BindPage(const std::string& tabName, int index) {
  m_strBoundTab = tabName;
  m_nBoundPage = index;
}

void CDeviceOptionUI::SetPowerTarget(const std::string& name, int index) {
  m_strPowerTarget = name;
  if (index >= 0) m_nPowerPage = index;
}

void CDeviceOptionUI::SetGroup(const std::string& name) {
  if (COptionUI* option = SelectOption()) option->SetGroup(name);
}

void CDeviceOptionUI::SetDisplayName(const std::string& text) {
  if (CLabelUI* label = NameLabel()) label->SetText(text);
}

void CDeviceOptionUI::SetVirtual(bool isVirtual) {
  if (CControlUI* mark = FindSubControl("device_select_virtual")) mark->SetVisible(isVirtual);
}

void CDeviceOptionUI::SetDevice(CVantorUSBDevice* device, CDevicePageUI* page) {
  m_pDevice = device;
  m_pPage = page;
  if (page) page->SetOption(this);
}

void CDeviceOptionUI::SetVisible(bool visible) {
  m_bShown = visible;
  CHorizontalLayoutUI::SetVisible(visible);
}

void CDeviceOptionUI::StartConnect() { StartEntryTimer(kTimerConnected, kConnectDelayMs); }

void CDeviceOptionUI::StartReceiverWatch(int ms) {
  if (m_pDevice && m_pDevice->m_cmdChannel.IsOpen()) StartEntryTimer(kTimerReceiverLink, ms);
}

void CDeviceOptionUI::StartEntryTimer(int id, int ms) {
  QTimer*& timer = m_entryTimers[id];
  if (!timer) {
    timer = new QTimer(this);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, this, [this, id]() { OnEntryTimer(id); });
  }
  const bool cable = !m_pDevice || !m_pDevice->m_cmdChannel.IsReceiverMode();
  timer->setTimerType(id == kTimerRefreshLights && cable ? Qt::PreciseTimer : Qt::CoarseTimer);
  timer->start(ms);
}

void CDeviceOptionUI::StopEntryTimer(int id) {
  auto it = m_entryTimers.find(id);
  if (it != m_entryTimers.end()) it->second->stop();
}

void CDeviceOptionUI::StopAllEntryTimers() {
  for (auto& [id, timer] : m_entryTimers) timer->stop();
}

bool CDeviceOptionUI::IsEntryTimerActive(int id) const {
  auto it = m_entryTimers.find(id);
  return it != m_entryTimers.end() && it->second->isActive();
}

void CDeviceOptionUI::ReportLinkState(bool alive) {
  if (m_pPage && m_pDevice)
    m_pPage->PostToMainWindow(kMsgLinkState, static_cast<uintptr_t>(m_pDevice->m_nKind), alive ? 1 : 0);
}

// The exchanges of each tick run on the device's worker; what they show
// (messages, the next timers) follows on the UI thread when they are done.
void CDeviceOptionUI::OnEntryTimer(int id) {
  StopEntryTimer(id);
  CVantorUSBDevice* device = m_pDevice;
  if (!device) return;
  CDeviceChannel& channel = device->m_cmdChannel;
  QPointer<CDeviceOptionUI> self(this);
  switch (id) {
    case kTimerConnected: {
      // What the worker leaves of the connect for the UI thread.
      auto uiHalf = std::make_shared<std::function<void()>>();
      device->Post(
          [device, uiHalf] {
            CDeviceChannel& link = device->m_cmdChannel;
            const bool receiver = link.IsReceiverMode() && link.IsOpen();
            if (receiver && !device->IsLinkAlive()) return kLinkDown;
            *uiHalf = device->ConnectOnWorker();
            return receiver ? kConnectedThroughReceiver : kConnected;
          },
          [self, device, uiHalf](int result) {
            if (*uiHalf) (*uiHalf)();
            if (result != kLinkDown) device->StartLightFrames();
            if (self) self->OnConnectDone(result);
          },
          kConnectKey);
      break;
    }
    case kTimerRefreshLights: {
      // The frames go out on the device's worker; here the page shows the
      // LED colours that changed, once per screen frame, and nothing while
      // it cannot be seen (repainting the whole page here cost a core).
      // Colours that stand still (a hardware mode, a static effect) are
      // looked at less often.
      // A device that knows when its colours next step is looked at just
      // after that, within the same bounds.
      // The preview moves while the user works in the window (or a dialog
      // over it); behind another program it stands until they come back.
      const bool seen = m_pPage != nullptr && IsOnScreen(m_pPage) && IsInActiveWindow(m_pPage);
      const bool changed = seen && device->PaintLights();
      int next = kUnseenPaintMs;
      if (seen) {
        const int framePace = std::max(kPreviewFrameMs, ScreenFrameIntervalMs(m_pPage));
        const int step = device->LightsStill() ? -1 : device->MsToLightsStep();
        if (step >= 0)
          next = std::max(changed ? framePace : kStepLookMs, std::min(step + kStepLookMs, kQuietPaintMs));
        else if (changed)
          next = framePace;
        else
          next = device->LightsStill() ? kStillPaintMs : kQuietPaintMs;
      }
      if (channel.IsOpen()) StartEntryTimer(kTimerRefreshLights, next);
      break;
    }
    case kTimerSyncRequest: {
      auto uiHalf = std::make_shared<std::function<void()>>();
      device->Post(
          [device, uiHalf] {
            *uiHalf = device->SyncRequestOnWorker();
            return 1;
          },
          [uiHalf](int) {
            if (*uiHalf) (*uiHalf)();
          });
      break;
    }
    case kTimerPollStatus:
      device->Post(
          [device] {
            device->PollDeviceStatus();
            return 1;
          },
          [self, device](int) {
            if (self && device->m_bSyncEnabled) self->StartEntryTimer(kTimerPollStatus, kStatusMs);
          },
          kPollKey);
      break;
    case kTimerReceiverLink: {
      if (!channel.IsReceiverMode() || !channel.IsOpen()) break;
      const bool shown = m_bShown;
      device->Post(
          [device, shown] {
            const bool alive = device->IsLinkAlive();
            if (alive && !shown && device->m_bSyncEnabled) device->PollDeviceStatus();
            return alive ? 1 : 0;
          },
          [self, device](int alive) {
            if (!self) return;
            if (alive && !self->m_bShown)
              self->ReportLinkState(true);
            else if (!alive && self->m_bShown)
              self->ReportLinkState(false);
            CDeviceChannel& link = device->m_cmdChannel;
            if (link.IsReceiverMode() && link.IsOpen()) self->StartEntryTimer(kTimerReceiverLink, kReceiverWatchMs);
          },
          kReceiverWatchKey);
      break;
    }
    default: break;
  }
}

void CDeviceOptionUI::OnConnectDone(int result) {
  CVantorUSBDevice* device = m_pDevice;
  if (!device) return;
  CDeviceChannel& channel = device->m_cmdChannel;
  if (result == kLinkDown) {
    if (m_bShown) ReportLinkState(false);
    StartEntryTimer(kTimerConnected, kLinkRetryMs);
    return;
  }
  if (result == kConnectedThroughReceiver) ReportLinkState(true);
  if (m_pPage) m_pPage->OnDeviceConnectedUi();
  StartEntryTimer(kTimerRefreshLights, kCableLightMs);
  if (device->m_bSyncEnabled && channel.IsOpen()) StartEntryTimer(kTimerPollStatus, kFirstStatusMs);
  if (channel.IsReceiverMode() && channel.IsOpen()) StartEntryTimer(kTimerReceiverLink, kFirstReceiverWatchMs);
}

}  // namespace tarn
