#include "ui/screen_paint.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace tarn {
namespace {
constexpr double kFallbackRefreshRate = 60.0;
}  // namespace

bool IsOnScreen(const QWidget* widget) {
  if (widget == nullptr || !widget->isVisible()) return false;
  const QWidget* window = widget->window();
  if (window == nullptr || window->isMinimized()) return false;
  // A window the display has unmapped (another desktop, a window manager
  // that hides rather than minimises) stays visible to Qt but is not exposed.
  const QWindow* handle = window->windowHandle();
  return handle == nullptr || handle->isExposed();
}

bool IsInActiveWindow(const QWidget* widget) {
  if (widget == nullptr) return false;
  const QWidget* own = widget->window();
  for (const QWidget* active = QApplication::activeWindow(); active != nullptr;) {
    if (active == own) return true;
    const QWidget* owner = active->parentWidget();
    active = owner != nullptr ? owner->window() : nullptr;
  }
  return false;
}

int ScreenFrameIntervalMs(const QWidget* widget) {
  QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  double rate = screen != nullptr ? screen->refreshRate() : 0.0;
  if (rate < 1.0) rate = kFallbackRefreshRate;
  return std::max(1, static_cast<int>(1000.0 / rate));
}

}  // namespace tarn
