// When a control following a stream of colours counts as worked in: its own
// window or a dialog over it active, but not another window in front.
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/screen_paint.h"

namespace tarn {
namespace {

bool Activate(QWidget& window) {
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

TEST(ScreenPaint, TheActiveWindowCountsWithTheDialogsItOwnsButNoOtherWindow) {
  test::App();
  QWidget main;
  auto* picture = new QLabel("picture", &main);
  EXPECT_FALSE(IsInActiveWindow(picture)) << "never shown";
  ASSERT_TRUE(Activate(main));
  EXPECT_TRUE(IsInActiveWindow(picture));

  // A dialog opened over the window, and one opened over that dialog.
  QWidget dialog(&main, Qt::Dialog);
  ASSERT_TRUE(Activate(dialog));
  EXPECT_TRUE(IsInActiveWindow(picture));
  QWidget inner(&dialog, Qt::Dialog);
  ASSERT_TRUE(Activate(inner));
  EXPECT_TRUE(IsInActiveWindow(picture));
  QLabel elsewhere("elsewhere");
  EXPECT_FALSE(IsInActiveWindow(&elsewhere)) << "a widget of no shown window";
  inner.hide();
  dialog.hide();

  // A window it does not own (as another program's would be) in front.
  QWidget other;
  ASSERT_TRUE(Activate(other));
  EXPECT_FALSE(IsInActiveWindow(picture));
  EXPECT_TRUE(IsInActiveWindow(&other));
  ASSERT_TRUE(Activate(main));
  EXPECT_TRUE(IsInActiveWindow(picture));
  EXPECT_FALSE(IsInActiveWindow(nullptr));
}

}  // namespace
}  // namespace tarn
