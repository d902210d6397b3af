// The main window's lighting services with the real skin, the emulated
// keyboard on a virtual bus and programs on the message bus: the control
// switch, game events, sound data, synchronised lighting, audio styles.
#include "app/lighting_services.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_messages.h"
#include "app/bus_bridge.h"
#include "app/control_classes.h"
#include "app/keyboard_page/keyboard_page_ui.h"
#include "app/main_wnd.h"
#include "app/pages/device_pages.h"
#include "app/panels/light_control_panel.h"
#include "app/panels/profile_bar_panel.h"
#include "app/work_tool_block.h"
#include "device/keyboard/keyboard_device.h"
#include "emulator/virtual_bus.h"
#include "emulator/virtual_keyboard.h"
#include "lighting/audio_style.h"
#include "platform/bus_names.h"
#include "platform/message_bus.h"
#include "profile/data_folders.h"
#include "profile/json_file.h"
#include "tests/audio/private_sound_server.h"
#include "tests/ui/ui_test_support.h"
#include "ui/basic_controls.h"
#include "ui/input_controls.h"
#include "tests/app/app_test_setup.h"

namespace tarn {
namespace {

using emu::KeyboardLink;

// Builds the whole lighting path for each test: an emulated keyboard plugged into the virtual bus,
// a main window with the real skin, a bus bridge whose server the window sends through and whose
// callbacks feed the window, and a peer client standing in for another program.
class LightingServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    test::ClearLeftoverQuit();
    ASSERT_TRUE(test::LoadSourceSkin());
    RegisterControlClasses();
    RegisterToolMessages();
    // The keyboard is plugged before the window exists, and SetUp then waits until the window
    // shows its page.
    keyboard.Plug(bus, KeyboardLink::Cable, "kb-cable");
    // Goes through the virtual BusPath so the capture fixture can switch to the bus the real
    // capture program uses.
    path = BusPath();
    // The window must exist before Start, because both callbacks dereference wnd as soon as
    // messages or peer names arrive.
    wnd = std::make_unique<CMainWnd>();
    ASSERT_TRUE(bridge.Start(
        path, [this](uint32_t id, const BusMessage& message, int peer) { wnd->OnBusMessage(id, message, peer); },
        [this](const std::string& name) { wnd->OnBusPeerNamed(name); }));
    wnd->SetMessageBus(&bridge.Server());
    wnd->Create(nullptr, "Tarn", CWindowUI::kStyleFrameless);
    wnd->show();
    ASSERT_TRUE(test::WaitFor([this] { return wnd->Pages() != nullptr && dynamic_cast<CKeyboardPageUI*>(wnd->Pages()->CurrentPage()) != nullptr; }, 8000));
    // The lighting tests need the keyboard's light thread, which starts after the page; both waits
    // allow 8 seconds.
    ASSERT_TRUE(test::WaitFor([this] { return Keyboard()->IsLightThreadRunning(); }, 8000));
    // The peer joins only once the window is ready, and the short pump lets the window see it.
    ASSERT_TRUE(peer.Connect(path, "LightingPeer"));
    test::Pump(50);
  }
  // Order matters here: the peer leaves, the window drops its pointer to the bridge's server, the
  // server stops, and only then is the window destroyed.
  void TearDown() override {
    peer.Close();
    wnd->SetMessageBus(nullptr);
    bridge.Stop();
    wnd.reset();
    CResourceManager::Instance().Release();
  }
  virtual std::string BusPath() { return test::ScratchFolder("lighting_bus") + "tarn.bus"; }
  // Casts the current page without a check, so it is valid only after SetUp has seen the keyboard
  // page.
  keyboard::CVantorKeyboardDevice* Keyboard() const { return dynamic_cast<CKeyboardPageUI*>(wnd->Pages()->CurrentPage())->Keyboard(); }
  // Runs use on the emulated firmware inside WithFirmware and hands back its result. The result
  // type comes from use and starts value-initialised, for example 0 for a count.
  template <typename F>
  auto Firmware(F use) {
    decltype(use(std::declval<emu::CKeyboardFirmware&>())) result{};
    keyboard.WithFirmware([&](emu::CKeyboardFirmware& f) { result = use(f); });
    return result;
  }
  uint64_t FramePackets() {
    return Firmware([](emu::CKeyboardFirmware& f) { return f.LightFramePacketCount(); });
  }
  // The frame is copied inside the callback, so the copy stays valid after WithFirmware returns.
  std::vector<uint8_t> Frame() {
    return Firmware([](emu::CKeyboardFirmware& f) {
      auto span = f.LightFrame();
      return std::vector<uint8_t>(span.begin(), span.end());
    });
  }
  // A stand-alone button with the given name is enough, because the window handles the click by
  // the sender's name and no layout control is involved.
  void Click(const std::string& name) {
    CButtonUI sender;
    sender.SetName(name);
    TNotifyUI msg{"click", &sender, 0, 0};
    wnd->DispatchNotify(msg);
  }
  // Only the mode and the brightness change; the rest of the current state is kept. Brightness 4
  // is the setting at which the sound test expects colours scaled by 255.
  void SetMode(uint8_t mode, uint8_t light = 4) {
    LightState state = Keyboard()->CurrentLightState();
    state.selectItem = mode;
    state.light = light;
    Keyboard()->SetKeyboardLightState(state);
  }
  // Messages of one name the peer received within the wait.
  std::vector<BusMessage> Received(const std::string& name, size_t wanted, int waitMs = 3000) {
    // Each pass pumps for 5 ms, drains the peer's queue with 5 ms waits and counts 10 ms. Messages
    // of other names are discarded, and a single drain can return more than wanted.
    std::vector<BusMessage> got;
    for (int waited = 0; waited < waitMs && got.size() < wanted; waited += 10) {
      test::Pump(5);
      BusMessage message;
      while (peer.Receive(message, 5))
        if (message.name == name) got.push_back(message);
    }
    return got;
  }
  bool SendFromPeer(const std::string& name, int64_t wParam, int64_t lParam, std::vector<uint8_t> data = {}) {
    return peer.Send(BusMessage{name, wParam, lParam, std::move(data)});
  }

  // Members are destroyed in reverse order, so the window goes before the peer and the bridge, and
  // the keyboard goes before the bus it is plugged into.
  emu::CVirtualBus bus;
  emu::CVirtualKeyboard keyboard;
  std::string path;
  CBusBridge bridge;
  CMessageBusClient peer;
  std::unique_ptr<CMainWnd> wnd;
};

// Little-endian, low byte first: 200 gives C8 00 00 00 and -1 gives FF FF FF FF.
std::vector<uint8_t> Int32Bytes(const std::vector<int32_t>& values) {
  std::vector<uint8_t> out;
  for (int32_t v : values)
    for (unsigned k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
  return out;
}

TEST_F(LightingServicesTest, SwitchBroadcastsAndStopsFramesWhileOff) {
  // Mode 30 keeps frames streaming, so a stop can be seen in the packet count.
  SetMode(30);
  ASSERT_TRUE(test::WaitFor([&] { return FramePackets() > 0; }));
  const uint64_t hostLight = Firmware([](emu::CKeyboardFirmware& f) { return f.HostLightRequestCount(); });

  // The first click switches control off: one broadcast with wParam 1 and lParam 0 goes out, and
  // both the window and the keyboard report the light as off.
  Click("control_light_status");
  std::vector<BusMessage> told = Received(kToolMessage16Name, 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 1);
  EXPECT_EQ(told[0].lParam, 0);
  EXPECT_FALSE(wnd->GetControlLight());
  EXPECT_FALSE(Keyboard()->m_bControlLight);
  // No frame goes out while another program drives the lighting.
  test::Pump(100);
  // The pump before this lets frames already in flight land before the count is frozen.
  const uint64_t frozen = FramePackets();
  test::Pump(300);
  EXPECT_EQ(FramePackets(), frozen);

  Click("control_light_status");
  told = Received(kToolMessage16Name, 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].lParam, 1);
  EXPECT_TRUE(wnd->GetControlLight());
  // Switching back on sends exactly one host-light request to the firmware, and the frames resume.
  EXPECT_EQ(Firmware([](emu::CKeyboardFirmware& f) { return f.HostLightRequestCount(); }), hostLight + 1);
  EXPECT_TRUE(test::WaitFor([&] { return FramePackets() > frozen; }));

  // A peer's switch-off is taken without a broadcast.
  ASSERT_TRUE(SendFromPeer(kToolMessage17Name, 1, 0));
  ASSERT_TRUE(test::WaitFor([&] { return !wnd->GetControlLight(); }));
  EXPECT_TRUE(Received(kToolMessage16Name, 1, 300).empty());
  test::Pump(100);
  const uint64_t peerFrozen = FramePackets();
  test::Pump(300);
  EXPECT_EQ(FramePackets(), peerFrozen);
}

TEST_F(LightingServicesTest, GameEventsFromAPeerSwitchTheModeForFiveSeconds) {
  ASSERT_TRUE(Keyboard()->HasLightMode(7)) << "the light modes are loaded";
  SetMode(6);
  const uint32_t start = CMessageRegistry::Instance().RegisterMessage("Game_Start");
  ASSERT_NE(start, 0u);
  // Forms that change nothing: another wParam, a mode the keyboard lacks.
  ASSERT_TRUE(SendFromPeer("Game_Kill", 3, 7));
  ASSERT_TRUE(SendFromPeer("Game_Death", 1, 0xFF));
  test::Pump(200);
  // Neither message moved the mode off 6.
  EXPECT_EQ(Keyboard()->CurrentLightState().selectItem, 6);

  // wParam 0: mode 7 with brightness 2, speed 1, effect 0; 6 is kept.
  ASSERT_TRUE(SendFromPeer("Game_Start", 0, 0x00010207));
  ASSERT_TRUE(test::WaitFor([&] { return Keyboard()->CurrentLightState().selectItem == 7; }));
  LightState during = Keyboard()->CurrentLightState();
  EXPECT_EQ(during.light, 2);
  EXPECT_EQ(during.speed, 1);
  // oldLedMode keeps 6, the mode to return to.
  EXPECT_EQ(during.oldLedMode, 6);

  // A second event three seconds later restarts the five seconds.
  test::Pump(3000);
  ASSERT_TRUE(SendFromPeer("Game_End", 2, 8));
  ASSERT_TRUE(test::WaitFor([&] { return Keyboard()->CurrentLightState().selectItem == 8; }));
  test::Pump(3000);
  EXPECT_EQ(Keyboard()->CurrentLightState().selectItem, 8) << "still within five seconds of the second event";
  ASSERT_TRUE(test::WaitFor([&] { return Keyboard()->CurrentLightState().selectItem == 6; }, 6000));
}

TEST_F(LightingServicesTest, SoundFromAPeerDrivesTheKeyboardFrames) {
  // Mode 30: every key in the colour of the first three levels.
  SetMode(30, 4);
  // lParam 2 with six 32-bit levels, which makes 24 bytes of data.
  ASSERT_TRUE(SendFromPeer(kCopyDataMessageName, 0, 2, Int32Bytes({200, 100, 50, 0, 0, 0})));
  // keyLed[0] is the LED slot of the first key. The frame holds three bytes per slot, so that
  // key's colour sits at bytes 3·slot to 3·slot+2.
  const uint8_t slot = Keyboard()->Maps().keyLed[0];
  // At brightness 4, 200·255 = 51000, and shifting right by 8 gives 199; in the same way 100 gives
  // 99 and 50 gives 49.
  ASSERT_TRUE(test::WaitFor([&] {
    std::vector<uint8_t> frame = Frame();
    // Each colour goes out scaled by the brightness, 255 at the highest setting.
    return frame.size() > 3u * slot + 2 && frame[3 * slot] == (200 * 255 >> 8) &&
           frame[3 * slot + 1] == (100 * 255 >> 8) && frame[3 * slot + 2] == (50 * 255 >> 8);
  }));
  // Empty and over-long messages do no harm; levels beyond six are dropped.
  // (Over-long within a bus frame: the bus itself refuses larger frames.)
  ASSERT_TRUE(SendFromPeer(kCopyDataMessageName, 0, 2, {}));
  // lParam 1 with 3000 bytes, far more than a six-level message holds.
  ASSERT_TRUE(SendFromPeer(kCopyDataMessageName, 0, 1, std::vector<uint8_t>(3000, 0xFF)));
  // Nine levels: the trailing three 99s are dropped, leaving 10, 20 and 30, which scale to 9, 19
  // and 29.
  ASSERT_TRUE(SendFromPeer(kCopyDataMessageName, 0, 2, Int32Bytes({10, 20, 30, 0, 0, 0, 99, 99, 99})));
  ASSERT_TRUE(test::WaitFor([&] {
    std::vector<uint8_t> frame = Frame();
    return frame.size() > 3u * slot + 2 && frame[3 * slot] == (10 * 255 >> 8) && frame[3 * slot + 2] == (30 * 255 >> 8);
  }));

  // Spectrum: every third message reaches the keyboard as band values.
  SetMode(29, 4);
  // 500 values, the first 125 alternating 0 and 4000 with the odd indices loud, and the rest
  // silent.
  std::vector<int32_t> loud(500, 0);
  for (int i = 0; i < 125; ++i) loud[static_cast<size_t>(i)] = (i % 2) ? 4000 : 0;
  const std::vector<uint8_t> frameBefore = Frame();
  // Thirty messages, 20 ms apart, alternate between loud and all-zero, so the values change
  // whichever of the messages the keyboard takes.
  for (int k = 0; k < 30; ++k) {
    std::vector<int32_t> values = loud;
    if (k % 2) values.assign(500, 0);
    ASSERT_TRUE(SendFromPeer(kCopyDataMessageName, 0, 1, Int32Bytes(values)));
    test::Pump(20);
  }
  EXPECT_TRUE(test::WaitFor([&] { return Frame() != frameBefore; }));
}

TEST_F(LightingServicesTest, SameModeSynchronisesAndTheCustomModeDoesNot) {
  SetMode(28);
  Click("deng_same_mode");
  // In mode 28 the click leaves the sync flag at 0.
  EXPECT_EQ(Keyboard()->m_cmdChannel.m_bSyncLight.load(), 0);

  LightState state = Keyboard()->CurrentLightState();
  state.selectItem = 6;  // static
  state.light = 4;
  state.red = 0x40;
  state.green = 0x80;
  state.blue = 0xC0;
  Keyboard()->SetKeyboardLightState(state);
  // With static mode chosen, the same click sets the flag and starts the sync thread with the
  // static kind.
  Click("deng_same_mode");
  EXPECT_EQ(Keyboard()->m_cmdChannel.m_bSyncLight.load(), 1);
  EXPECT_EQ(wnd->Lighting().SyncThread().Params().kind, lighting::kSyncStatic);
  // The LED entry expected for the chosen colour at brightness 255.
  const uint32_t entry = MakeLedEntry(0x40, 0x80, 0xC0, 255);
  EXPECT_TRUE(
      test::WaitFor([&] { return Keyboard()->GetLedColor(0) == entry && wnd->Lighting().SyncThread().Steps() > 0; }));
  // The keyboard's own edit takes it out again.
  Keyboard()->m_cmdChannel.m_bSyncLight = 0;
}

// What the services send goes out on the keyboard's worker: when the UI
// thread's call returns the exchange is still pending, and it lands in the
// model afterwards.
TEST_F(LightingServicesTest, DeviceWritesRunOnTheWorker) {
  // Each case acts on the UI thread and must return while the keyboard is still busy; afterwards
  // the firmware's count of the given command must grow.
  ASSERT_TRUE(Keyboard()->HasLightMode(7));
  struct Case {
    const char* what;
    std::function<void()> act;
    uint8_t command;  // counted in the model
  };
  const Case cases[] = {
      {"game event", [&] { wnd->Lighting().OnGameEvent(0, 0x00010207); }, 0x06},
      {"game event's end", [&] { wnd->Lighting().OnGameLightTimer(); }, 0x06},
      {"synchronised lighting", [&] { wnd->Lighting().StartSyncLight(); }, 0x06},
      {"control switch", [&] { wnd->Lighting().SetControlLight(true); }, 0x1C},
  };
  SetMode(6);
  for (const Case& c : cases) {
    // Waiting for an idle keyboard first keeps an earlier exchange from being taken for this one.
    ASSERT_TRUE(test::WaitFor([&] { return !Keyboard()->IsBusy(); })) << c.what;
    const uint64_t before = Firmware([&](emu::CKeyboardFirmware& f) { return f.CommandCount(c.command); });
    c.act();
    // Checked right after the call, before any pumping.
    EXPECT_TRUE(Keyboard()->IsBusy()) << c.what << ": the write waits for the worker";
    EXPECT_TRUE(test::WaitFor([&] {
      return !Keyboard()->IsBusy() && Firmware([&](emu::CKeyboardFirmware& f) { return f.CommandCount(c.command); }) > before;
    })) << c.what;
  }
  // Clears the sync flag that StartSyncLight set.
  Keyboard()->m_cmdChannel.m_bSyncLight = 0;
}

TEST_F(LightingServicesTest, AProfileResetRestoresTheShippedSoundLightStyles) {
  // Reads the audio style info from the Device member of the JSON file at path.
  auto stylesIn = [](const std::string& path) {
    return lighting::ReadAudioStyleInfo(JsonMember(ReadJsonFile(path), "Device"));
  };
  const lighting::AudioStyleInfo shipped = stylesIn(GetDefaultDataFolder() + kAudioFile);
  // own differs from the shipped styles in the style, the first name and one colour, so the reset
  // has something to undo.
  lighting::AudioStyleInfo own = shipped;
  own.style = 2;
  own.names[0] = "Loud";
  own.SetColour(0, 1, 5);
  wnd->Lighting().SetAudioStyleInfo(own);
  ASSERT_EQ(wnd->Lighting().GetAudioStyleInfo(), own);

  auto* bar = wnd->Pages()->CurrentPage()->FindPanel<CProfileBarPanel>();
  ASSERT_NE(bar, nullptr);
  // The profile bar's reset brings the window's styles back to the copy in the default data
  // folder.
  bar->ResetStoredProfile();
  EXPECT_EQ(wnd->Lighting().GetAudioStyleInfo(), shipped);
  // The user's file holds the shipped styles again, for the next start.
  EXPECT_EQ(stylesIn(GetAppDataFolder() + kAudioFile), shipped);
}

TEST_F(LightingServicesTest, TheCaptureProgramGetsTheStyleColourAndTheSliders) {
  lighting::AudioStyleInfo info = wnd->Lighting().GetAudioStyleInfo();
  info.style = 1;
  info.SetColour(1, 0, 3);
  info.SetColour(1, 1, 0);
  info.SetColour(1, 2, 9);
  wnd->Lighting().SetAudioStyleInfo(info);

  CMessageBusClient capture;
  // Connecting under kAudioRecordPeer makes the window send the style colour block; the loop below
  // allows 300 rounds of about 10 ms each.
  ASSERT_TRUE(capture.Connect(path, kAudioRecordPeer));
  BusMessage message;
  bool got = false;
  for (int i = 0; i < 300 && !got; ++i) {
    test::Pump(5);
    // Other messages are skipped, and got is set only by a copy-data message.
    got = capture.Receive(message, 5) && message.name == kCopyDataMessageName;
  }
  ASSERT_TRUE(got) << "sent when the capture program connects";
  EXPECT_EQ(message.lParam, lighting::kStyleColourKind);
  EXPECT_EQ(message.data, lighting::BuildStyleColourBlock(info));
  EXPECT_EQ(message.data[4], 1) << "green 0 goes as 1";

  CSliderUI slider;
  slider.SetName("G_light_slider");
  slider.setRange(0, 255);
  slider.setValue(77);
  // A stand-alone slider named G_light_slider with value 77 reaches the capture program as message
  // 19, with wParam 7 and lParam 77.
  TNotifyUI msg{"valuechanged", &slider, 0, 0};
  wnd->DispatchNotify(msg);
  got = false;
  for (int i = 0; i < 300 && !got; ++i) {
    test::Pump(5);
    got = capture.Receive(message, 5) && message.name == kToolMessage19Name;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(message.wParam, 7);
  EXPECT_EQ(message.lParam, 77);
}

// The capture program started on demand: the real tarn-audio against a
// private sound server, on the bus the program looks for.
#ifndef TARN_AUDIO_PROGRAM
#error "TARN_AUDIO_PROGRAM must name the capture program"
#endif

// Signal 0 checks that the process exists without sending anything. A pid of 0 or below is
// refused, since kill would then address a group of processes. A zombie still answers, so false
// also means the child was reaped.
bool Alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

// Runs the real capture program, which needs a sound server and the default bus path; without a
// server, the tests are skipped.
class CaptureOnDemandTest : public LightingServicesTest {
 protected:
  void SetUp() override {
    std::string reason;
    if (!StartSoundServer(reason)) GTEST_SKIP() << reason;
    LightingServicesTest::SetUp();
    // A fatal failure in the base SetUp only returns from it, so this check keeps wnd from being
    // used when it may be missing.
    if (HasFatalFailure()) return;
    wnd->SoundCapture().SetProgram(TARN_AUDIO_PROGRAM);
    // Records each notice in order, true or false as passed.
    wnd->SoundCapture().SetNoticeCallback([this](bool missing) { notices.push_back(missing); });
  }
  virtual bool StartSoundServer(std::string& reason) { return sound.Start(reason); }
  std::string BusPath() override { return DefaultBusPath(); }
  // The capture program counts as on the bus once the server has a peer of that name.
  bool CaptureOnBus() { return bridge.Server().HasPeer(kAudioRecordPeer); }

  audio::test::CPrivateSoundServer sound;
  std::vector<bool> notices;
};

TEST_F(CaptureOnDemandTest, ASoundModeRunsOneCaptureProgramUntilNoDeviceIsInOne) {
  CCaptureOnDemand& capture = wnd->SoundCapture();
  SetMode(6);
  EXPECT_FALSE(capture.Running());

  SetMode(29);
  // The start follows the mode change by itself, and joining the bus can take up to 10 s.
  ASSERT_TRUE(test::WaitFor([&] { return capture.Running(); }));
  const pid_t pid = capture.Pid();
  ASSERT_TRUE(test::WaitFor([&] { return CaptureOnBus(); }, 10000));
  // Another sound mode, the same mode again: still the one program.
  SetMode(30);
  SetMode(29);
  test::Pump(300);
  // Switching between sound modes, or choosing one again, keeps the pid and leaves the start count
  // at 1.
  EXPECT_EQ(capture.Pid(), pid);
  EXPECT_EQ(capture.StartCount(), 1);

  // Leaving the sound modes ends it: told first, so it leaves the bus itself.
  SetMode(6);
  EXPECT_FALSE(capture.Running());
  EXPECT_FALSE(Alive(pid));
  EXPECT_TRUE(test::WaitFor([&] { return !CaptureOnBus(); }));

  // The keyboard going away ends it too.
  SetMode(30);
  ASSERT_TRUE(test::WaitFor([&] { return capture.Running(); }));
  const pid_t second = capture.Pid();
  // Unplugging ends the second program within 8 s, and no notice is raised.
  keyboard.Unplug(KeyboardLink::Cable);
  EXPECT_TRUE(test::WaitFor([&] { return !capture.Running(); }, 8000));
  EXPECT_FALSE(Alive(second));
  EXPECT_EQ(capture.StartCount(), 2);
  EXPECT_TRUE(notices.empty());
}

TEST_F(CaptureOnDemandTest, ACaptureProgramAlreadyOnTheBusIsUsedInstead) {
  CMessageBusClient other;
  // A client already named kAudioRecordPeer takes the program's place, so mode 29 starts nothing.
  ASSERT_TRUE(other.Connect(path, kAudioRecordPeer));
  ASSERT_TRUE(test::WaitFor([&] { return CaptureOnBus(); }));
  SetMode(29);
  test::Pump(300);
  EXPECT_FALSE(wnd->SoundCapture().Running());
  EXPECT_EQ(wnd->SoundCapture().StartCount(), 0);
}

TEST_F(CaptureOnDemandTest, QuittingEndsTheCaptureProgram) {
  SetMode(29);
  ASSERT_TRUE(test::WaitFor([&] { return wnd->SoundCapture().Running(); }));
  const pid_t pid = wnd->SoundCapture().Pid();
  ASSERT_TRUE(test::WaitFor([&] { return CaptureOnBus(); }, 10000));
  // The exit command ends the program before it returns, and a later Update starts none.
  wnd->OnMenuCommand("exit");
  EXPECT_FALSE(wnd->SoundCapture().Running());
  EXPECT_FALSE(Alive(pid));
  // Nothing starts after the window has gone.
  wnd->SoundCapture().Update();
  EXPECT_FALSE(wnd->SoundCapture().Running());
  EXPECT_EQ(wnd->SoundCapture().StartCount(), 1);
}

// No sound server: the address names a socket nobody serves.
class CaptureWithoutSoundServerTest : public CaptureOnDemandTest {
 protected:
  // Saves PULSE_SERVER and points it at a socket path under TARN_TEST_HOME that nothing serves, so
  // TARN_TEST_HOME must be set. Returning true lets the base SetUp go on.
  bool StartSoundServer(std::string&) override {
    const char* previous = getenv("PULSE_SERVER");
    hadPrevious = previous != nullptr;
    if (hadPrevious) saved = previous;
    setenv("PULSE_SERVER", ("unix:" + std::string(getenv("TARN_TEST_HOME")) + "/no-sound-server").c_str(), 1);
    return true;
  }
  // The base TearDown runs first; then the variable is restored, or removed if it was unset
  // before.
  void TearDown() override {
    CaptureOnDemandTest::TearDown();
    if (hadPrevious)
      setenv("PULSE_SERVER", saved.c_str(), 1);
    else
      unsetenv("PULSE_SERVER");
  }
  bool hadPrevious = false;
  std::string saved;
};

TEST_F(CaptureWithoutSoundServerTest, TheLightPageIsToldOnceAndNothingIsRetried) {
  CCaptureOnDemand& capture = wnd->SoundCapture();
  SetMode(29);
  // One start gives one notice, true, and the program is not left running.
  ASSERT_TRUE(test::WaitFor([&] { return capture.SoundServerMissing(); }, 10000));
  EXPECT_FALSE(capture.Running());
  EXPECT_EQ(notices, std::vector<bool>{true});
  // The light panel says it under the sound modes only.
  CDevicePageUI* page = wnd->Pages()->CurrentPage();
  auto* panel = page->FindPanel<CLightControlUI>();
  ASSERT_NE(panel, nullptr);
  CControlUI* notice = page->FindSubControl("light_sound_notice");
  ASSERT_NE(notice, nullptr);
  // ShowMode shows the notice for 29 and hides it for 6.
  panel->ShowMode(29);
  EXPECT_TRUE(notice->IsVisible());
  panel->ShowMode(6);
  EXPECT_FALSE(notice->IsVisible());
  panel->ShowMode(29);
  // Choosing the sound modes again while they stay chosen starts nothing.
  for (uint8_t mode : {30, 29, 30, 29}) {
    SetMode(mode);
    test::Pump(100);
  }
  test::Pump(2 * CCaptureOnDemand::kPollMs);
  EXPECT_EQ(capture.StartCount(), 1);
  EXPECT_FALSE(capture.Running());
  // The keyboard still runs its sound modes from what it is sent.
  EXPECT_TRUE(test::WaitFor([&] { return FramePackets() > 0; }));

  // Leaving the modes takes the notice away; choosing one again tries once more.
  SetMode(6);
  // Leaving raises the notice false, and choosing 29 again is the second start.
  EXPECT_EQ(notices, (std::vector<bool>{true, false}));
  EXPECT_FALSE(notice->IsVisible());
  SetMode(29);
  EXPECT_TRUE(test::WaitFor([&] { return capture.SoundServerMissing(); }, 10000));
  EXPECT_EQ(capture.StartCount(), 2);
}

// Each language file must give the no-sound-server text, neither empty nor equal to its own id.
TEST(NoSoundServerText, EveryLanguageFileHasIt) {
  test::App();
  CResourceManager::Instance().SetResourcePath(std::string(TARN_SOURCE_DIR) + "/skin/");
  for (const char* file : {"lan_cn.xml", "lan_en.xml", "lan_tw.xml"}) {
    ASSERT_TRUE(CResourceManager::Instance().LoadLanguage(file)) << file;
    const std::string text = CResourceManager::Instance().GetText(kNoSoundServerTextId);
    EXPECT_FALSE(text.empty()) << file;
    EXPECT_NE(text, kNoSoundServerTextId) << file;
  }
  CResourceManager::Instance().Release();
}

}  // namespace
}  // namespace tarn
