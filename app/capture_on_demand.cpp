/*
 * Runs or ends the sound capture program through an audio::CCaptureLauncher built from the program
 * path and arguments, plus two callbacks: one checks for the capture peer on the window's message
 * bus, the other sends that peer tool message 19. Update decides from the devices' light modes
 * whether the program is wanted, and runs the poll timer while it runs. Poll catches the program
 * ending by itself. Both report a change in the missing-sound-server state to the window and to an
 * optional callback. After Stop, Update does nothing.
 */
#include "app/capture_on_demand.h"

#include "app/main_wnd.h"
#include "app/pages/device_pages.h"
#include "device/light_state_device.h"
#include "lighting/light_panel_rules.h"
#include "device/vantor_usb_device.h"
#include "platform/bus_names.h"
#include "platform/debug_output.h"
#include "platform/paths.h"

namespace tarn {

namespace {
std::string DefaultProgram() {
  const std::string self = ExecutablePath();
  const size_t slash = self.rfind('/');
  // E.g. "/usr/bin/tarn" gives "/usr/bin/tarn-audio"; a path with no slash gives "./tarn-audio".
  return (slash == std::string::npos ? std::string("./") : self.substr(0, slash + 1)) + "tarn-audio";
}
}  // namespace


CCaptureOnDemand::CCaptureOnDemand(CMainWnd& wnd) : m_wnd(wnd), m_program(DefaultProgram()) {
  MakeLauncher();
  m_poll.setInterval(kPollMs);
  QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
}

CCaptureOnDemand::~CCaptureOnDemand() { Stop(); }

void CCaptureOnDemand::MakeLauncher() {
  // The bus is looked up at each use: the window gets it after it is built.
  auto peerPresent = [this] {
    CMessageBusServer* bus = m_wnd.GetMessageBus();
    return bus != nullptr && bus->HasPeer(kAudioRecordPeer);
  };
  auto tell = [this](int64_t code) {
    if (CMessageBusServer* bus = m_wnd.GetMessageBus())
      bus->SendToNamed(kAudioRecordPeer, BusMessage{kToolMessage19Name, code, 0, {}});
  };
  m_pLauncher = std::make_unique<audio::CCaptureLauncher>(m_program, m_args, peerPresent, tell);
}

void CCaptureOnDemand::SetProgram(std::string program, std::vector<std::string> args) {
  m_program = std::move(program);
  m_args = std::move(args);
  m_pLauncher.reset();  // ends a running one
  MakeLauncher();
  Update();
}

bool CCaptureOnDemand::AnyDeviceInSoundMode() const {
  if (m_wnd.Pages() == nullptr) return false;
  for (CVantorUSBDevice* device : m_wnd.Pages()->Devices()) {
    auto* lights = dynamic_cast<ILightStateDevice*>(device);
    // A device counts only when it exposes a light state, its command channel is open and its
    // selected mode is a sound mode.
    if (lights != nullptr && device->m_cmdChannel.IsOpen() && lighting::IsSoundLightMode(lights->GetLightState().selectItem))
      return true;
  }
  return false;
}

void CCaptureOnDemand::Update() {
  if (m_bStopped) return;
  const bool wanted = AnyDeviceInSoundMode();
  m_pLauncher->SetWanted(wanted);
  if (m_pLauncher->Running())
    m_poll.start();
  else
    m_poll.stop();
  TellNotice();
}

void CCaptureOnDemand::Poll() {
  m_pLauncher->Poll();
  if (!m_pLauncher->Running()) {
    m_poll.stop();
    DebugOutput("sound capture program ended");
  }
  TellNotice();
}

void CCaptureOnDemand::Stop() {
  m_bStopped = true;
  m_poll.stop();
  if (m_pLauncher) m_pLauncher->Stop();
}

bool CCaptureOnDemand::SoundServerMissing() const { return m_pLauncher->NoSoundServer(); }

void CCaptureOnDemand::TellNotice() {
  const bool missing = SoundServerMissing();
  // Only a change is passed on, so the window and the callback hear each state once.
  if (missing == m_bNoticeShown) return;
  m_bNoticeShown = missing;
  m_wnd.ShowSoundNotice(missing);
  if (m_notice) m_notice(missing);
}

}  // namespace tarn
