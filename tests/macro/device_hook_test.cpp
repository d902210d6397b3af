/*
 * Runs CDeviceHook end to end against a virtual X server. The server injects keys and button
 * clicks, a capture made by the hook's factory turns them into hook calls, and the hook posts
 * those calls to a fake UI thread that the test pumps. CRecordingTarget feeds each call into a
 * CMacroRecorder, so the assertions read finished macro rows. Each test installs through Install,
 * injects input, then pumps until a condition holds before it checks rows, grab state or how the
 * capture ended.
 */
#include "macro/device_hook.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "macro/macro_event.h"
#include "macro/macro_recorder.h"
#include "tests/support/xvfb_server.h"

namespace tarn {
namespace {

// Plays the UI thread: posted functions run when the test pumps.
class CUiThread {
 public:
  // Hands out the poster the hook uses. Each posted function is queued under the lock and the pump
  // is woken, so posted work runs only on the thread that calls PumpUntil.
  CDeviceHook::Post Post() {
    return [this](std::function<void()> work) {
      std::lock_guard<std::mutex> lock(m_lock);
      m_work.push_back(std::move(work));
      m_signal.notify_all();
    };
  }
  // Runs posted work until done() holds (generous limit for a loaded machine).
  bool PumpUntil(const std::function<bool()>& done) {
    // The deadline covers the whole call, not each batch, so a stream of unrelated work cannot
    // keep the pump waiting past ten seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      std::unique_lock<std::mutex> lock(m_lock);
      // On timeout the result is whatever done() says now, so work that met the condition just
      // before the deadline still passes.
      if (!m_signal.wait_until(lock, until, [this] { return !m_work.empty(); })) return done();
      // The batch is moved out and the member is cleared, because a moved-from deque has no
      // guaranteed contents. The batch then runs with the lock released, so posted work may post
      // more without deadlocking.
      std::deque<std::function<void()>> work = std::move(m_work);
      m_work.clear();
      lock.unlock();
      for (auto& w : work) w();
    }
    return true;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_signal;
  std::deque<std::function<void()>> m_work;
};

// A target that records the way the macro editor does.
class CRecordingTarget : public IHookTarget {
 public:
  // Keys and buttons are counted before recording, so tests can wait on arrivals even when the
  // recorder drops them, as it does with the stop click.
  void OnHookKey(int mode, const HookKey& key) override {
    ++keys;
    recorder.OnKey(key.down, key.code, key.tick);
  }
  void OnHookMouse(int mode, const HookMouse& mouse) override {
    ++buttons;
    // stopButton goes with every button so the recorder can leave out clicks inside it.
    recorder.OnMouse(mouse.message, mouse.xButton, mouse.hasPoint, mouse.x, mouse.y, stopButton, mouse.tick);
  }
  void OnHookEnded(CaptureEnd why) override { ended = why; }

  CMacroEventList list;
  CMacroRecorder recorder{list};
  // The click the tests send at (650, 420) is meant to land inside this rectangle.
  ScreenRect stopButton{600, 400, 700, 440};
  int keys = 0;
  int buttons = 0;
  // Stays None until the hook reports an end, so a test can tell a capture that ended itself from
  // one still running.
  CaptureEnd ended = CaptureEnd::None;
};

class DeviceHookTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every test here needs the virtual X server; without it the test is skipped with the server's
    // reason rather than failed.
    if (!m_server.Ready()) GTEST_SKIP() << m_server.Why();
  }
  bool Install(int mode) {
    // The recorder begins before the hook is installed, so no early event reaches an idle
    // recorder. Ignoring time keeps every delay at 0, so rows compare on type and button only.
    m_target.recorder.Begin(kRecordIgnoreTime, mode, 0);
    std::string why;
    const bool ok = m_hook.InstallHooks(0, mode, &m_target, true, true, &why);
    EXPECT_TRUE(ok) << why;
    return ok;
  }

  test::CXvfbServer m_server;
  CUiThread m_ui;
  // The factory reads this each time the hook starts a capture, not when the hook is built, so a
  // test may change it before InstallHooks.
  std::string m_display = m_server.Name();
  // Declared after m_ui, so the poster it keeps refers to a live object and is destroyed first.
  CDeviceHook m_hook{[this] { return std::unique_ptr<IInputCapture>(MakeRecordCapture(SystemClock(), m_display)); },
                     m_ui.Post()};
  CRecordingTarget m_target;
};

TEST_F(DeviceHookTest, InjectedKeysBecomeMacroEvents) {
  struct Row {
    uint16_t linuxKey;
    int type;
    int button;
  };
  const Row rows[] = {
      {KEY_A, kMacroKey, 0x04},          {KEY_M, kMacroKey, 0x10},      {KEY_RIGHTCTRL, kMacroModifier, 0x10},
      {KEY_RIGHTALT, kMacroModifier, 0x40}, {KEY_LEFTSHIFT, kMacroModifier, 0x02}, {KEY_UP, kMacroKey, 0x52},
      {KEY_LEFT, kMacroKey, 0x50},       {KEY_DOWN, kMacroKey, 0x51},   {KEY_KPENTER, kMacroKey, 0x58},
      {KEY_CAPSLOCK, kMacroKey, 0x39},
  };
  ASSERT_TRUE(Install(kHookRecordAppend));
  // Each tap is a press and a release, so ten rows give twenty macro events in the same order.
  for (const Row& row : rows) m_server.Tap(row.linuxKey);
  ASSERT_TRUE(m_ui.PumpUntil([&] { return m_target.list.Size() >= std::size(rows) * 2; }));
  // The exact count rules out extra rows, such as a duplicate press, arriving alongside the
  // expected ones.
  ASSERT_EQ(m_target.list.Size(), std::size(rows) * 2);
  for (size_t i = 0; i < std::size(rows); ++i) {
    for (int half = 0; half < 2; ++half) {
      // Row i's press sits at index 2i and its release at 2i+1.
      const Json::Value& e = m_target.list.Events()[i * 2 + half];
      EXPECT_EQ(e["Type"].asInt(), rows[i].type) << rows[i].linuxKey;
      EXPECT_EQ(e["Button"].asInt(), rows[i].button) << rows[i].linuxKey;
      EXPECT_EQ(IsPressEvent(e), half == 0) << rows[i].linuxKey;
    }
  }
  // The table tapped Caps Lock once; a second tap puts the server's lock state back for later
  // tests.
  m_server.Tap(KEY_CAPSLOCK);
  m_hook.UninstallHooks();
}

TEST_F(DeviceHookTest, AHeldKeyIsOnePressAndOneRelease) {
  ASSERT_TRUE(Install(kHookRecordAppend));
  m_server.Key(KEY_A, true);
  // Long enough for the server's auto-repeat to start.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  m_server.Key(KEY_A, false);
  m_server.Tap(KEY_B);
  // Tapping B afterwards marks the end. Once the last row is B's release (Button 5), every earlier
  // event has been handled, including any repeats.
  ASSERT_TRUE(m_ui.PumpUntil([&] { return m_target.list.Size() >= 4 && m_target.list.Events().back()["Button"] == 5; }));
  // Four rows: A press, A release, B press, B release. The auto-repeats in between added nothing.
  ASSERT_EQ(m_target.list.Size(), 4u);
  EXPECT_EQ(m_target.list.Events()[0]["Button"].asInt(), 0x04);
  EXPECT_EQ(m_target.list.Events()[1]["Action"].asString(), "up");
}

TEST_F(DeviceHookTest, ButtonsBecomeRowsAndTheStopClickIsLeftOut) {
  struct Row {
    unsigned xButton;
    int button;  // 0: no row
  };
  // X buttons 4 and 5 give no row, so expected grows by two only for the other five.
  const Row rows[] = {{1, 0x01}, {2, 0x04}, {3, 0x02}, {4, 0}, {5, 0}, {8, 0x08}, {9, 0x10}};
  ASSERT_TRUE(Install(kHookRecordAppend));
  m_server.MoveTo(50, 50);
  size_t expected = 0;
  for (const Row& row : rows) {
    m_server.Button(row.xButton, true);
    m_server.Button(row.xButton, false);
    if (row.button != 0) expected += 2;
  }
  m_server.MoveTo(650, 420);  // on the stop button
  m_server.Button(1, true);
  m_server.Button(1, false);
  m_server.Tap(KEY_B);  // marker
  // Two keys mean B's press and release reached the target. Since events arrive in order, the stop
  // click before them did too.
  ASSERT_TRUE(m_ui.PumpUntil([&] { return m_target.keys >= 2; }));
  // The stop click reached the target but added no rows, so only the button rows and B's two
  // remain.
  ASSERT_EQ(m_target.list.Size(), expected + 2);
  size_t at = 0;
  for (const Row& row : rows) {
    if (row.button == 0) continue;
    for (bool press : {true, false}) {
      const Json::Value& e = m_target.list.Events()[at++];
      EXPECT_EQ(e["Type"].asInt(), kMacroMouseButton);
      EXPECT_EQ(e["Button"].asInt(), row.button) << row.xButton;
      EXPECT_EQ(IsPressEvent(e), press);
    }
  }
  EXPECT_EQ(m_target.list.Events()[at]["Button"].asInt(), 0x05);  // B: the stop click added nothing
}

TEST_F(DeviceHookTest, KeyCaptureModeKeepsKeysAndGetsNoButtons) {
  // A client holding focus shows whether kept keys leak to other programs.
  test::CFocusedClient client(m_server.Name());
  // Single-key mode keeps the keyboard: HoldsGrab is true while installed, and the client gets no
  // presses.
  ASSERT_TRUE(Install(kHookSingleKey));
  EXPECT_TRUE(m_hook.HoldsGrab());
  m_server.Tap(KEY_C);
  m_server.Button(3, true);
  m_server.Button(3, false);
  m_server.Tap(KEY_D);
  // Four keys are C and D, each pressed and released. The right-button click between them produces
  // no target call.
  ASSERT_TRUE(m_ui.PumpUntil([&] { return m_target.keys >= 4; }));
  EXPECT_EQ(m_target.buttons, 0);
  EXPECT_EQ(client.Presses(), 0);
  // Uninstalling releases the grab, after which the focused client receives the next C press.
  EXPECT_TRUE(m_hook.UninstallHooks());
  EXPECT_FALSE(m_hook.HoldsGrab());
  EXPECT_FALSE(m_server.KeyboardGrabbedElsewhere());
  m_server.Tap(KEY_C);
  EXPECT_EQ(client.WaitForPresses(1), 1);
}

// The keyboard grab leaves the program's window inactive; a press on another
// program is then what tells that the user went on, and the desktop gets its
// keyboard back at once.
TEST_F(DeviceHookTest, KeyCaptureEndsAtAButtonPressedOnAnotherProgram) {
  // Points with x 0..199 and y 0..99 count as the program's own window; clicks there leave the
  // capture running.
  m_hook.SetOwnWindowTest([](int x, int y) { return x >= 0 && x < 200 && y >= 0 && y < 100; });
  ASSERT_TRUE(Install(kHookSingleKey));
  m_server.MoveTo(150, 50);  // on the program's own window
  m_server.Button(1, true);
  m_server.Button(1, false);
  m_server.Tap(KEY_C);
  // The click on the own window did not end the capture, since C still arrives after it.
  ASSERT_TRUE(m_ui.PumpUntil([&] { return m_target.keys >= 2; }));
  EXPECT_TRUE(m_hook.IsInstalled());
  m_server.MoveTo(400, 300);
  m_server.Button(1, true);
  // The press alone, elsewhere, ends the capture. The hook uninstalls itself and reports
  // Deactivated without passing the button on.
  ASSERT_TRUE(m_ui.PumpUntil([&] { return !m_hook.IsInstalled(); }));
  EXPECT_EQ(m_target.ended, CaptureEnd::Deactivated);
  EXPECT_EQ(m_target.buttons, 0);
  EXPECT_FALSE(m_server.KeyboardGrabbedElsewhere());
  // Releases the button so the server is not left with it held.
  m_server.Button(1, false);
}

TEST_F(DeviceHookTest, AFailedStartInstallsNothingAndSaysWhy) {
  // The factory reads m_display at install time, so this is the display the capture tries to open.
  m_display = ":4097";
  std::string why;
  EXPECT_FALSE(m_hook.InstallHooks(0, kHookRecordAppend, &m_target, true, true, &why));
  // The same reason the record capture gives on its own comes back, and nothing stays installed.
  EXPECT_EQ(why, "capture_text_no_display");
  EXPECT_FALSE(m_hook.IsInstalled());
}

}  // namespace
}  // namespace tarn
