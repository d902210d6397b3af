// From the null sink to the keyboard: tarn-audio's frames, the main window's
// reduction to 25 bands, and the virtual keyboard's sound-spectrum mode
// (29) frames as the firmware model receives them over the cable.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "audio/capture_messages.h"
#include "device/hid_path.h"
#include "device/keyboard/keyboard_device.h"
#include "emulator/virtual_keyboard.h"
#include "lighting/sound_data.h"
#include "tests/audio/child_process.h"
#include "tests/audio/main_window_stand_in.h"
#include "tests/audio/private_sound_server.h"
#include "tests/audio/test_signals.h"

#ifndef TARN_AUDIO_PROGRAM
#error "TARN_AUDIO_PROGRAM must name the capture program"
#endif

namespace tarn::audio {
namespace {

using emu::CKeyboardFirmware;
using emu::KeyboardLink;
using test::kNullSinkRate;

class SoundToKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!m_sound.Start(reason)) GTEST_SKIP() << reason;
    ASSERT_TRUE(m_window.Start());
    ASSERT_TRUE(m_program.Start(TARN_AUDIO_PROGRAM, {}, {},
                                std::string(getenv("TARN_TEST_HOME")) + "/keyboard-capture.err"));
    const std::string node = m_keyboard.Plug(m_bus, KeyboardLink::Cable, "cable");
    m_device.m_strProfileName = "profile1";
    ASSERT_TRUE(m_device.OpenCommandLink(false, MakeHidInterfacePath(0x320F, 0x5055, 1, 4, node)));
    m_device.OnDeviceConnected();
    m_device.SetControlLight(true);
    // As a connect in the program does: the frames stream from here on, so
    // the light thread draws for them.
    m_device.StartLightFrames();
    // The host-light command runs on the device's worker.
    while (m_device.IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    LightState light = m_device.CurrentLightState();
    light.selectItem = 29;
    light.light = 4;
    m_device.SetKeyboardLightState(light);
  }
  void TearDown() override {
    m_device.StopLightThread();
    m_device.CloseCommandLinks();
    m_player.Stop();
    m_program.Terminate();
    m_sound.Stop();
  }

  // Passes frames on for `ms` as the main window does, refreshing the
  // keyboard's lights after each; gives the distinct frames the firmware got
  // and the brightest one's byte sum.
  std::set<std::vector<uint8_t>> Run(int ms, unsigned& brightest) {
    std::set<std::vector<uint8_t>> seen;
    brightest = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    SoundFrame frame;
    while (std::chrono::steady_clock::now() < end) {
      if (!m_window.WaitFor([](const SoundFrame&) { return true; }, frame, 200)) continue;
      const std::vector<BusMessage> messages = FrameMessages(frame, 1);
      if (m_reduction.TakeSpectrum(messages[0].data.data(), messages[0].data.size()))
        m_device.OnAudioSpectrum(m_reduction.Block().data(), static_cast<int>(m_reduction.Block().size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the light thread draws it
      m_device.RefreshLights();
      std::vector<uint8_t> sent;
      m_keyboard.WithFirmware([&](CKeyboardFirmware& f) { sent.assign(f.LightFrame().begin(), f.LightFrame().end()); });
      unsigned sum = 0;
      for (uint8_t byte : sent) sum += byte;
      brightest = std::max(brightest, sum);
      seen.insert(std::move(sent));
    }
    return seen;
  }

  test::CPrivateSoundServer m_sound;
  test::CSoundPlayer m_player;
  test::CMainWindowStandIn m_window;
  test::CChildProcess m_program;
  emu::CVirtualBus m_bus;
  emu::CVirtualKeyboard m_keyboard;
  keyboard::CVantorKeyboardDevice m_device;
  lighting::CSoundData m_reduction;
};

TEST_F(SoundToKeyboard, MusicAnimatesTheSpectrumModeAndSilenceLeavesItStill) {
  unsigned quietest = 0;
  Run(600, quietest);  // the bars of the start fade out
  const auto silent = Run(1000, quietest);
  ASSERT_TRUE(m_player.Play(test::Music(kNullSinkRate, 4.0)));
  unsigned loudest = 0;
  const auto music = Run(2500, loudest);
  EXPECT_LE(silent.size(), 2u) << "silence moved the lights";
  EXPECT_GT(music.size(), 10u) << "music did not move the lights";
  EXPECT_GT(loudest, quietest);
}

}  // namespace
}  // namespace tarn::audio
