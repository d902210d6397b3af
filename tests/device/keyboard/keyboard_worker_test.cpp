// The keyboard's exchanges on its worker thread, against the virtual
// keyboard through the real transport: clicks during a download, an unplug
// under a queued write, a link switch while frames stream, a close during a
// connect, and what a failed light frame does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "device/hid_path.h"
#include "device/keyboard/keyboard_device.h"
#include "emulator/virtual_keyboard.h"
#include "platform/debug_output.h"
#include "tests/support/worker_test_support.h"

namespace tarn::keyboard {
namespace {

using namespace std::chrono_literals;
using emu::CKeyboardFirmware;
using emu::CVirtualBus;
using emu::CVirtualKeyboard;
using emu::Fault;
using emu::KeyboardLink;

// The page side of the device with a stand-in UI thread: the test thread,
// which runs what is handed to it when it pumps.
using FakeUiHost = test::QueuedPageHost;
using test::Gate;

// The frame pass the worker runs, reachable for the failure cases.
class FrameProbe : public CVantorKeyboardDevice {
 public:
  using CVantorKeyboardDevice::CVantorKeyboardDevice;
  using CVantorUSBDevice::LightFrameTick;
  using CVantorUSBDevice::m_bFramesOn;
};

class KeyboardWorkerTest : public ::testing::Test {
 protected:
  KeyboardWorkerTest() : m_device(std::make_unique<FrameProbe>()) {
    m_device->m_strProfileName = "profile1";
    m_device->SetPageHost(&m_host);
  }
  ~KeyboardWorkerTest() override {
    // As the page does: the worker ends before the keyboard goes.
    if (m_device) m_device->StopWorker();
    m_device.reset();
  }

  std::string Plug(KeyboardLink link) {
    const bool receiver = link == KeyboardLink::Receiver;
    std::string node = m_keyboard.Plug(m_bus, link, receiver ? "rx" : "cable");
    return MakeHidInterfacePath(0x320F, receiver ? 0x5088 : 0x5055, 1, 4, node);
  }
  void Open(KeyboardLink link) {
    ASSERT_TRUE(m_device->OpenCommandLink(link == KeyboardLink::Receiver, Plug(link)));
  }
  template <typename F>
  auto Firmware(F use) {
    decltype(use(std::declval<CKeyboardFirmware&>())) result{};
    m_keyboard.WithFirmware([&](CKeyboardFirmware& f) { result = use(f); });
    return result;
  }
  // How many times `command` started a run of packets since the last clear.
  int Runs(uint8_t command) {
    return Firmware([&](CKeyboardFirmware& f) {
      int runs = 0;
      uint8_t last = 0;
      for (const auto& entry : f.CommandLog()) {
        if (entry.command == command && last != command) ++runs;
        last = entry.command;
      }
      return runs;
    });
  }
  uint64_t FramePackets() { return Firmware([](CKeyboardFirmware& f) { return f.LightFramePacketCount(); }); }
  void ClearLog() {
    m_keyboard.WithFirmware([](CKeyboardFirmware& f) { f.ClearCommandLog(); });
  }
  // The connect as the heartbeat runs it: exchanges on the worker, the rest here.
  void Connect() {
    auto uiHalf = std::make_shared<std::function<void()>>();
    bool done = false;
    FrameProbe* device = m_device.get();
    m_device->Post(
        [device, uiHalf] {
          *uiHalf = device->ConnectOnWorker();
          return 1;
        },
        [&, uiHalf](int) {
          (*uiHalf)();
          done = true;
        });
    ASSERT_TRUE(m_host.PumpUntil([&] { return done; }));
    m_device->StopLightThread();
  }
  // A keyboard whose lighting runs on `clock`, in place of the fixture's.
  void UseClock(IClock& clock) {
    m_device->StopWorker();
    m_device = std::make_unique<FrameProbe>(clock);
    m_device->m_strProfileName = "profile1";
    m_device->SetPageHost(&m_host);
  }
  // Connected on the cable, lighting control here, frames on, and the light
  // thread running in `mode`.
  void StreamReady(uint8_t mode) {
    Open(KeyboardLink::Cable);
    Connect();
    SetMode(mode);
    m_device->SetControlLight(true);
    m_device->StartLightFrames();
    m_device->StartLightThread();
  }
  uint64_t WorkPasses() const { return m_device->LightThread().WorkPasses(); }
  // The light thread's wake-ups stand still for 300 ms (within 3 s).
  bool Asleep() {
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
      const uint64_t wakeUps = m_device->LightThread().WakeUps();
      const uint64_t passes = WorkPasses();
      std::this_thread::sleep_for(300ms);
      if (m_device->LightThread().WakeUps() == wakeUps && WorkPasses() == passes) return true;
    }
    return false;
  }
  // The effects run again: work passes within 3 s.
  bool Working(const std::function<void()>& meanwhile = {}) {
    const uint64_t passes = WorkPasses();
    return m_host.PumpUntil(
        [&] {
          if (meanwhile) meanwhile();
          return WorkPasses() > passes + 3;
        },
        3s);
  }
  void SetMode(uint8_t mode) {
    LightState light = m_device->CurrentLightState();
    light.selectItem = mode;
    m_device->SetKeyboardLightState(light);
  }
  // A settings click as the page makes it: stored at once, written later.
  void ClickWFlag(bool on) {
    KeyboardStages stages = m_device->Stages();
    stages.SetWFlag(on ? 1 : 0);
    m_device->SetStages(stages.words[0], stages.words[1], stages.words[2]);
    m_device->SaveProfile();
    m_device->PostSettingsWrite(1920, 1080);
  }
  uint8_t StoredWFlag() {
    CKeyboardProfiledata stored;
    stored.SetProfilePath(m_device->GetProfilePath());
    stored.Load();
    KeyboardStages stages;
    StageWords words = stored.GetKeyboardStages();
    for (int i = 0; i < 3; ++i) stages.words[i] = words[static_cast<size_t>(i)];
    return static_cast<uint8_t>(stages.WFlag());
  }

  CManualClock m_stillClock{5000};  // outlives every device of the test
  FakeUiHost m_host;
  CVirtualBus m_bus;
  CVirtualKeyboard m_keyboard;
  std::unique_ptr<FrameProbe> m_device;
};

TEST_F(KeyboardWorkerTest, ClicksDuringAProfileDownloadBecomeOneWriteOfTheLatest) {
  m_keyboard.SetLatency(KeyboardLink::Receiver, 2);
  Open(KeyboardLink::Receiver);
  Connect();
  ClearLog();
  Gate downloading;
  std::function<int()> download = m_device->PrepareProfileDownload();
  int downloadResult = -99;
  m_device->Post(
      [&] {
        downloading.Wait();
        return download();
      },
      [&](int result) { downloadResult = result; });
  for (int click = 0; click < 10; ++click) ClickWFlag(click % 2 == 0);  // the last one: off
  ClickWFlag(true);
  EXPECT_TRUE(m_device->IsBusy());
  downloading.Open();
  ASSERT_TRUE(m_host.PumpUntil([&] { return !m_device->IsBusy(); }));

  EXPECT_EQ(downloadResult, 0);
  EXPECT_EQ(Runs(0x09), 1) << "the download's key table";
  EXPECT_EQ(Runs(0x06), 2) << "the download's settings, then one write for eleven clicks";
  EXPECT_EQ(Firmware([](CKeyboardFirmware& f) { return f.SettingsMemory()[19]; }), 1);
  EXPECT_EQ(StoredWFlag(), 1);
  EXPECT_FALSE(Firmware([](CKeyboardFirmware& f) { return f.IsTransactionOpen(); }));
}

TEST_F(KeyboardWorkerTest, UnplugUnderAQueuedWriteLosesNothingAndWritesOnce) {
  Open(KeyboardLink::Cable);
  Connect();
  Gate held;
  m_device->Post([&] {
    held.Wait();
    return 1;
  });
  ClickWFlag(true);
  int writeResult = -99;
  m_device->PostSettingsWrite(0, 0, [&](int result) { writeResult = result; });
  m_keyboard.Unplug(KeyboardLink::Cable);
  m_device->CloseCommandLinks();
  held.Open();
  ASSERT_TRUE(m_host.PumpUntil([&] { return !m_device->IsBusy(); }));
  EXPECT_EQ(writeResult, kResultNoReply) << "nothing open: nothing sent";
  EXPECT_EQ(StoredWFlag(), 1) << "the click is kept in the profile";

  // Back on the cable: the next write carries it, once.
  Open(KeyboardLink::Cable);
  ClearLog();
  m_device->PostSettingsWrite(0, 0);
  ASSERT_TRUE(m_host.PumpUntil([&] { return !m_device->IsBusy(); }));
  EXPECT_EQ(Runs(0x06), 1);
  EXPECT_EQ(Firmware([](CKeyboardFirmware& f) { return f.SettingsMemory()[19]; }), 1);
}

TEST_F(KeyboardWorkerTest, LinkSwitchWhileFramesStreamSendsNoFrameThroughTheReceiver) {
  const std::string receiverPath = Plug(KeyboardLink::Receiver);
  const std::string cablePath = Plug(KeyboardLink::Cable);
  ASSERT_TRUE(m_device->OpenCommandLink(false, cablePath));
  Connect();
  SetMode(29);
  m_device->SetControlLight(true);
  m_device->StartLightFrames();
  ASSERT_TRUE(m_host.PumpUntil([&] { return FramePackets() > 20; }));

  // The switch comes from another thread (as discovery makes it) mid-stream.
  std::thread switcher([&] { EXPECT_TRUE(m_device->OpenCommandLink(true, receiverPath)); });
  switcher.join();
  ClearLog();
  const uint64_t before = FramePackets();
  int probes = 0;
  FrameProbe* device = m_device.get();
  for (int i = 0; i < 5; ++i) {
    m_device->Post([device] { return device->IsLinkAlive() ? 1 : 0; }, [&](int alive) { probes += alive; });
  }
  ASSERT_TRUE(m_host.PumpUntil([&] { return !m_device->IsBusy(); }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(probes, 5) << "commands through the receiver go on";
  EXPECT_EQ(FramePackets(), before) << "no frame through the receiver";
  EXPECT_EQ(Runs(0x12), 0);

  // Back on the cable the stream goes on by itself.
  ASSERT_TRUE(m_device->OpenCommandLink(false, cablePath));
  EXPECT_TRUE(m_host.PumpUntil([&] { return FramePackets() > before + 20; }));
}

TEST_F(KeyboardWorkerTest, ClosingDuringAConnectEndsItWithoutItsCompletion) {
  m_keyboard.SetLatency(KeyboardLink::Receiver, 40);
  Open(KeyboardLink::Receiver);
  bool completed = false;
  FrameProbe* device = m_device.get();
  m_device->Post(
      [device] {
        device->ConnectOnWorker();
        return 1;
      },
      [&](int) { completed = true; });
  auto node = m_keyboard.Node(KeyboardLink::Receiver);
  while (node->RequestCount() < 2) std::this_thread::sleep_for(1ms);
  // The page's close: closing the links ends the exchange in flight.
  m_device->StopWorker();
  m_device.reset();
  const uint64_t requests = node->RequestCount();
  m_host.PumpUntil([] { return false; }, 200ms);  // let anything handed over run
  EXPECT_FALSE(completed);
  EXPECT_EQ(node->RequestCount(), requests) << "nothing is sent after the close";
}

TEST_F(KeyboardWorkerTest, AFailedFramePausesTheStreamOnTheWorker) {
  Open(KeyboardLink::Cable);
  Connect();
  SetMode(29);
  m_device->SetControlLight(true);
  ASSERT_TRUE(m_host.PumpUntil([&] { return !m_device->IsBusy(); }));
  struct Case {
    const char* name;
    std::optional<Fault> fault;
    CVantorUSBDevice::LightFrameResult result;
    int nextMs;
  } cases[] = {
      {"answered", std::nullopt, CVantorUSBDevice::LightFrameResult::Sent, CVantorUSBDevice::kCableFrameMs},
      {"status 0xFF", Fault::StatusError, CVantorUSBDevice::LightFrameResult::Failed,
       CVantorUSBDevice::kFailedFramePauseMs},
      {"status 0xFE", Fault::StatusBusy, CVantorUSBDevice::LightFrameResult::Failed,
       CVantorUSBDevice::kFailedFramePauseMs},
      {"no reply", Fault::NoReply, CVantorUSBDevice::LightFrameResult::Failed, CVantorUSBDevice::kFailedFramePauseMs},
  };
  // As after a connect, but the passes below are the test's own: no stream
  // of the worker's takes the injected faults first.
  m_device->m_bFramesOn = true;
  FrameProbe* device = m_device.get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool viaTick : {false, true}) {
      if (c.fault) m_keyboard.Node(KeyboardLink::Cable)->InjectFault(*c.fault);
      // The pass runs on the worker, as the stream does.
      int next = 0;
      CVantorUSBDevice::LightFrameResult result{};
      bool done = false;
      m_device->Post(
          [&, device] {
            if (viaTick)
              next = device->LightFrameTick();
            else
              result = device->WriteLightFrame();
            return 1;
          },
          [&](int) { done = true; });
      ASSERT_TRUE(m_host.PumpUntil([&] { return done; }));
      if (viaTick)
        EXPECT_EQ(next, c.nextMs);
      else
        EXPECT_EQ(result, c.result);
    }
  }
  // Nothing to stream: idle, not a failure.
  SetMode(6);
  EXPECT_EQ(m_device->WriteLightFrame(), CVantorUSBDevice::LightFrameResult::Idle);
  SetMode(29);
  m_device->SetControlLight(false);  // another program drives the lights
  EXPECT_EQ(m_device->WriteLightFrame(), CVantorUSBDevice::LightFrameResult::Idle);
}

// With nothing to stream the frames sleep until something wakes them: each
// change that can start a stream must.
TEST_F(KeyboardWorkerTest, IdleFramesStartAgainOnEveryChangeThatMakesAStream) {
  struct Case {
    const char* name;
    std::function<void()> stop;
    std::function<void()> restart;
  };
  FrameProbe* device = m_device.get();
  const Case cases[] = {
      {"a mode the keyboard runs itself, then a streamed one", [this] { SetMode(6); }, [this] { SetMode(29); }},
      {"lighting left to another program, then taken back", [device] { device->SetControlLight(false); },
       [device] { device->SetControlLight(true); }},
  };
  Open(KeyboardLink::Cable);
  Connect();
  SetMode(29);
  m_device->SetControlLight(true);
  m_device->StartLightFrames();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(m_host.PumpUntil([&] { return FramePackets() > 20; }));
    c.stop();
    // A few cadences for the stream to notice and go to sleep.
    std::this_thread::sleep_for(100ms);
    const uint64_t idle = FramePackets();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(FramePackets(), idle) << "nothing streams meanwhile";
    c.restart();
    EXPECT_TRUE(m_host.PumpUntil([&] { return FramePackets() > idle + 20; }));
    ASSERT_TRUE(m_host.PumpUntil([&] { return !m_device->IsBusy(); }));
  }
}

// Nobody looking at the LEDs (window hidden, a mode the keyboard runs
// itself, no synchronised lighting): the light thread sleeps. Each thing
// that makes the LEDs needed again wakes it; a stop ends it at once.
TEST_F(KeyboardWorkerTest, TheLightThreadSleepsUntilTheLedsAreNeeded) {
  struct Case {
    const char* name;
    std::function<void()> setUp;     // still nothing needed afterwards
    std::function<void()> wake;      // needed from here on
    std::function<void()> meanwhile;  // what keeps it needed, while waiting
  };
  FrameProbe* device = m_device.get();
  const Case cases[] = {
      {"a mode that streams", [] {}, [this] { SetMode(29); }, {}},
      {"streaming starts: lighting control comes back",
       [this, device] {
         device->SetControlLight(false);
         SetMode(29);
       },
       [device] { device->SetControlLight(true); }, {}},
      {"the shown preview asks for the colours", [] {}, [device] { device->WantLightColours(); },
       [device] { device->WantLightColours(); }},
  };
  StreamReady(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    ASSERT_TRUE(Asleep());
    c.wake();
    EXPECT_TRUE(Working(c.meanwhile));
    SetMode(6);  // back to a mode the keyboard runs; the preview stops asking
    m_device->SetControlLight(true);
  }

  // Synchronised lighting drives the LEDs: the thread rests meanwhile and
  // takes over again when it ends.
  SetMode(29);
  ASSERT_TRUE(Working());
  m_device->m_cmdChannel.m_bSyncLight = 1;
  std::this_thread::sleep_for(200ms);
  const uint64_t synced = WorkPasses();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(WorkPasses(), synced);
  m_device->m_cmdChannel.m_bSyncLight = 0;
  EXPECT_TRUE(Working());

  SetMode(6);
  ASSERT_TRUE(Asleep());
  std::vector<std::string> lines;
  SetDebugSink([&](const std::string& line) { lines.push_back(line); });
  m_device->StopLightThread();
  SetDebugSink({});
  EXPECT_FALSE(m_device->IsLightThreadRunning());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "线程退出：：对象处于激发状态"), lines.end()) << "ended, not timed out";
}

// New sound reaches the keyboard with the next frame, not at the spectrum
// mode's next step: here the light clock stands still, so no step runs.
TEST_F(KeyboardWorkerTest, NewSoundGoesOutWithoutWaitingForAStep) {
  UseClock(m_stillClock);
  AudioLightState audio;
  audio.audioMode = 0;  // bars, one colour
  audio.fgColorR = 255;
  StreamReady(29);
  m_device->SetKeyboardAudioLightState(audio);
  const uint8_t phase = m_device->LightEngine().Phase();
  std::vector<int> bands(500, 0);
  bands[2] = 2400;  // column 2 loud: its rows 1-5 lit
  m_device->OnAudioSpectrum(bands.data(), static_cast<int>(bands.size()));
  const uint8_t slot = m_device->Maps().keyLed[22];  // column 2, row 1
  ASSERT_NE(slot, kNoPosition);
  EXPECT_TRUE(m_host.PumpUntil([&] {
    return Firmware([&](CKeyboardFirmware& f) {
      auto frame = f.LightFrame();
      return frame.size() > 3u * slot && frame[3u * slot] > 200;
    });
  }));
  EXPECT_EQ(m_device->LightEngine().Phase(), phase) << "no step ran";
}

}  // namespace
}  // namespace tarn::keyboard
