// The sync-light thread writing two keyboard objects' LEDs, each connected
// to its own virtual keyboard through the real transport.
#include "lighting/sync_light_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "device/hid_path.h"
#include "device/keyboard/keyboard_device.h"
#include "emulator/virtual_keyboard.h"
#include "platform/debug_output.h"

namespace tarn::lighting {
namespace {

using emu::KeyboardLink;

template <typename Pred>
bool WaitFor(Pred pred, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pred();
}

class SyncLightThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      std::string node = m_keyboards[i].Plug(m_bus, KeyboardLink::Cable, "cable" + std::to_string(i));
      ASSERT_TRUE(m_devices[i].OpenCommandLink(false, MakeHidInterfacePath(0x320F, 0x5055, 1, 4, node)));
      m_devices[i].SetLedCount(104);
    }
  }
  void TearDown() override {
    m_thread.Stop();
    for (auto& d : m_devices) d.CloseCommandLinks();
  }

  emu::CVirtualBus m_bus;
  emu::CVirtualKeyboard m_keyboards[2];
  keyboard::CVantorKeyboardDevice m_devices[2];
  CSyncLightThread m_thread;
};

TEST_F(SyncLightThreadTest, TwoKeyboardsShowTheSameStepWhileTheyTakePart) {
  m_thread.SetDevices({&m_devices[0], &m_devices[1]});
  m_thread.SetParams(SyncLightParams{kSyncStatic, 4, 4, 0, 0, 10, 20, 30});
  m_devices[0].m_cmdChannel.m_bSyncLight = 1;
  m_devices[1].m_cmdChannel.m_bSyncLight = 1;
  m_thread.Start();
  const uint32_t expected = MakeLedEntry(10, 20, 30, 255);
  ASSERT_TRUE(
      WaitFor([&] { return m_devices[0].GetLedColor(103) == expected && m_devices[1].GetLedColor(0) == expected; }));
  for (int i = 0; i < 104; ++i) {
    ASSERT_EQ(m_devices[0].GetLedColor(i), expected) << i;
    ASSERT_EQ(m_devices[1].GetLedColor(i), expected) << i;
  }

  // The second keyboard leaves: it keeps what it had, the first follows new
  // parameters.
  m_devices[1].m_cmdChannel.m_bSyncLight = 0;
  m_thread.SetParams(SyncLightParams{kSyncStatic, 2, 4, 0, 0, 1, 2, 3});
  const uint32_t next = MakeLedEntry(1, 2, 3, 135);
  ASSERT_TRUE(WaitFor([&] { return m_devices[0].GetLedColor(50) == next; }));
  EXPECT_EQ(m_devices[1].GetLedColor(50), expected);

  // A closed channel takes no part either.
  m_devices[1].m_cmdChannel.m_bSyncLight = 1;
  m_devices[1].CloseCommandLinks();
  m_thread.SetParams(SyncLightParams{kSyncOff, 2, 4, 0, 0, 1, 2, 3});
  ASSERT_TRUE(WaitFor([&] { return m_devices[0].GetLedColor(50) == 0; }));
  EXPECT_EQ(m_devices[1].GetLedColor(50), expected);
}

TEST_F(SyncLightThreadTest, IdlesWithoutDevicesAndStopsAtOnce) {
  std::string lines;
  SetDebugSink([&](const std::string& line) { lines += line + "\n"; });
  m_thread.SetDevices({&m_devices[0], &m_devices[1]});
  m_thread.Start();
  ASSERT_TRUE(WaitFor([&] { return m_thread.IdleWaits() > 0; }));
  m_thread.Stop();
  SetDebugSink({});
  // The idle second is a wait on the stop event, not a sleep: the thread
  // ends within the stop's wait.
  EXPECT_NE(lines.find(CWorkerThread::kEndedLine), std::string::npos);
  EXPECT_EQ(m_thread.Steps(), 0u);
  EXPECT_NE(lines.find("同步灯光线程设定退出"), std::string::npos);
  EXPECT_EQ(m_devices[0].GetLedColor(0), 0u);
}

// Devices joining while the thread idles are stepped at once when it is
// woken, not at the end of its idle second.
TEST_F(SyncLightThreadTest, AWakeEndsTheIdleWait) {
  m_thread.SetDevices({&m_devices[0], &m_devices[1]});
  m_thread.SetParams(SyncLightParams{kSyncStatic, 4, 4, 0, 0, 10, 20, 30});
  m_thread.Start();
  ASSERT_TRUE(WaitFor([&] { return m_thread.IdleWaits() > 0; }));
  const uint64_t idle = m_thread.IdleWaits();
  ASSERT_TRUE(WaitFor([&] { return m_thread.IdleWaits() > idle; }));  // a new idle second has just begun
  m_devices[0].m_cmdChannel.m_bSyncLight = 1;
  m_thread.Wake();
  EXPECT_TRUE(WaitFor([&] { return m_thread.Steps() > 0; }, CSyncLightThread::kIdleWaitMs / 2));
}

// Between two steps there is nothing to do: the thread sleeps from one step
// to the next (speed 0 steps every 28 ticks, about 440 ms) instead of looking
// at each of the 64 ticks a second.
TEST_F(SyncLightThreadTest, SleepsFromOneStepToTheNext) {
  m_thread.SetDevices({&m_devices[0]});
  m_thread.SetParams(SyncLightParams{kSyncColourCycle, 4, 0, 0, 0, 10, 20, 30});
  m_devices[0].m_cmdChannel.m_bSyncLight = 1;
  m_thread.Start();
  ASSERT_TRUE(WaitFor([&] { return m_thread.Steps() >= 1; }));
  const uint64_t steps = m_thread.Steps(), passes = m_thread.Passes();
  ASSERT_TRUE(WaitFor([&] { return m_thread.Steps() >= steps + 3; }));
  // A late wake still steps; at most one pass may find the step not yet due.
  EXPECT_LE(m_thread.Passes() - passes, m_thread.Steps() - steps + 1);
}

}  // namespace
}  // namespace tarn::lighting
