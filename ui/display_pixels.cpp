#include "ui/display_pixels.h"

#include <QGuiApplication>
#include <QScreen>

namespace tarn {
namespace {

const QScreen* ScreenOf(const QPoint& point) {
  if (const QScreen* screen = QGuiApplication::screenAt(point)) return screen;
  return QGuiApplication::primaryScreen();
}

}  // namespace

QPoint ToDisplayPixels(const QPoint& point) {
  const QScreen* screen = ScreenOf(point);
  if (screen == nullptr) return point;
  const QPoint origin = screen->geometry().topLeft();
  return origin + (QPointF(point - origin) * screen->devicePixelRatio()).toPoint();
}

QRect ToDisplayPixels(const QRect& rect) {
  // Measured on the screen of its top-left corner, as the toolkit places it.
  const QScreen* screen = ScreenOf(rect.topLeft());
  if (screen == nullptr) return rect;
  const qreal ratio = screen->devicePixelRatio();
  return QRect(ToDisplayPixels(rect.topLeft()), (QSizeF(rect.size()) * ratio).toSize());
}

}  // namespace tarn
