#pragma once
// A private X server for tests of real desktop input: Xvfb on a display
// number it picks itself, plus XTEST injection of keys and buttons. X
// headers stay out of here: their macros clash with test code.
#include <sys/types.h>

#include <string>

struct _XDisplay;

namespace tarn::test {

class CXvfbServer {
 public:
  CXvfbServer();
  ~CXvfbServer();
  CXvfbServer(const CXvfbServer&) = delete;
  CXvfbServer& operator=(const CXvfbServer&) = delete;

  bool Ready() const { return m_display != nullptr; }
  const std::string& Why() const { return m_why; }
  const std::string& Name() const { return m_name; }

  // Linux key codes are X key codes minus 8.
  void Key(unsigned linuxKey, bool press) const;
  void Tap(unsigned linuxKey) const;
  void Button(unsigned xButton, bool press) const;
  void MoveTo(int x, int y) const;
  bool CapsLocked() const;
  // Whether another client holds the keyboard grab.
  bool KeyboardGrabbedElsewhere() const;
  // Holds or releases the keyboard from this connection, as a menu of another
  // program would.
  bool HoldKeyboard(bool hold) const;

 private:
  pid_t m_pid = -1;
  std::string m_name;
  std::string m_why;
  _XDisplay* m_display = nullptr;
};

// A mapped window on a connection of its own that has the input focus and
// counts the key presses it is given.
class CFocusedClient {
 public:
  explicit CFocusedClient(const std::string& display);
  ~CFocusedClient();
  CFocusedClient(const CFocusedClient&) = delete;
  CFocusedClient& operator=(const CFocusedClient&) = delete;
  // Key presses received so far.
  int Presses();
  // Waits (generously) until at least count presses arrived.
  int WaitForPresses(int count);

 private:
  _XDisplay* m_display = nullptr;
  unsigned long m_window = 0;
  int m_presses = 0;
};

}  // namespace tarn::test
