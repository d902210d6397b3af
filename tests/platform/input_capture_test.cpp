/*
 * Tests how input capture is chosen and how its back ends behave: ChooseCaptureBackend's table,
 * the DecodeEvdevEvent mapping, the evdev capture where input nodes are readable, and the record
 * capture against a virtual X server. CCollector is the sink each capture feeds from its own
 * thread, and the test thread waits on it with a timeout. The record tests check key codes, button
 * events with their pointer position, and that kept keys reach no other client until Stop. They
 * also check self-ending on idle or a silent UI, and the failure reasons.
 */
#include "platform/input_capture.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/xvfb_server.h"

namespace tarn {
namespace {

// What a capture delivered, waited for from the test thread.
class CCollector {
 public:
  // Each delivered event is appended under the lock and wakes any waiter, because delivery comes
  // from the capture's thread.
  IInputCapture::Sink Sink() {
    return [this](const InputEvent& event) {
      std::lock_guard<std::mutex> lock(m_lock);
      m_events.push_back(event);
      m_signal.notify_all();
    };
  }
  // Waits (generously) until at least count events arrived.
  std::vector<InputEvent> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(m_lock);
    // After ten seconds it returns whatever has arrived, so a test asserting the size fails
    // instead of hanging.
    m_signal.wait_for(lock, std::chrono::seconds(10), [&] { return m_events.size() >= count; });
    return m_events;
  }
  std::vector<InputEvent> Take() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Hands back everything and leaves the list empty, clearing earlier arrivals between cases.
    return std::exchange(m_events, {});
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_signal;
  std::vector<InputEvent> m_events;
};

TEST(CaptureChoice, FollowsSessionAndOverride) {
  struct Case {
    CaptureFacts facts;
    CaptureBackend expected;
  };
  // Without an override, outside Wayland the second fact picks Record; otherwise a true third fact
  // picks Evdev, and failing both gives Window. In both Wayland cases Record is passed over.
  const Case cases[] = {
      {{"", false, true, false}, CaptureBackend::Record},
      {{"", false, true, true}, CaptureBackend::Record},
      {{"", true, true, true}, CaptureBackend::Evdev},     // XWayland's RECORD sees X clients only
      {{"", true, false, false}, CaptureBackend::Window},  // Wayland, /dev/input not readable
      {{"", false, false, true}, CaptureBackend::Evdev},   // console
      {{"", false, false, false}, CaptureBackend::Window},
      {{"evdev", false, true, false}, CaptureBackend::Evdev},
      {{"window", false, true, true}, CaptureBackend::Window},
      {{"record", true, false, true}, CaptureBackend::Record},
      {{"bogus", false, true, false}, CaptureBackend::Record},  // an unknown override is ignored
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseCaptureBackend(c.facts), c.expected) << c.facts.override << " wayland " << c.facts.wayland;
  }
}

TEST(EvdevDecoding, KeysAndButtonsWithoutRepeat) {
  struct Case {
    uint16_t type;
    uint16_t code;
    int32_t value;
    bool delivered;
    InputKind kind;
    bool press;
    uint16_t key;
    InputButton button;
  };
  // A value of 2 is an auto-repeat and gives nothing. Key events carry their code with no button,
  // button events map to an InputButton with key 0, and touch, wheel, scan and sync events give
  // nothing.
  const Case cases[] = {
      {EV_KEY, KEY_A, 1, true, InputKind::Key, true, KEY_A, InputButton::None},
      {EV_KEY, KEY_A, 0, true, InputKind::Key, false, KEY_A, InputButton::None},
      {EV_KEY, KEY_A, 2, false, InputKind::Key, false, 0, InputButton::None},  // auto-repeat
      {EV_KEY, KEY_RIGHTCTRL, 1, true, InputKind::Key, true, KEY_RIGHTCTRL, InputButton::None},
      {EV_KEY, KEY_KPENTER, 0, true, InputKind::Key, false, KEY_KPENTER, InputButton::None},
      {EV_KEY, BTN_LEFT, 1, true, InputKind::Button, true, 0, InputButton::Left},
      {EV_KEY, BTN_RIGHT, 0, true, InputKind::Button, false, 0, InputButton::Right},
      {EV_KEY, BTN_MIDDLE, 1, true, InputKind::Button, true, 0, InputButton::Middle},
      {EV_KEY, BTN_SIDE, 1, true, InputKind::Button, true, 0, InputButton::Back},
      {EV_KEY, BTN_EXTRA, 1, true, InputKind::Button, true, 0, InputButton::Forward},
      {EV_KEY, BTN_TOUCH, 1, false, InputKind::Key, false, 0, InputButton::None},
      {EV_REL, REL_WHEEL, 1, false, InputKind::Key, false, 0, InputButton::None},
      {EV_MSC, MSC_SCAN, 30, false, InputKind::Key, false, 0, InputButton::None},
      {EV_SYN, SYN_REPORT, 0, false, InputKind::Key, false, 0, InputButton::None},
  };
  for (const Case& c : cases) {
    std::optional<InputEvent> event = DecodeEvdevEvent(c.type, c.code, c.value);
    // An ASSERT, so a missing event stops the case before the optional is dereferenced.
    ASSERT_EQ(event.has_value(), c.delivered) << c.type << "/" << c.code << "/" << c.value;
    if (!event) continue;
    EXPECT_EQ(event->kind, c.kind);
    EXPECT_EQ(event->press, c.press);
    EXPECT_EQ(event->key, c.key);
    EXPECT_EQ(event->button, c.button);
  }
}

TEST(EvdevCapture, RealNodesWhereReadable) {
  // Skipped rather than failed on machines where this user can open no keyboard node.
  if (!EvdevReadable()) GTEST_SKIP() << "no keyboard under /dev/input can be opened by this user";
  std::unique_ptr<CInputCaptureBase> capture = MakeEvdevCapture(SystemClock());
  CCollector events;
  std::string why;
  // Started without keeping keys, so no grab is expected.
  ASSERT_TRUE(capture->Start(false, events.Sink(), &why)) << why;
  EXPECT_TRUE(capture->IsRunning());
  EXPECT_FALSE(capture->HoldsGrab());
  capture->Stop();
  EXPECT_FALSE(capture->IsRunning());
}

TEST(EvdevCapture, FolderWithoutKeyboardsSaysWhy) {
  // A folder that does not exist holds no keyboards. Start fails with the no-input reason even
  // though keys would be kept, and no grab is left behind.
  std::unique_ptr<CInputCaptureBase> capture = MakeEvdevCapture(SystemClock(), "/nonexistent-input");
  CCollector events;
  std::string why;
  EXPECT_FALSE(capture->Start(true, events.Sink(), &why));
  EXPECT_EQ(why, "capture_text_no_input");
  EXPECT_FALSE(capture->IsRunning());
  EXPECT_FALSE(capture->HoldsGrab());
}

class RecordCaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!m_server.Ready()) GTEST_SKIP() << m_server.Why();
    // Made only once the server is ready. TearDown checks for null because a skipped SetUp leaves
    // it unset.
    m_capture = MakeRecordCapture(SystemClock(), m_server.Name());
  }
  void TearDown() override {
    // Stops any running capture so a failed assertion does not leave the keyboard grabbed for the
    // next test.
    if (m_capture) m_capture->Stop();
  }
  bool Start(bool keepKeys) {
    std::string why;
    // The failure reason is streamed with the assertion.
    const bool started = m_capture->Start(keepKeys, m_events.Sink(), &why);
    EXPECT_TRUE(started) << why;
    return started;
  }
  void KeepBeating() { m_capture->Beat(); }

  test::CXvfbServer m_server;
  std::unique_ptr<CInputCaptureBase> m_capture;
  CCollector m_events;
};

TEST_F(RecordCaptureTest, KeysArriveAsLinuxCodes) {
  ASSERT_TRUE(Start(true));
  const uint16_t keys[] = {KEY_A, KEY_Z, KEY_RIGHTCTRL, KEY_RIGHTALT, KEY_UP, KEY_LEFT, KEY_KPENTER, KEY_CAPSLOCK};
  // Sent right after Start returns: the context is live, nothing is lost.
  for (uint16_t key : keys) m_server.Tap(key);
  // Each key gives a press then a release, delivered as Linux key codes in tap order.
  std::vector<InputEvent> got = m_events.WaitFor(std::size(keys) * 2);
  ASSERT_EQ(got.size(), std::size(keys) * 2);
  for (size_t i = 0; i < std::size(keys); ++i) {
    for (int half = 0; half < 2; ++half) {
      const InputEvent& event = got[i * 2 + half];
      EXPECT_EQ(event.kind, InputKind::Key);
      EXPECT_EQ(event.key, keys[i]) << i;
      EXPECT_EQ(event.press, half == 0) << i;
    }
  }
}

TEST_F(RecordCaptureTest, ButtonsWithTheirPointAndNoWheel) {
  // Keys are not kept here; buttons arrive all the same.
  ASSERT_TRUE(Start(false));
  m_server.MoveTo(321, 123);
  struct Row {
    unsigned xButton;
    InputButton button;
  };
  // X buttons 4 to 7, the wheel ones, give no event; the others map to the named button.
  const Row rows[] = {{1, InputButton::Left},
                      {4, InputButton::None},
                      {2, InputButton::Middle},
                      {5, InputButton::None},
                      {3, InputButton::Right},
                      {6, InputButton::None},
                      {7, InputButton::None},
                      {8, InputButton::Back},
                      {9, InputButton::Forward}};
  size_t expected = 0;
  for (const Row& row : rows) {
    m_server.Button(row.xButton, true);
    m_server.Button(row.xButton, false);
    if (row.button != InputButton::None) expected += 2;
  }
  m_server.Tap(KEY_B);  // a marker: everything before it has been seen
  std::vector<InputEvent> got = m_events.WaitFor(expected + 2);
  ASSERT_EQ(got.size(), expected + 2);
  size_t at = 0;
  for (const Row& row : rows) {
    if (row.button == InputButton::None) continue;
    for (bool press : {true, false}) {
      const InputEvent& event = got[at++];
      EXPECT_EQ(event.kind, InputKind::Button);
      EXPECT_EQ(event.button, row.button) << row.xButton;
      EXPECT_EQ(event.press, press);
      // Every button event carries the pointer position the server had, here (321, 123).
      EXPECT_TRUE(event.hasPoint);
      EXPECT_EQ(event.x, 321);
      EXPECT_EQ(event.y, 123);
    }
  }
  EXPECT_EQ(got[at].key, KEY_B);
}

TEST_F(RecordCaptureTest, KeptKeysReachNoClientUntilStopAndLocksStillToggle) {
  test::CFocusedClient client(m_server.Name());
  m_server.Tap(KEY_Q);
  ASSERT_EQ(client.WaitForPresses(1), 1) << "the focused client gets keys before the capture";

  ASSERT_TRUE(Start(true));
  // Keeping keys takes a keyboard grab that the server reports as held by another client.
  EXPECT_TRUE(m_capture->HoldsGrab());
  EXPECT_TRUE(m_server.KeyboardGrabbedElsewhere());
  const bool capsBefore = m_server.CapsLocked();
  m_server.Tap(KEY_SPACE);
  m_server.Tap(KEY_W);
  m_server.Tap(KEY_CAPSLOCK);
  ASSERT_EQ(m_events.WaitFor(6).size(), 6u);  // the server has handled all three
  // Only the Q sent before Start reached the client.
  EXPECT_EQ(client.Presses(), 1);
  EXPECT_NE(m_server.CapsLocked(), capsBefore) << "Caps Lock toggles while keys are kept";

  m_capture->Stop();
  EXPECT_FALSE(m_capture->HoldsGrab());
  EXPECT_FALSE(m_capture->IsRunning());
  EXPECT_FALSE(m_server.KeyboardGrabbedElsewhere());
  m_server.Tap(KEY_E);
  m_server.Tap(KEY_R);
  EXPECT_EQ(client.WaitForPresses(3), 3) << "every key after the stop";
  m_server.Tap(KEY_CAPSLOCK);  // back as it was
}

TEST_F(RecordCaptureTest, EndsItselfWhenIdleOrTheUiIsSilent) {
  struct Case {
    CaptureLimits limits;
    bool beat;
    CaptureEnd expected;
  };
  // With beats running, the 300 in the first limit ends the capture as Idle. With no beats, the
  // 300 in the second ends it as UiSilent. The other limit is set high enough not to fire first.
  const Case cases[] = {
      {{300, 600000}, true, CaptureEnd::Idle},
      {{600000, 300}, false, CaptureEnd::UiSilent},
  };
  for (const Case& c : cases) {
    m_capture->SetLimits(c.limits);
    m_events.Take();
    ASSERT_TRUE(Start(true));
    // Beats every 20 ms stand for a live UI; when beat is false the thread exits at once.
    std::atomic<bool> beating{c.beat};
    std::thread beater([&] {
      while (beating) {
        m_capture->Beat();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    // No input is sent, so the only event is the Ended notice.
    std::vector<InputEvent> got = m_events.WaitFor(1);
    // Waits up to five seconds (500 × 10 ms) for the capture to stop itself before the beats end.
    for (int i = 0; i < 500 && m_capture->IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    beating = false;
    beater.join();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, InputKind::Ended);
    EXPECT_EQ(got[0].end, c.expected);
    EXPECT_FALSE(m_capture->HoldsGrab());
    EXPECT_FALSE(m_capture->IsRunning());
    EXPECT_FALSE(m_server.KeyboardGrabbedElsewhere());
    // Stop is called after a self-ended capture, before the next case restarts it.
    m_capture->Stop();
  }
}

TEST_F(RecordCaptureTest, AKeyboardHeldElsewhereLeavesTheCaptureIdle) {
  // The server's own hold on the keyboard makes the capture's grab fail.
  ASSERT_TRUE(m_server.HoldKeyboard(true));
  std::string why;
  EXPECT_FALSE(m_capture->Start(true, m_events.Sink(), &why));
  // Start reports the grab failure and leaves nothing running or grabbed.
  EXPECT_EQ(why, "capture_text_grab_failed");
  EXPECT_FALSE(m_capture->IsRunning());
  EXPECT_FALSE(m_capture->HoldsGrab());
  m_server.HoldKeyboard(false);
  ASSERT_TRUE(Start(true));  // and it starts once the keyboard is free
  m_server.Tap(KEY_A);
  // A press and release of A show the second start captures.
  EXPECT_EQ(m_events.WaitFor(2).size(), 2u);
}

TEST(RecordCapture, NoDisplaySaysWhy) {
  std::unique_ptr<CInputCaptureBase> capture = MakeRecordCapture(SystemClock(), ":4097");
  std::string why;
  // The sink drops everything; only the reason matters.
  EXPECT_FALSE(capture->Start(true, [](const InputEvent&) {}, &why));
  EXPECT_EQ(why, "capture_text_no_display");
  EXPECT_FALSE(capture->IsRunning());
}

}  // namespace
}  // namespace tarn
