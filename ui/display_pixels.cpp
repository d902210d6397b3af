/*
 * Converts toolkit coordinates to display pixels by scaling a point's offset from its screen's
 * top-left corner by that screen's device pixel ratio, using the primary screen when none holds
 * the point.
 */
#include "ui/display_pixels.h"

#include <QGuiApplication>
#include <QScreen>

namespace tarn {
namespace {

const QScreen* ScreenOf(const QPoint& point) {
  if (const QScreen* screen = QGuiApplication::screenAt(point)) return screen;
  return QGuiApplication::primaryScreen();
}

QPoint OnScreen(const QScreen& screen, const QPoint& point) {
  const QPoint origin = screen.geometry().topLeft();
  // Example: origin (1920,0), ratio 2, point (2020,50) gives (2120,100).
  return origin + (QPointF(point - origin) * screen.devicePixelRatio()).toPoint();
}

}  // namespace

QPoint ToDisplayPixels(const QPoint& point) {
  const QScreen* screen = ScreenOf(point);
  return screen != nullptr ? OnScreen(*screen, point) : point;
}

QRect ToDisplayPixels(const QRect& rect) {
  // Measured on the screen of its top-left corner, as the toolkit places it.
  const QScreen* screen = ScreenOf(rect.topLeft());
  if (screen == nullptr) return rect;
  return QRect(OnScreen(*screen, rect.topLeft()), (QSizeF(rect.size()) * screen->devicePixelRatio()).toSize());
}

}  // namespace tarn
