/*
 * Starts Xvfb as a child process that reports the display number it picked through a pipe, then
 * opens a connection to it for XTEST input injection. Each injecting call ends with XSync, so the
 * server has handled the event before the call returns. CFocusedClient opens a second connection,
 * maps a window, gives it the focus and counts the KeyPress events drained from its queue. The
 * destructor closes the connection, then terminates and reaps the server.
 */
#include "tests/support/xvfb_server.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarn::test {

CXvfbServer::CXvfbServer() {
  // Without the binary, m_why is set and no child is started, so Ready() is false.
  if (access("/usr/bin/Xvfb", X_OK) != 0) {
    m_why = "Xvfb is not installed";
    return;
  }
  int fds[2];
  // A failed pipe returns with m_why empty and no child.
  if (pipe(fds) != 0) return;
  m_pid = fork();
  // In the child, -displayfd makes Xvfb write its display number and a newline to the pipe's write
  // end; _exit(127) runs only if exec fails.
  if (m_pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
          "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char number[32] = {};
  size_t got = 0;
  // Reads until a newline or until the buffer is full, keeping the last byte as a terminator.
  while (got < sizeof(number) - 1) {
    const ssize_t n = read(fds[0], number + got, sizeof(number) - 1 - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    if (number[got - 1] == '\n') break;
  }
  close(fds[0]);
  // At least one digit plus the newline is needed; EOF from a child that died leaves got below 2.
  if (got < 2) {
    m_why = "Xvfb did not start";
    return;
  }
  // The newline is dropped, so "99\n" gives ":99".
  m_name = ":" + std::string(number, number + got - 1);
  m_display = XOpenDisplay(m_name.c_str());
  if (m_display == nullptr) m_why = "cannot open " + m_name;
}

CXvfbServer::~CXvfbServer() {
  if (m_display != nullptr) XCloseDisplay(m_display);
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
}

void CXvfbServer::Key(unsigned linuxKey, bool press) const {
  // A Linux key code of 30 becomes X key code 38.
  XTestFakeKeyEvent(m_display, linuxKey + 8, press ? True : False, 0);
  XSync(m_display, False);
}

void CXvfbServer::Tap(unsigned linuxKey) const {
  Key(linuxKey, true);
  Key(linuxKey, false);
}

void CXvfbServer::Button(unsigned xButton, bool press) const {
  XTestFakeButtonEvent(m_display, xButton, press ? True : False, 0);
  XSync(m_display, False);
}

void CXvfbServer::MoveTo(int x, int y) const {
  XTestFakeMotionEvent(m_display, 0, x, y, 0);
  XSync(m_display, False);
}

bool CXvfbServer::CapsLocked() const {
  XkbStateRec state{};
  XkbGetState(m_display, XkbUseCoreKbd, &state);
  return (state.locked_mods & LockMask) != 0;
}

bool CXvfbServer::KeyboardGrabbedElsewhere() const {
  // A successful grab proves no other client holds the keyboard, so it is released at once.
  const int result = XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync,
                                   CurrentTime);
  if (result == GrabSuccess) {
    XUngrabKeyboard(m_display, CurrentTime);
    XSync(m_display, False);
    return false;
  }
  return true;
}

bool CXvfbServer::HoldKeyboard(bool hold) const {
  // Releasing reports true.
  bool held = true;
  if (hold) {
    held = XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
           GrabSuccess;
  } else {
    XUngrabKeyboard(m_display, CurrentTime);
  }
  XSync(m_display, False);
  return held;
}

CFocusedClient::CFocusedClient(const std::string& display) {
  m_display = XOpenDisplay(display.c_str());
  if (m_display == nullptr) return;
  const Window root = DefaultRootWindow(m_display);
  m_window = XCreateSimpleWindow(m_display, root, 0, 0, 200, 200, 0, 0, 0);
  XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  XMapWindow(m_display, m_window);
  XSync(m_display, False);
  // Waits up to 400 × 5 ms for MapNotify, since focus can only go to a viewable window.
  for (int i = 0; i < 400; ++i) {
    XEvent event;
    if (XCheckTypedWindowEvent(m_display, m_window, MapNotify, &event)) break;
    usleep(5000);
  }
  XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
  XSync(m_display, False);
}

CFocusedClient::~CFocusedClient() {
  if (m_display != nullptr) XCloseDisplay(m_display);
}

// Returns -1 on a failed connection. XSync first makes events already sent arrive, and the count
// keeps accumulating across calls.
int CFocusedClient::Presses() {
  if (m_display == nullptr) return -1;
  XSync(m_display, False);
  XEvent event;
  while (XCheckWindowEvent(m_display, m_window, KeyPressMask | KeyReleaseMask, &event)) {
    if (event.type == KeyPress) ++m_presses;
  }
  return m_presses;
}

int CFocusedClient::WaitForPresses(int count) {
  // Polls up to 500 × 10 ms.
  for (int i = 0; i < 500 && Presses() < count; ++i) usleep(10000);
  return Presses();
}

}  // namespace tarn::test
