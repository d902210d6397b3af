// Starting the capture program on demand, with the real program against a
// private sound server and a bus server standing in for the main window.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "audio/capture_launcher.h"
#include "platform/bus_names.h"
#include "platform/message_bus.h"
#include "tests/audio/main_window_stand_in.h"
#include "tests/audio/private_sound_server.h"

#ifndef TARN_AUDIO_PROGRAM
#error "TARN_AUDIO_PROGRAM must name the capture program"
#endif

namespace tarn::audio {
namespace {

using test::CMainWindowStandIn;
using test::CPrivateSoundServer;

// Upper bound in milliseconds for every wait in this file; a wait that reaches it counts as a
// failure of the check that wraps it.
constexpr int kWaitMs = 10000;

// Calls done every 10 ms until it returns true, and returns false only once timeoutMs has passed.
// done is checked before the deadline, so a condition that already holds returns true at once,
// even with a timeout of zero.
template <class Fn>
bool WaitUntil(Fn done, int timeoutMs = kWaitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Signal 0 sends nothing and only reports whether the process exists. The pid > 0 guard stops -1
// or 0 from reaching kill, where they would address process groups. A child that has ended but not
// been reaped still exists for kill, so a false result also shows the launcher has waited for it.
bool Alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

class CaptureLauncher : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!m_sound.Start(reason)) GTEST_SKIP() << reason;
    ASSERT_TRUE(m_window.Start());
  }

  CCaptureLauncher MakeLauncher(std::string program = TARN_AUDIO_PROGRAM, std::vector<std::string> args = {}) {
    return CCaptureLauncher(
        std::move(program), std::move(args), [this] { return m_window.Server().HasPeer(kAudioRecordPeer); },
        [this](int64_t code) {
          // Counted before the send, so an attempt whose send fails still counts.
          ++m_nTold;
          m_window.Server().SendToNamed(kAudioRecordPeer, BusMessage{kToolMessage19Name, code, 0, {}});
        });
  }

  CPrivateSoundServer m_sound;
  CMainWindowStandIn m_window;
  int m_nTold = 0;
};

TEST_F(CaptureLauncher, OneCopyWhileWantedEndedByTheQuitMessage) {
  CCaptureLauncher launcher = MakeLauncher();
  launcher.SetWanted(true);
  // Running is checked straight after SetWanted(true), so the start happens inside that call, not
  // in a later Poll.
  ASSERT_TRUE(launcher.Running());
  const pid_t pid = launcher.Pid();
  ASSERT_TRUE(WaitUntil([&] { return m_window.Server().HasPeer(kAudioRecordPeer); }));
  SoundFrame frame;
  // Any frame at all will do: its arrival shows the started copy is capturing and reaching the
  // bus.
  EXPECT_TRUE(m_window.WaitFor([](const SoundFrame&) { return true; }, frame, kWaitMs));
  // Asked again (another device, the same mode chosen twice): still one copy.
  launcher.SetWanted(true);
  // A second request plus a Poll must keep the same process and a start count of 1.
  launcher.Poll();
  EXPECT_EQ(launcher.Pid(), pid);
  EXPECT_EQ(launcher.StartCount(), 1);

  // Running and Alive are checked straight after, so SetWanted(false) returns only once the
  // process has ended and been reaped, after exactly one quit message.
  launcher.SetWanted(false);
  EXPECT_FALSE(launcher.Running());
  EXPECT_FALSE(Alive(pid));
  EXPECT_EQ(m_nTold, 1);
  // The bus server may notice the disconnect after the process is gone, so this is waited for
  // rather than checked once.
  EXPECT_TRUE(WaitUntil([&] { return !m_window.Server().HasPeer(kAudioRecordPeer); }));
}

// A client registered as kAudioRecordPeer makes the presence check true before any start. The
// launcher then starts nothing, and on SetWanted(false) sends no quit message to a program it did
// not start.
TEST_F(CaptureLauncher, UsesACaptureProgramAlreadyOnTheBus) {
  CMessageBusClient other;
  ASSERT_TRUE(other.Connect(DefaultBusPath(), kAudioRecordPeer));
  ASSERT_TRUE(WaitUntil([&] { return m_window.Server().HasPeer(kAudioRecordPeer); }));
  CCaptureLauncher launcher = MakeLauncher();
  launcher.SetWanted(true);
  EXPECT_FALSE(launcher.Running());
  EXPECT_EQ(launcher.StartCount(), 0);
  launcher.SetWanted(false);
  EXPECT_EQ(m_nTold, 0);  // not ours to end
}

// /bin/sleep never reads the bus, so the one quit message is ignored. The process is still gone
// when SetWanted(false) returns, which shows the launcher ends it by a signal instead.
TEST_F(CaptureLauncher, AProgramThatIgnoresTheQuitMessageGetsASignal) {
  CCaptureLauncher launcher = MakeLauncher("/bin/sleep", {"60"});
  launcher.SetWanted(true);
  ASSERT_TRUE(launcher.Running());
  const pid_t pid = launcher.Pid();
  launcher.SetWanted(false);
  EXPECT_FALSE(launcher.Running());
  EXPECT_FALSE(Alive(pid));
  EXPECT_EQ(m_nTold, 1);
}

TEST_F(CaptureLauncher, EndsItsProgramWhenDestroyed) {
  // Kept outside the block because the launcher is destroyed at its closing brace.
  pid_t pid = -1;
  {
    CCaptureLauncher launcher = MakeLauncher();
    launcher.SetWanted(true);
    pid = launcher.Pid();
    ASSERT_TRUE(WaitUntil([&] { return m_window.Server().HasPeer(kAudioRecordPeer); }));
  }
  EXPECT_FALSE(Alive(pid));
}

// PULSE_SERVER points at a socket path under TARN_TEST_HOME where nothing listens, and the started
// program inherits it. The old value is copied first because setenv may overwrite the storage that
// getenv's pointer refers to.
TEST(CaptureLauncherWithoutServer, OneAttemptUntilTheModeIsChosenAgain) {
  const char* previous = getenv("PULSE_SERVER");
  const std::string saved = previous != nullptr ? previous : "";
  setenv("PULSE_SERVER", ("unix:" + std::string(getenv("TARN_TEST_HOME")) + "/no-server").c_str(), 1);
  // The presence check is always false and quitting does nothing, so only starting the program and
  // its exit are under test.
  CCaptureLauncher launcher(TARN_AUDIO_PROGRAM, {}, [] { return false; }, [](int64_t) {});
  launcher.SetWanted(true);
  // Poll is what notices the program has exited and records the missing server, so it is called on
  // each check.
  ASSERT_TRUE(WaitUntil([&] {
    launcher.Poll();
    return launcher.NoSoundServer();
  }));
  EXPECT_FALSE(launcher.Running());
  // While the missing server is on record, five more requests start nothing, leaving the count at
  // 1.
  for (int i = 0; i < 5; ++i) {
    launcher.SetWanted(true);
    launcher.Poll();
  }
  EXPECT_EQ(launcher.StartCount(), 1);
  EXPECT_FALSE(launcher.Running());
  // Leaving the mode and choosing it again tries once more.
  launcher.SetWanted(false);
  // Leaving the mode clears the record, so the next request starts a second copy.
  EXPECT_FALSE(launcher.NoSoundServer());
  launcher.SetWanted(true);
  EXPECT_EQ(launcher.StartCount(), 2);
  // Ends whatever the second attempt left running before the environment is put back.
  launcher.Stop();
  // The variable is restored if it was set and removed if it was not, so later tests see the
  // environment as it was.
  if (previous != nullptr)
    setenv("PULSE_SERVER", saved.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace tarn::audio
