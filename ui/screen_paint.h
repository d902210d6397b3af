#pragma once
// When a control that follows a fast data stream (LED colours) repaints:
// only while it can be seen, and at most once per frame of its screen.
#include <QWidget>

namespace tarn {

// Shown, inside a window that is mapped, exposed and not minimised (a window
// hidden to the notification area hides every control in it).
bool IsOnScreen(const QWidget* widget);

// Whether the user works in the widget's window: it is the active window,
// or the active one is a window it owns (a dialog opened over it). Another
// program in front, or a window of the same program it does not own, is not.
bool IsInActiveWindow(const QWidget* widget);

// Milliseconds per frame of the widget's screen (60 Hz when the screen does
// not say).
int ScreenFrameIntervalMs(const QWidget* widget);

}  // namespace tarn
