/*
 * Coordinates lighting across the main window's devices. It finds devices through the window's
 * page set, writes light states through Store, and talks to the audio capture peer over the
 * window's message bus, which may be absent. Start loads the audio style document, sends its
 * colour and starts the sync-light thread; Stop ends the thread and is called again from the
 * destructor. Synchronised lighting hands the thread its parameters and device order, then stores
 * a mode per category. Game events change the current device's state, and a window timer later
 * restores it.
 */
#include "app/lighting_services.h"

#include <unistd.h>

#include "app/app_messages.h"
#include "app/main_wnd.h"
#include "app/pages/device_pages.h"
#include "app/work_tool_block.h"
#include "device/light_state_device.h"
#include "device/vantor_usb_device.h"
#include "lighting/game_light.h"
#include "lighting/light_store.h"
#include "lighting/sync_light.h"
#include "platform/bus_message.h"
#include "platform/debug_output.h"
#include "profile/data_folders.h"
#include "ui/control.h"

namespace tarn {

namespace {
// Device categories in the order synchronised lighting visits them, and in
// the order the sync-light thread writes their LEDs.
constexpr int kSyncVisitOrder[] = {kCategoryKeyboard, kCategoryMouse, kCategoryMousePad, kCategoryHeadset};
constexpr int kLedWriteOrder[] = {kCategoryMouse, kCategoryMousePad, kCategoryHeadset, kCategoryKeyboard};
constexpr const char* kControlOnText = "控制灯光";
constexpr const char* kControlOffText = "不控制灯光";
// Indexed by colour component 0 to 2; OnColourSlider checks that range before either array is
// used.
constexpr const char* kColourSliderLabels[] = {"R_light_label", "G_light_label", "B_light_label"};
constexpr const char* kColourSliderFormats[] = {"R %d", "G %d", "B %d"};
}  // namespace

CLightingServices::CLightingServices(CMainWnd& wnd)
    : m_wnd(wnd), m_audio(GetAppDataFolder() + kAudioFile, GetDefaultDataFolder() + kAudioFile) {}

CLightingServices::~CLightingServices() { Stop(); }

void CLightingServices::Start() {
  m_audio.Load();
  SendStyleColour(m_audio.Get());
  ShowControlLabel();
  // The Running check keeps a repeated Start from starting the thread a second time.
  if (!m_sync.Running()) m_sync.Start();
}

void CLightingServices::Stop() { m_sync.Stop(); }

std::vector<CVantorUSBDevice*> CLightingServices::DevicesOf(int category) const {
  std::vector<CVantorUSBDevice*> found;
  // Without device pages (a layout that has none) no device is ever found.
  if (m_wnd.Pages() == nullptr) return found;
  for (CVantorUSBDevice* device : m_wnd.Pages()->Devices())
    if (device->m_nCategory == category) found.push_back(device);
  return found;
}

CVantorUSBDevice* CLightingServices::FirstKeyboard() const {
  std::vector<CVantorUSBDevice*> keyboards = DevicesOf(kCategoryKeyboard);
  return keyboards.empty() ? nullptr : keyboards.front();
}

void CLightingServices::Store(CVantorUSBDevice& device, const LightState& state) {
  // The panel shows the new state before the write starts, so it shows that state even when the
  // write later fails; a failure is only logged.
  if (m_panelShow) m_panelShow(device, state);
  lighting::StoreLightState(device, state, m_wnd.ScreenWidth(), m_wnd.ScreenHeight(), [](int result) {
    if (result != kResultOk) DebugOutputF("light settings not written: %d", result);
  });
}

// ---------------------------------------------------------------- control

void CLightingServices::ToggleControlLight() {
  // The broadcast carries wParam 1 and lParam 1 or 0 for on or off. SetControlLight, which is used
  // for a peer's message, does not broadcast, so a state received from a peer is not sent out
  // again.
  SetControlLight(!m_bControlLight);
  CMessageBusServer* bus = m_wnd.GetMessageBus();
  if (bus != nullptr) bus->Broadcast(BusMessage{kToolMessage16Name, 1, m_bControlLight ? 1 : 0, {}});
}

void CLightingServices::SetControlLight(bool on) {
  m_bControlLight = on;
  ShowControlLabel();
  ApplyControlLight();
}

void CLightingServices::ApplyControlLight() {
  if (m_wnd.Pages() != nullptr) m_wnd.Pages()->SetControlLight(m_bControlLight);
}

void CLightingServices::ShowControlLabel() {
  if (CControlUI* label = m_wnd.FindControl("control_light_status"))
    label->SetText(m_bControlLight ? kControlOnText : kControlOffText);
}

// ---------------------------------------------------------------- sync

void CLightingServices::StartSyncLight() {
  CVantorUSBDevice* current = m_wnd.CurrentDevice();
  auto* lights = dynamic_cast<ILightStateDevice*>(current);
  if (lights == nullptr) return;
  LightState state = lights->GetLightState();
  // SyncKindOf decides from the current device's selected mode and category whether a common
  // effect exists; when none does, nothing changes.
  const std::optional<lighting::SyncKind> kind = lighting::SyncKindOf(state.selectItem, current->m_nCategory);
  if (!kind) return;
  m_sync.SetParams(lighting::MakeSyncLightParams(*kind, state));
  // Every device is gathered per category in kLedWriteOrder for the thread, whether or not its
  // channel is open.
  std::vector<CVantorUSBDevice*> ledOrder;
  for (int category : kLedWriteOrder) {
    std::vector<CVantorUSBDevice*> devices = DevicesOf(category);
    ledOrder.insert(ledOrder.end(), devices.begin(), devices.end());
  }
  m_sync.SetDevices(ledOrder);
  for (int category : kSyncVisitOrder) {
    // Each category takes the mode SyncModeOf maps for it. Because state is reused across
    // iterations, a category with no mapping keeps the previous category's mode. Example: if the
    // keyboard maps to mode X and the mouse maps to none, the mouse also gets X.
    state.selectItem = lighting::SyncModeOf(*kind, category).value_or(state.selectItem);
    for (CVantorUSBDevice* device : DevicesOf(category)) {
      // Closed devices are skipped; open ones are marked as synchronised before their state is
      // stored.
      if (!device->m_cmdChannel.IsOpen()) continue;
      device->m_cmdChannel.m_bSyncLight = 1;
      Store(*device, state);
    }
  }
  m_sync.Wake();  // the common effect starts now, not at the idle thread's next look
}

// ---------------------------------------------------------------- game events

void CLightingServices::OnGameEvent(int64_t wParam, int64_t lParam) {
  CVantorUSBDevice* current = m_wnd.CurrentDevice();
  if (auto* lights = dynamic_cast<ILightStateDevice*>(current)) {
    LightState state = lights->GetLightState();
    // ApplyGameEvent is given the device's HasLightMode test. Only when it reports a change does
    // the device leave sync lighting and the new state get stored.
    if (lighting::ApplyGameEvent(state, wParam, lParam, [lights](unsigned m) { return lights->HasLightMode(m); })) {
      current->m_cmdChannel.m_bSyncLight = 0;
      Store(*current, state);
    }
  }
  // Every event, applied or not, restarts the five seconds.
  m_wnd.SetTimer(CMainWnd::kTimerGameLight, lighting::kGameLightMs);
}

void CLightingServices::OnGameLightTimer() {
  // Killed at once, so the restore runs a single time until the next game event sets the timer
  // again.
  m_wnd.KillTimer(CMainWnd::kTimerGameLight);
  CVantorUSBDevice* current = m_wnd.CurrentDevice();
  auto* lights = dynamic_cast<ILightStateDevice*>(current);
  if (lights == nullptr) return;
  LightState state = lights->GetLightState();
  // When RestoreGameLight reports nothing to restore, nothing is stored and the sync flag is left
  // as it was.
  if (!lighting::RestoreGameLight(state, [lights](unsigned m) { return lights->HasLightMode(m); })) return;
  current->m_cmdChannel.m_bSyncLight = 0;
  Store(*current, state);
}

// ---------------------------------------------------------------- sound

void CLightingServices::OnSoundData(int64_t kind, const std::vector<uint8_t>& bytes) {
  // Only the first keyboard receives the data. The block is still taken into m_sound when no
  // keyboard exists, so Sound() holds the latest data either way; other kinds are ignored.
  CVantorUSBDevice* keyboard = FirstKeyboard();
  if (kind == lighting::kSoundSpectrumKind) {
    if (m_sound.TakeSpectrum(bytes.data(), bytes.size()) && keyboard != nullptr)
      keyboard->OnAudioSpectrum(m_sound.Block().data(), static_cast<int>(m_sound.Block().size()));
  } else if (kind == lighting::kSoundLevelsKind) {
    if (m_sound.TakeLevels(bytes.data(), bytes.size()) && keyboard != nullptr)
      keyboard->OnAudioLevels(m_sound.ColourLevels().data(), static_cast<int>(m_sound.ColourLevels().size()));
  }
}

// ---------------------------------------------------------------- audio styles

void CLightingServices::SetAudioStyleInfo(const lighting::AudioStyleInfo& info) {
  // A non-zero result from Set is only logged; the caller sees no failure.
  if (m_audio.Set(info) != 0) DebugOutput("AudioFile.json not written");
}

void CLightingServices::ResetAudioStyles() {
  m_audio.Reset();
  // After a reset the capture peer is sent the restored style's colour.
  SendStyleColour(m_audio.Get());
}

void CLightingServices::SendStyleColour(const lighting::AudioStyleInfo& info) {
  CMessageBusServer* bus = m_wnd.GetMessageBus();
  if (bus == nullptr) return;
  // Looked up at every send: the capture program may come and go.
  BusMessage message{kCopyDataMessageName, static_cast<int64_t>(getpid()), lighting::kStyleColourKind,
                     lighting::BuildStyleColourBlock(info)};
  if (!bus->SendToNamed(kAudioRecordPeer, message)) return;
  DebugOutput("2222222222");
}

bool CLightingServices::SendToolMessage19(int64_t wParam, int64_t lParam) {
  CMessageBusServer* bus = m_wnd.GetMessageBus();
  return bus != nullptr && bus->SendToNamed(kAudioRecordPeer, BusMessage{kToolMessage19Name, wParam, lParam, {}});
}

void CLightingServices::OnColourSlider(int component, int value) {
  // A component outside 0 to 2 is ignored, which keeps both array lookups in range.
  if (component < 0 || component > 2) return;
  if (CControlUI* label = m_wnd.FindControl(kColourSliderLabels[component])) {
    char text[32];
    std::snprintf(text, sizeof text, kColourSliderFormats[component], value);
    label->SetText(text);
  }
  // Codes 6, 7 and 8 carry red, green and blue. Example: the G slider at 200 sends wParam 7 and
  // lParam 200.
  SendToolMessage19(6 + component, value);
}

void CLightingServices::OnPeerNamed(const std::string& name) {
  // A capture program that appears on the bus is sent the current colour at once.
  if (name == kAudioRecordPeer) SendStyleColour(m_audio.Get());
}

void CLightingServices::NotifyCaptureClosing() {
  for (int64_t code : {2, 4, 5}) SendToolMessage19(code, 0);
}

}  // namespace tarn
