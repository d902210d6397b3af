// evdev backend, for Wayland and the console: every keyboard and mouse node
// under the input folder. Keys are kept by grabbing the keyboards; the lock
// keys are then passed on through a small virtual keyboard of our own so
// that they still toggle.
#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/debug_output.h"
#include "platform/input_capture.h"
#include "platform/stop_event.h"

namespace tarn {
namespace {

constexpr int kPollMs = 100;
constexpr uint16_t kLockKeys[] = {KEY_CAPSLOCK, KEY_NUMLOCK, KEY_SCROLLLOCK};

struct ButtonRow {
  uint16_t code;
  InputButton button;
};
constexpr ButtonRow kButtons[] = {
    {BTN_LEFT, InputButton::Left},    {BTN_RIGHT, InputButton::Right}, {BTN_MIDDLE, InputButton::Middle},
    {BTN_SIDE, InputButton::Back},    {BTN_EXTRA, InputButton::Forward}, {BTN_BACK, InputButton::Back},
    {BTN_FORWARD, InputButton::Forward},
};

bool IsLockKey(uint16_t code) {
  for (uint16_t lock : kLockKeys) {
    if (code == lock) return true;
  }
  return false;
}

struct Node {
  int fd = -1;
  libevdev* dev = nullptr;
  bool keyboard = false;
  bool grabbed = false;
};

bool IsKeyboard(libevdev* dev) {
  return libevdev_has_event_code(dev, EV_KEY, KEY_A) && libevdev_has_event_code(dev, EV_KEY, KEY_ENTER);
}
bool IsMouse(libevdev* dev) { return libevdev_has_event_code(dev, EV_KEY, BTN_LEFT); }

// Opens every keyboard and mouse node of the folder. *denied counts the
// event nodes that could not be opened.
std::vector<Node> OpenNodes(const std::string& folder, int* denied) {
  std::vector<Node> nodes;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return nodes;
  while (dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
    const std::string path = folder + "/" + entry->d_name;
    Node node;
    node.fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (node.fd < 0) {
      if (denied != nullptr) ++*denied;
      continue;
    }
    if (libevdev_new_from_fd(node.fd, &node.dev) != 0) {
      close(node.fd);
      continue;
    }
    node.keyboard = IsKeyboard(node.dev);
    if (!node.keyboard && !IsMouse(node.dev)) {
      libevdev_free(node.dev);
      close(node.fd);
      continue;
    }
    nodes.push_back(node);
  }
  closedir(dir);
  return nodes;
}

void CloseNode(Node& node) {
  if (node.dev != nullptr) {
    if (node.grabbed) libevdev_grab(node.dev, LIBEVDEV_UNGRAB);
    libevdev_free(node.dev);
  }
  if (node.fd >= 0) close(node.fd);
  node = Node{};
}

class CEvdevCapture : public CInputCaptureBase {
 public:
  CEvdevCapture(IClock& clock, std::string folder) : CInputCaptureBase(clock), m_folder(std::move(folder)) {}
  ~CEvdevCapture() override { Stop(); }

  CaptureBackend Backend() const override { return CaptureBackend::Evdev; }
  bool IsRunning() const override { return m_running.load(); }
  bool HoldsGrab() const override { return m_grabbed.load(); }
  bool Start(bool keepKeys, Sink sink, std::string* whyId) override;
  void Stop() override;

 private:
  void Run();
  void ReleaseAll();
  void OpenLockForwarder();
  void ForwardLockKey(uint16_t code, int32_t value);
  bool ReadNode(Node& node);

  std::string m_folder;
  std::vector<Node> m_nodes;
  libevdev* m_lockTemplate = nullptr;
  libevdev_uinput* m_lockKeys = nullptr;
  std::thread m_thread;
  CStopEvent m_stop;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_grabbed{false};
};

bool CEvdevCapture::Start(bool keepKeys, Sink sink, std::string* whyId) {
  Stop();
  int denied = 0;
  m_nodes = OpenNodes(m_folder, &denied);
  bool anyKeyboard = false;
  for (const Node& node : m_nodes) anyKeyboard = anyKeyboard || node.keyboard;
  if (!anyKeyboard) {
    ReleaseAll();
    if (whyId != nullptr) *whyId = denied > 0 ? "capture_text_input_denied" : "capture_text_no_input";
    DebugOutputF("input capture (evdev) cannot start: %d nodes denied", denied);
    return false;
  }
  if (keepKeys) {
    for (Node& node : m_nodes) {
      if (!node.keyboard) continue;
      if (libevdev_grab(node.dev, LIBEVDEV_GRAB) != 0) {
        ReleaseAll();
        if (whyId != nullptr) *whyId = "capture_text_grab_failed";
        return false;
      }
      node.grabbed = true;
    }
    m_grabbed = true;
    OpenLockForwarder();
  }
  Arm(std::move(sink));
  m_stop.Reset();
  m_running = true;
  // The nodes are open and read from here on: nothing after this is lost.
  m_thread = std::thread([this] { Run(); });
  return true;
}

void CEvdevCapture::OpenLockForwarder() {
  m_lockTemplate = libevdev_new();
  libevdev_set_name(m_lockTemplate, "Tarn lock keys");
  libevdev_enable_event_type(m_lockTemplate, EV_KEY);
  for (uint16_t lock : kLockKeys) libevdev_enable_event_code(m_lockTemplate, EV_KEY, lock, nullptr);
  if (libevdev_uinput_create_from_device(m_lockTemplate, LIBEVDEV_UINPUT_OPEN_MANAGED, &m_lockKeys) != 0) {
    // Without /dev/uinput the lock keys do not toggle while keys are kept.
    DebugOutput("input capture (evdev): no virtual keyboard for the lock keys");
    m_lockKeys = nullptr;
  }
}

void CEvdevCapture::ForwardLockKey(uint16_t code, int32_t value) {
  if (m_lockKeys == nullptr) return;
  libevdev_uinput_write_event(m_lockKeys, EV_KEY, code, value);
  libevdev_uinput_write_event(m_lockKeys, EV_SYN, SYN_REPORT, 0);
}

// False when the node went away.
bool CEvdevCapture::ReadNode(Node& node) {
  input_event ev;
  unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
  for (;;) {
    const int rc = libevdev_next_event(node.dev, flags, &ev);
    if (rc == LIBEVDEV_READ_STATUS_SYNC) {
      flags = LIBEVDEV_READ_FLAG_SYNC;  // events dropped by the kernel: catch up, record nothing
      continue;
    }
    if (rc == -EAGAIN) {
      if (flags == LIBEVDEV_READ_FLAG_SYNC) {
        flags = LIBEVDEV_READ_FLAG_NORMAL;
        continue;
      }
      return true;
    }
    if (rc != LIBEVDEV_READ_STATUS_SUCCESS) return rc != -ENODEV;
    if (flags == LIBEVDEV_READ_FLAG_SYNC) continue;
    if (ev.type == EV_KEY && node.grabbed && IsLockKey(ev.code)) ForwardLockKey(ev.code, ev.value);
    if (std::optional<InputEvent> event = DecodeEvdevEvent(ev.type, ev.code, ev.value)) Emit(*event);
  }
}

void CEvdevCapture::Run() {
  CaptureEnd why = CaptureEnd::None;
  while (!m_stop.IsSet()) {
    std::vector<pollfd> fds;
    fds.push_back({m_stop.Fd(), POLLIN, 0});
    for (const Node& node : m_nodes) fds.push_back({node.fd, POLLIN, 0});
    poll(fds.data(), fds.size(), kPollMs);
    bool keyboardLeft = false;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
      const short revents = fds[i + 1].revents;
      if ((revents & (POLLIN | POLLERR | POLLHUP)) == 0) continue;
      if (!ReadNode(m_nodes[i]) || (revents & (POLLERR | POLLHUP)) != 0) {
        keyboardLeft = keyboardLeft || m_nodes[i].keyboard;
        CloseNode(m_nodes[i]);
      }
    }
    std::erase_if(m_nodes, [](const Node& node) { return node.fd < 0; });
    bool anyKeyboard = false;
    for (const Node& node : m_nodes) anyKeyboard = anyKeyboard || node.keyboard;
    if (keyboardLeft && !anyKeyboard) {
      why = CaptureEnd::DeviceLost;
      break;
    }
    why = Expired();
    if (why != CaptureEnd::None) break;
  }
  ReleaseAll();
  m_running = false;
  if (why != CaptureEnd::None) {
    DebugOutputF("input capture (evdev) ended by itself (%d)", static_cast<int>(why));
    EmitEnded(why);
  }
}

void CEvdevCapture::ReleaseAll() {
  for (Node& node : m_nodes) CloseNode(node);
  m_nodes.clear();
  m_grabbed = false;
  if (m_lockKeys != nullptr) libevdev_uinput_destroy(m_lockKeys);
  m_lockKeys = nullptr;
  if (m_lockTemplate != nullptr) libevdev_free(m_lockTemplate);
  m_lockTemplate = nullptr;
}

void CEvdevCapture::Stop() {
  if (m_thread.joinable()) {
    m_stop.Set();
    m_thread.join();
  }
  ReleaseAll();
  m_running = false;
}

}  // namespace

std::optional<InputEvent> DecodeEvdevEvent(uint16_t type, uint16_t code, int32_t value) {
  if (type != EV_KEY || (value != 0 && value != 1)) return std::nullopt;
  InputEvent event;
  event.press = value == 1;
  for (const ButtonRow& row : kButtons) {
    if (row.code == code) {
      event.kind = InputKind::Button;
      event.button = row.button;
      return event;
    }
  }
  if (code == KEY_RESERVED || code >= BTN_MISC) return std::nullopt;
  event.kind = InputKind::Key;
  event.key = code;
  return event;
}

std::unique_ptr<CInputCaptureBase> MakeEvdevCapture(IClock& clock, const std::string& folder) {
  return std::make_unique<CEvdevCapture>(clock, folder);
}

bool EvdevReadable(const std::string& folder) {
  std::vector<Node> nodes = OpenNodes(folder, nullptr);
  bool keyboard = false;
  for (Node& node : nodes) {
    keyboard = keyboard || node.keyboard;
    CloseNode(node);
  }
  return keyboard;
}

}  // namespace tarn
