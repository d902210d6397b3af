// Capture at Tarn's own window, driven by key and mouse events sent to the
// window as the platform sends them.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <linux/input.h>

#include <vector>

#include "app/input_capture_window.h"
#include "app/input_hook_host.h"
#include "macro/macro_event.h"
#include "macro/macro_recorder.h"
#include "tests/ui/ui_test_support.h"

namespace tarn {
namespace {

// A real, shown window with one focused push button that counts its clicks. Events are sent to the
// window's QWindow handle, the same way the platform delivers input, so the capture sees them on
// their normal path.
class WindowCaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&m_window);
    m_stop = new QPushButton("stop", &m_window);
    layout->addWidget(m_stop);
    QObject::connect(m_stop, &QPushButton::clicked, [this] { ++m_clicks; });
    m_window.resize(200, 100);
    m_window.show();
    // With focus on the button, a Space press and release clicks it, which the first test relies
    // on when no capture is running.
    m_stop->setFocus();
    // Lets show and setFocus take effect before the window handle is checked and used.
    QCoreApplication::processEvents();
    ASSERT_NE(m_window.windowHandle(), nullptr);
  }

  // A key as the platform gives it: the XKB key code is the kernel's plus 8.
  void Key(QEvent::Type type, int qtKey, uint16_t linuxKey, bool repeat = false) {
    // The native scan code is the kernel code plus 8; for example, KEY_UP (103) becomes 111. Text
    // is supplied only for Space.
    QKeyEvent event(type, qtKey, Qt::NoModifier, linuxKey + 8u, 0, 0, qtKey == Qt::Key_Space ? " " : "", repeat);
    QCoreApplication::sendEvent(m_window.windowHandle(), &event);
  }
  void Click(Qt::MouseButton button, QPoint local) {
    // The screen position comes from the window's own mapping, so event coordinates match the
    // screen rectangle the recorder compares against.
    const QPointF global = m_window.mapToGlobal(local);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      // The press carries the button in its button state and the release carries none, as platform
      // events do.
      QMouseEvent event(type, local, global, button, type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(m_window.windowHandle(), &event);
    }
  }
  // Collects every captured event in arrival order for the assertions.
  void Sink(const InputEvent& event) { m_events.push_back(event); }

  QApplication& m_app = test::App();  // before any widget
  // The capture runs on the system clock and stays idle until a test calls Start.
  CWindowInputCapture m_capture{SystemClock()};
  QWidget m_window;
  QPushButton* m_stop = nullptr;
  int m_clicks = 0;
  std::vector<InputEvent> m_events;
};

TEST_F(WindowCaptureTest, KeptKeysNeverReachTheFocusedButton) {
  // Without capture, Space presses the focused button.
  Key(QEvent::KeyPress, Qt::Key_Space, KEY_SPACE);
  Key(QEvent::KeyRelease, Qt::Key_Space, KEY_SPACE);
  ASSERT_EQ(m_clicks, 1);

  std::string why;
  ASSERT_TRUE(m_capture.Start(true, [this](const InputEvent& e) { Sink(e); }, &why)) << why;
  // Capture at the window takes no grab.
  EXPECT_FALSE(m_capture.HoldsGrab());
  Key(QEvent::KeyPress, Qt::Key_Space, KEY_SPACE);
  // The auto-repeat press yields no event: the four expected events hold one press and one release
  // per key.
  Key(QEvent::KeyPress, Qt::Key_Space, KEY_SPACE, true);  // auto-repeat
  Key(QEvent::KeyRelease, Qt::Key_Space, KEY_SPACE);
  Key(QEvent::KeyPress, Qt::Key_Up, KEY_UP);
  Key(QEvent::KeyRelease, Qt::Key_Up, KEY_UP);
  // The click count is still 1, so captured keys never reached the focused button.
  EXPECT_EQ(m_clicks, 1);
  struct Expected {
    uint16_t key;
    bool press;
  };
  const Expected expected[] = {{KEY_SPACE, true}, {KEY_SPACE, false}, {KEY_UP, true}, {KEY_UP, false}};
  ASSERT_EQ(m_events.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(m_events[i].kind, InputKind::Key);
    EXPECT_EQ(m_events[i].key, expected[i].key);
    EXPECT_EQ(m_events[i].press, expected[i].press);
  }

  // After Stop, Space clicks the button again and nothing more is appended to m_events.
  m_capture.Stop();
  Key(QEvent::KeyPress, Qt::Key_Space, KEY_SPACE);
  Key(QEvent::KeyRelease, Qt::Key_Space, KEY_SPACE);
  EXPECT_EQ(m_clicks, 2);
  EXPECT_EQ(m_events.size(), std::size(expected));
}

TEST_F(WindowCaptureTest, ButtonsArriveWithTheirScreenPointAndStillClick) {
  std::string why;
  ASSERT_TRUE(m_capture.Start(true, [this](const InputEvent& e) { Sink(e); }, &why)) << why;
  // The centre is in window coordinates, because the button's parent is m_window.
  const QPoint onStop = m_stop->geometry().center();
  Click(Qt::LeftButton, onStop);
  Click(Qt::BackButton, QPoint(5, 5));
  Click(Qt::ForwardButton, QPoint(5, 5));
  // Unlike keys, mouse clicks pass on to the widget while being captured.
  EXPECT_EQ(m_clicks, 1);  // the stop button takes its click while capturing
  const InputButton buttons[] = {InputButton::Left, InputButton::Back, InputButton::Forward};
  // Each Click yields a press and a release: 3 buttons × 2 events = 6. In the loop, i / 2 picks
  // the button and an even i is the press.
  ASSERT_EQ(m_events.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(m_events[i].kind, InputKind::Button);
    EXPECT_EQ(m_events[i].button, buttons[i / 2]);
    EXPECT_EQ(m_events[i].press, i % 2 == 0);
    EXPECT_TRUE(m_events[i].hasPoint);
  }
  // Event 0 is the left press at the stop button's centre; its x and y must be screen coordinates,
  // not window coordinates.
  const QPoint global = m_window.mapToGlobal(onStop);
  EXPECT_EQ(m_events[0].x, global.x());
  EXPECT_EQ(m_events[0].y, global.y());
}

TEST_F(WindowCaptureTest, RecordsThroughTheHookOnTheEventLoop) {
  // The host builds its capture through this factory; the Backend check below shows the window
  // capture was the one used.
  CInputHookHost host([] { return std::make_unique<CWindowInputCapture>(SystemClock()); });
  struct CTarget : IHookTarget {
    // The target forwards hook callbacks straight to a recorder that writes into list.
    void OnHookKey(int, const HookKey& key) override { recorder.OnKey(key.down, key.code, key.tick); }
    void OnHookMouse(int, const HookMouse& mouse) override {
      recorder.OnMouse(mouse.message, mouse.xButton, mouse.hasPoint, mouse.x, mouse.y, stop, mouse.tick);
    }
    void OnHookEnded(CaptureEnd) override {}
    CMacroEventList list;
    CMacroRecorder recorder{list};
    ScreenRect stop;
  } target;
  const QRect stop(m_window.mapToGlobal(m_stop->geometry().topLeft()), m_stop->geometry().size());
  // QRect::right() and bottom() are inclusive, so 1 is added to make the edges exclusive. For
  // example, a button at x 10 with width 20 has right() 29 and is stored as 30.
  target.stop = ScreenRect{stop.left(), stop.top(), stop.right() + 1, stop.bottom() + 1};
  // Recording begins before the hooks are installed, so the first key already lands in the list.
  target.recorder.Begin(kRecordIgnoreTime, kHookRecordAppend, 0);
  std::string why;
  ASSERT_TRUE(host.Hook().InstallHooks(0, kHookRecordAppend, &target, true, true, &why)) << why;
  EXPECT_EQ(host.Hook().Backend(), CaptureBackend::Window);
  Key(QEvent::KeyPress, Qt::Key_A, KEY_A);
  Key(QEvent::KeyRelease, Qt::Key_A, KEY_A);
  Click(Qt::RightButton, QPoint(5, 5));
  Click(Qt::LeftButton, m_stop->geometry().center());  // the stop click: no row
  // Delivery to the recorder can pass through the event loop, so events are pumped up to 20 times
  // until the four rows appear: A down and up, then the right press and release.
  for (int i = 0; i < 20 && target.list.Size() < 4; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(target.list.Size(), 4u);
  // Row 0 holds the A key, whose USB HID usage is 0x04; row 2 is the right-button press.
  EXPECT_EQ(target.list.Events()[0]["Button"].asInt(), 0x04);
  EXPECT_EQ(target.list.Events()[2]["Type"].asInt(), kMacroMouseButton);
  EXPECT_EQ(target.list.Events()[2]["Button"].asInt(), 0x02);
  // The hooks are removed while target is still alive; target was declared after host, so it is
  // destroyed first.
  host.Hook().UninstallHooks();
}

// Key capture gives the keyboard back as soon as Tarn's window is no longer
// the active one; a recording goes on (a RECORD grab deactivates it), and
// hiding the window ends both.
TEST_F(WindowCaptureTest, WindowEndsKeyCaptureWhenInactiveAndEveryCaptureWhenHidden) {
  struct CTarget : IHookTarget {
    void OnHookKey(int, const HookKey&) override {}
    void OnHookMouse(int, const HookMouse&) override {}
    void OnHookEnded(CaptureEnd why) override { ended = why; }
    CaptureEnd ended = CaptureEnd::None;
  };
  struct Case {
    int mode;
    QEvent::Type event;
    CaptureEnd ended;  // None: still installed
  };
  const Case cases[] = {
      {kHookSingleKey, QEvent::WindowDeactivate, CaptureEnd::Deactivated},
      {kHookRecordAppend, QEvent::WindowDeactivate, CaptureEnd::None},
      {kHookSingleKey, QEvent::Hide, CaptureEnd::Hidden},
      {kHookRecordAppend, QEvent::Hide, CaptureEnd::Hidden},
  };
  CInputHookHost host([] { return std::make_unique<CWindowInputCapture>(SystemClock()); });
  // The host watches m_window, so its deactivate and hide events reach the installed capture.
  host.WatchWindow(&m_window);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", event " << c.event);
    // A fresh target for each case, so ended starts as None.
    CTarget target;
    std::string why;
    ASSERT_TRUE(host.Hook().InstallHooks(0, c.mode, &target, true, true, &why)) << why;
    QEvent event(c.event);
    // sendEvent delivers synchronously, so ended is already set when it returns.
    QCoreApplication::sendEvent(&m_window, &event);
    EXPECT_EQ(target.ended, c.ended);
    // The capture is still installed exactly when nothing ended it.
    EXPECT_EQ(host.Hook().IsInstalled(), c.ended == CaptureEnd::None);
    // Hooks are removed every time, ended or not, so the next case installs from a clean state.
    host.Hook().UninstallHooks();
  }
}

}  // namespace
}  // namespace tarn
