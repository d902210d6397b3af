// Points the input captures report count the display's own pixels; widgets
// count the toolkit's scaled ones. Run once as is and once with
// QT_SCALE_FACTOR=2 (the "scaled" entry of ctest), as on a high-density
// screen.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/display_pixels.h"

namespace tarn {
namespace {

TEST(DisplayPixels, AWidgetsAreaIsMeasuredInTheDisplaysOwnPixels) {
  test::App();
  const QString factor = qEnvironmentVariable("QT_SCALE_FACTOR");
  const qreal ratio = factor.isEmpty() ? 1.0 : factor.toDouble();
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->devicePixelRatio(), ratio) << "the scale asked for is the screen's";
  QWidget window;
  window.setGeometry(screen->geometry().left() + 100, screen->geometry().top() + 60, 300, 200);
  QWidget button(&window);
  button.setGeometry(40, 30, 80, 24);
  window.show();
  const QRect logical(button.mapToGlobal(QPoint(0, 0)), button.size());
  const QRect pixels = ToDisplayPixels(logical);
  // The screen's corner is where both kinds of coordinates start.
  const QPoint corner = screen->geometry().topLeft();
  EXPECT_EQ(ToDisplayPixels(corner), corner);
  EXPECT_EQ(pixels.topLeft() - corner, (logical.topLeft() - corner) * ratio);
  EXPECT_EQ(pixels.size(), logical.size() * ratio);
  // A click at the button's middle, as an X capture would report it, is on it.
  EXPECT_TRUE(pixels.contains(ToDisplayPixels(logical.center())));
}

}  // namespace
}  // namespace tarn
