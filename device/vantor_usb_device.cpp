/*
 * Gives the base device its shared behaviour: it sizes the key and LED tables, keeps each LED
 * colour as an atomic entry that the page paints and the frames send, and leaves most numbered
 * operations empty for the device classes. Posted work and the light-frame tick run on one worker
 * per device, and each completion returns to the UI thread through the page host. Links open,
 * switch and close under the channel's locks, and the notification and light threads loop until
 * their stop events fire. The worker has to be stopped before the object goes, since the tick and
 * posted work call back into it.
 */
#include "device/vantor_usb_device.h"

#include <algorithm>

#include "platform/debug_output.h"
#include "profile/device_kinds.h"

namespace tarn {
namespace {

// Stop waits handed to CWorkerThread for the light thread and for each notification thread.
constexpr int kLightThreadWaitMs = 1000;
constexpr int kNotifyThreadWaitMs = 500;
// Switch names that SetFunctionPage looks up on the page and skips when the page does not have
// them.
constexpr const char* kFunctionSwitch = "device_function_switch";
constexpr const char* kKeyFunctionSwitch = "device_key_function_switch";

}  // namespace

CVantorUSBDevice::CVantorUSBDevice() {
  // The thread starts with the first post or the first open link, when the
  // object is whole.
  m_worker.SetTick([this] { return LightFrameTick(); });
}

// The worker stops first, so no posted work or frame tick runs while the threads and links below
// are torn down. Each notification link is closed before its thread stops, which ends the blocking
// read.
CVantorUSBDevice::~CVantorUSBDevice() {
  // A derived class stops the threads in its own destructor already, since
  // they call its operations; this is for the base alone.
  StopWorker();
  StopLightThread();
  CloseNotificationLink(false);
  CloseNotificationLink(true);
  CloseCommandLinks();
}

void CVantorUSBDevice::SetKeyCount(int count) {
  // A negative count becomes 0. Every key flag is reset to false until InitDevice reads the page's
  // buttons.
  m_nKeyCount = count < 0 ? 0 : count;
  m_keyButtons.assign(static_cast<size_t>(m_nKeyCount), false);
}

void CVantorUSBDevice::SetLedCount(int count) {
  m_nLedCount = count < 0 ? 0 : count;
  m_lightButtons.assign(static_cast<size_t>(m_nLedCount), false);
  // The colour array is replaced, so every entry starts at 0 (black, brightness 0). The entries
  // are atomic so that the light thread and the UI thread can each read or write one without a
  // lock.
  m_ledColors = std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(m_nLedCount));
  for (int i = 0; i < m_nLedCount; ++i) m_ledColors[static_cast<size_t>(i)] = 0;
}

// 1
void CVantorUSBDevice::InitDevice() {
  // The flags are rebuilt from the page each time, and any index outside the key or LED count is
  // ignored. Every light button then starts painted white at brightness 255.
  if (!m_pPage) return;
  m_keyButtons.assign(static_cast<size_t>(m_nKeyCount), false);
  m_lightButtons.assign(static_cast<size_t>(m_nLedCount), false);
  for (int index : m_pPage->KeyButtonIndices())
    if (index >= 0 && index < m_nKeyCount) m_keyButtons[static_cast<size_t>(index)] = true;
  for (int index : m_pPage->LightButtonIndices())
    if (index >= 0 && index < m_nLedCount) m_lightButtons[static_cast<size_t>(index)] = true;
  for (int i = 0; i < m_nLedCount; ++i)
    if (m_lightButtons[static_cast<size_t>(i)]) m_pPage->PaintLightButton(i, 0xFFFFFF, 255);
}

int CVantorUSBDevice::ApplyProfile() { return 0; }  // 2

// 3-8: the effect steps need the light tables; the device classes and the
// lighting engine supply them.
void CVantorUSBDevice::StepBreathing() {}
void CVantorUSBDevice::StepBreathingPalette() {}
void CVantorUSBDevice::StepStatic() {}
void CVantorUSBDevice::StepSpectrum() {}
void CVantorUSBDevice::StepBlink() {}
void CVantorUSBDevice::StepBlinkPalette() {}

// 9
void CVantorUSBDevice::StepLightsOff() {
  // Entry 0 is MakeLedEntry(0, 0, 0, 0): black with no brightness.
  for (int i = 0; i < m_nLedCount; ++i) m_ledColors[static_cast<size_t>(i)] = 0;
}

// 10
void CVantorUSBDevice::RefreshLights() {
  // The page is painted first and the frame written after it. In the base, WriteLightFrame does
  // nothing and reports Idle.
  PaintLights();
  WriteLightFrame();
}

bool CVantorUSBDevice::PaintLights() {
  // Gives false, with nothing painted, when the host does not drive the lights, when there is no
  // page or when the light picture is hidden. Otherwise it gives true, even when no button was
  // shown.
  if (!m_bControlLight || !m_pPage || !m_pPage->IsLightPictureShown()) return false;
  for (int i = 0; i < m_nLedCount; ++i) {
    if (!m_lightButtons[static_cast<size_t>(i)] || !m_pPage->IsLightButtonShown(i)) continue;
    uint32_t entry = m_ledColors[static_cast<size_t>(i)];
    // Example: entry 0x80FF0000 holds red 0, green 0, blue 0xFF and brightness 0x80. It is painted
    // as RGB 0x0000FF at brightness 128.
    m_pPage->PaintLightButton(i, LedEntryRgb(entry), LedEntryBrightness(entry));
  }
  return true;
}

// 11
void CVantorUSBDevice::SetLedColor(int index, uint32_t color) {
  // An index outside the LED count is ignored.
  if (index >= 0 && index < m_nLedCount) m_ledColors[static_cast<size_t>(index)] = color;
}

// 12
uint32_t CVantorUSBDevice::GetLedColor(int index) const {
  // An index outside the LED count reads as 0 (black).
  if (index < 0 || index >= m_nLedCount) return 0;
  return m_ledColors[static_cast<size_t>(index)];
}

void CVantorUSBDevice::OnDeviceConnected() {}                // 13
void CVantorUSBDevice::OnDeviceSyncRequest() {}              // 14
void CVantorUSBDevice::OnTimer1003() {}                      // 15: no timer starts it
void CVantorUSBDevice::OnTimer1004() {}                      // 16: no timer starts it
void CVantorUSBDevice::PollDeviceStatus() {}                 // 17

bool CVantorUSBDevice::StatusPollDue() {
  // A shown window makes every poll due and resets the paused count, so the first poll after
  // hiding is due at once.
  if (!m_bPollPaused) {
    m_nPausedPolls = 0;
    return true;
  }
  // Counts 0, 12, 24… are due. At one poll every 5 s, a hidden window sends one poll a minute.
  return m_nPausedPolls.fetch_add(1) % kPausedPollDivider == 0;
}
bool CVantorUSBDevice::IsLinkAlive() { return true; }        // 18
int CVantorUSBDevice::ReloadProfile() { return 0; }          // 19
void CVantorUSBDevice::RefreshPanels() {}                    // 20
void CVantorUSBDevice::CheckMacroKeys() {}                   // 21
void CVantorUSBDevice::ResetToDefaultProfile() {}            // 22
std::vector<std::string> CVantorUSBDevice::GetMacroList() { return {}; }  // 23
int CVantorUSBDevice::WriteKeyTable(const std::vector<KeyTriple>&) { return 0; }  // 24
int CVantorUSBDevice::WriteProfileKeyTable(int) { return 0; }                     // 25
int CVantorUSBDevice::DownloadMacros(const std::vector<std::string>&) { return 0; }  // 26
int CVantorUSBDevice::WriteSettingsRecord(const uint8_t*, int, int, int, int) { return 0; }  // 27
void CVantorUSBDevice::LoadDeviceFiles() {}                  // 28
void CVantorUSBDevice::SetLedMap(const std::vector<uint8_t>& map) { m_ledMap = map; }  // 29
// 30-33: reactive effect steps belong to the device classes' lighting.
void CVantorUSBDevice::FadeLed(int, int) {}
void CVantorUSBDevice::ApplyReactiveMask() {}
void CVantorUSBDevice::RotateRing(int) {}
void CVantorUSBDevice::ClearReactiveState() {}

// 34
void CVantorUSBDevice::SetFunctionPage(int page) {
  // The page number is stored even when there is no page host to show it.
  m_nFunctionPage = page;
  if (!m_pPage) return;
  const bool hasFunction = m_pPage->HasSwitch(kFunctionSwitch);
  const bool hasKeyFunction = m_pPage->HasSwitch(kKeyFunctionSwitch);
  auto function = [&](int p) {
    if (hasFunction) m_pPage->SelectSwitchPage(kFunctionSwitch, p);
  };
  // Any key-function page first puts the function switch back on its page 0.
  auto keyFunction = [&](int p) {
    function(0);
    if (hasKeyFunction) m_pPage->SelectSwitchPage(kKeyFunctionSwitch, p);
  };
  // Example: page 4 on a keyboard or mouse selects function page 3. On any other category it
  // selects function page 0 and key-function page 2. Page 1 and any unlisted page select 0 on both
  // switches.
  switch (page) {
    case 2:
    case 6: keyFunction(1); break;
    case 3:
    case 8: function(1); break;
    case 4:
      if (m_nCategory == kCategoryKeyboard || m_nCategory == kCategoryMouse)
        function(3);
      else
        keyFunction(2);
      break;
    case 7: keyFunction(2); break;
    case 5: function(2); break;
    default: keyFunction(0); break;
  }
}

int CVantorUSBDevice::GetFunctionPage() const { return m_nFunctionPage; }  // 35
void CVantorUSBDevice::SetProfilePaths() {}                                 // 36
std::string CVantorUSBDevice::GetProfilePath() { return {}; }               // 37
void CVantorUSBDevice::SaveProfile() {}                                     // 38
void CVantorUSBDevice::SetDeviceIndex(int index) { m_nDeviceIndex = index; }  // 39
int CVantorUSBDevice::GetDeviceIndex() const { return m_nDeviceIndex; }       // 40

// 41: four 32-bit words, the last one 16 bits.
void CVantorUSBDevice::SetLightState(uint32_t a, uint32_t b, uint32_t c, uint16_t d) {
  // Each word is stored low byte first: a = 0x04030201 fills bytes 0–3 with 01 02 03 04. d fills
  // bytes 12 and 13.
  uint32_t words[3] = {a, b, c};
  for (int w = 0; w < 3; ++w)
    for (int k = 0; k < 4; ++k) m_lightState[static_cast<size_t>(w * 4 + k)] = static_cast<uint8_t>(words[w] >> (8 * k));
  m_lightState[12] = static_cast<uint8_t>(d);
  m_lightState[13] = static_cast<uint8_t>(d >> 8);
}

// 42
void CVantorUSBDevice::SetAudioLightState(int mode, uint32_t back, uint32_t fore) {
  m_audioLight = AudioLightSetting{mode, back, fore};
  if (m_pPage) m_pPage->ShowAudioLightSetting(m_audioLight);
}

// 43
AudioLightSetting CVantorUSBDevice::GetAudioLightState() {
  // With a page, the page's controls replace the stored setting before it is returned.
  if (m_pPage) m_audioLight = m_pPage->ReadAudioLightSetting();
  return m_audioLight;
}

void CVantorUSBDevice::SelectKey(int index) { m_nSelectedKey = index; }  // 44
void CVantorUSBDevice::OnAudioSpectrum(const int*, int) {}               // 45
void CVantorUSBDevice::OnAudioLevels(const int*, int) {}                 // 46

CVantorUSBDevice::LightFrameResult CVantorUSBDevice::WriteLightFrame() { return LightFrameResult::Idle; }

std::vector<uint8_t> CVantorUSBDevice::SnapshotSettingsRecord() { return {}; }

void CVantorUSBDevice::OnNotification(uint16_t) {}

// ---- worker ----

std::function<void()> CVantorUSBDevice::ConnectOnWorker() {
  OnDeviceConnected();
  return {};
}

std::function<void()> CVantorUSBDevice::SyncRequestOnWorker() {
  OnDeviceSyncRequest();
  return {};
}

std::function<int()> CVantorUSBDevice::PrepareProfileDownload() {
  return [] { return 0; };
}

void CVantorUSBDevice::SetPageHost(IDevicePageHost* host) {
  m_pPage = host;
  if (host)
    m_worker.SetUiRunner([host](std::function<void()> work) { host->RunOnUiThread(std::move(work)); });
  else
    m_worker.SetUiRunner(nullptr);
}

void CVantorUSBDevice::Post(std::function<int()> work, std::function<void(int)> done, std::string coalesceKey) {
  m_worker.Post(std::move(work), std::move(done), std::move(coalesceKey));
}

void CVantorUSBDevice::PostSettingsWrite(int screenWidth, int screenHeight, std::function<void(int)> done) {
  // The record is taken now, on the caller's thread. The settings key makes a later click replace
  // a queued write, so only the newest record goes out. An empty record is passed as a null block,
  // with first byte 0 and flag 1.
  std::vector<uint8_t> record = SnapshotSettingsRecord();
  Post(
      [this, record = std::move(record), screenWidth, screenHeight] {
        return WriteSettingsRecord(record.empty() ? nullptr : record.data(), 0, 1, screenWidth, screenHeight);
      },
      std::move(done), kSettingsWriteKey);
}

void CVantorUSBDevice::StopWorker() {
  // Closing the links first ends an exchange that is running, so the stop does not wait out its
  // reply.
  CloseCommandLinks();
  m_worker.Stop(CDeviceWorker::kStopWaitMs);
}

void CVantorUSBDevice::StartLightFrames() {
  // The flag is set before the wake, because WakeLightFrames only wakes the worker while frames
  // are on.
  m_bFramesOn = true;
  WakeLightFrames();
}

int CVantorUSBDevice::LightFrameTick() {
  // A lost link ends the frames; the next connect starts them again.
  if (!m_bFramesOn || !m_cmdChannel.IsOpen()) {
    m_bFramesOn = false;
    return -1;
  }
  // Example: on the cable, Sent or Dropped gives 5 ms; through the receiver it gives 500 ms.
  // Failed always gives 200 ms, and -1 lets the worker sleep until it is woken.
  const int cadence = m_cmdChannel.IsReceiverMode() ? kReceiverFrameMs : kCableFrameMs;
  switch (WriteLightFrame()) {
    case LightFrameResult::Failed: return kFailedFramePauseMs;
    case LightFrameResult::Idle: return -1;  // until the light state changes
    default: return cadence;
  }
}
void CVantorUSBDevice::LightThreadStep() {}

void CVantorUSBDevice::SetControlLight(bool on) {
  m_bControlLight = on;
  // Told again on every switch-on: a device that was replugged or woke from
  // suspend has forgotten it. On the worker, so the window does not wait.
  if (on && m_cmdChannel.IsOpen()) Post([this] { return OnHostControlsLight(); });
  if (on) WakeLightFrames();
}

void CVantorUSBDevice::LightModeMayHaveChanged() {
  if (!m_lightModeObserver) return;
  // With a page, the observer runs on the UI thread; without one, it runs on the calling thread.
  if (m_pPage)
    m_pPage->RunOnUiThread(m_lightModeObserver);
  else
    m_lightModeObserver();
}

// ---- links ----

bool CVantorUSBDevice::OpenCommandLink(bool receiver, const std::string& path) {
  // The open, the link mode (2 receiver, 1 cable) and the open flag are set together under the io
  // lock.
  std::lock_guard<std::recursive_mutex> io(m_cmdChannel.m_csIo);
  if (!m_cmdChannel.OpenLink(receiver, path)) return false;
  m_cmdChannel.SetLinkMode(receiver ? 2 : 1);
  m_cmdChannel.m_bOpen = 1;
  WakeLightFrames();  // frames idle on the receiver go on once back on the cable
  return true;
}

void CVantorUSBDevice::CloseCommandLinks() { m_cmdChannel.CloseLinks(); }

CVantorUSBDevice::LinkSwitch CVantorUSBDevice::SwitchLink(const std::string& path) {
  CDeviceChannel& channel = m_cmdChannel;
  // The link not in use is the target. Coming from the receiver, the cable link is opened at path,
  // and the reverse the other way. An empty path always fails.
  const bool wasReceiver = channel.IsReceiverMode();
  bool opened = false;
  {
    // A command in flight finishes first; nothing reads the closed link after.
    std::lock_guard<std::recursive_mutex> command(channel.m_csCommand);
    std::lock_guard<std::recursive_mutex> io(channel.m_csIo);
    channel.m_bOpen = 0;
    CHidDevice& link = wasReceiver ? channel.m_hidWired : channel.m_hidReceiver;
    link.CloseHidDevice();
    opened = !path.empty() && link.OpenHidDevice(path, true, true, true, false);
    if (opened) {
      channel.m_bOpen = 1;
      channel.SetLinkMode(wasReceiver ? 1 : 2);
      // The cable is gone: its link holds nothing but a dead node.
      if (!wasReceiver) channel.m_hidWired.CloseHidDevice();
    } else if (wasReceiver && channel.m_hidReceiver.IsOpen()) {
      channel.m_bOpen = 1;
      return LinkSwitch::StaysOnReceiver;
    }
  }
  if (!opened) {
    channel.CloseLinks();
    return LinkSwitch::Lost;
  }
  // This runs after the locks are released, so the greeting's own commands can take the channel. A
  // move to the cable also polls status when sync is on.
  WakeLightFrames();
  if (wasReceiver) {
    OnLinkSwitched(false);
    if (m_bSyncEnabled) PollDeviceStatus();
    return LinkSwitch::ToCable;
  }
  return OnLinkSwitched(true) ? LinkSwitch::ToReceiver : LinkSwitch::ToSilentReceiver;
}

bool CVantorUSBDevice::IsNotificationLinkOpen(bool receiver) const {
  // On the notification channel, m_bReceiverMode serves as the receiver link's open flag and
  // m_bOpen as the cable's.
  return (receiver ? m_notifyChannel.m_bReceiverMode : m_notifyChannel.m_bOpen) != 0;
}

bool CVantorUSBDevice::OpenNotificationLink(bool receiver, const std::string& path) {
  // Closing first stops any running thread and closes the link before it is reopened. A failed
  // open leaves the flag at 0 and starts no thread.
  CloseNotificationLink(receiver);
  CHidDevice& link = receiver ? m_notifyChannel.m_hidReceiver : m_notifyChannel.m_hidWired;
  {
    // The receiver link is guarded by m_csNotify and the cable link by m_csIo;
    // CloseNotificationLink takes the same pair.
    std::lock_guard<std::recursive_mutex> guard(receiver ? m_notifyChannel.m_csNotify : m_notifyChannel.m_csIo);
    if (!link.OpenHidDevice(path, true, true, true, false)) return false;
    (receiver ? m_notifyChannel.m_bReceiverMode : m_notifyChannel.m_bOpen) = 1;
  }
  CWorkerThread& thread = receiver ? m_notifyThreadReceiver : m_notifyThreadCable;
  thread.Start([this, receiver](const CStopEvent& stop) { NotificationLoop(receiver, stop); },
               kNotifyThreadWaitMs);
  return true;
}

void CVantorUSBDevice::CloseNotificationLink(bool receiver) {
  CHidDevice& link = receiver ? m_notifyChannel.m_hidReceiver : m_notifyChannel.m_hidWired;
  {
    std::lock_guard<std::recursive_mutex> guard(receiver ? m_notifyChannel.m_csNotify : m_notifyChannel.m_csIo);
    (receiver ? m_notifyChannel.m_bReceiverMode : m_notifyChannel.m_bOpen) = 0;
    link.CloseHidDevice();  // wakes the thread's read
  }
  (receiver ? m_notifyThreadReceiver : m_notifyThreadCable).Stop(kNotifyThreadWaitMs);
}

void CVantorUSBDevice::NotificationLoop(bool receiver, const CStopEvent& stop) {
  CHidDevice& link = receiver ? m_notifyChannel.m_hidReceiver : m_notifyChannel.m_hidWired;
  std::vector<uint8_t> report;
  // Each pass waits 1 ms for the stop event, then blocks in the read until a report comes or the
  // link is closed.
  while (!stop.Wait(1)) {
    if (!IsNotificationLinkOpen(receiver)) continue;
    // The buffer is sized to the link's input report length, and to at least 1 byte.
    report.assign(std::max<size_t>(link.Caps().InputReportByteLength, 1), 0);
    uint32_t got = 0;
    if (!link.ReadReport(report.data(), static_cast<uint32_t>(report.size()), got, INFINITE)) continue;
    if (!link.UnpackInputReport(report.data(), got)) continue;
    const uint16_t code = link.FirstInputUsage();
    DebugOutput("接收到自动添加设备的同步信息要求  TEST");
    // Codes 0x401 and 0x402 store the code and start the sync-request timer on the page at 50 ms.
    // Codes above 0x402 go to OnNotification, and lower codes are dropped.
    if (code == kNotifySyncRequest || code == kNotifySyncRequest2) {
      DebugOutput("接收到自动添加设备的同步信息要求");
      m_nLastSyncCode = code;
      if (m_pPage) m_pPage->StartEntryTimer(kTimerSyncRequest, 50);
    } else if (code > kNotifySyncRequest2) {
      OnNotification(code);
    }
  }
  DebugOutput(m_nCategory == kCategoryMousePad || m_nCategory == kCategoryHeadset ? "MS设备同步线程设定退出" : "MS 设备同步线程设定退出");
}

// ---- light thread ----

void CVantorUSBDevice::StartLightThread() {
  m_lightThread.Start([this](const CStopEvent& stop) { LightLoop(stop); }, kLightThreadWaitMs);
}

void CVantorUSBDevice::StopLightThread() { m_lightThread.Stop(kLightThreadWaitMs); }

void CVantorUSBDevice::LightLoop(const CStopEvent& stop) {
  // A closed channel is checked again every 100 ms. While synchronised lighting drives the LEDs,
  // no step runs.
  while (!stop.Wait(1)) {
    if (!m_cmdChannel.IsOpen()) {
      // The pause ends early when the thread is told to stop.
      if (stop.Wait(100)) break;
      continue;
    }
    if (m_cmdChannel.m_bSyncLight) continue;
    LightThreadStep();
  }
  DebugOutput(m_nCategory == kCategoryKeyboard ? "KB灯光线程设定退出" : "MS灯光线程设定退出");
}

}  // namespace tarn
