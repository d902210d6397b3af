/*
 * Parses the command line for virtual-device options and keeps what they build, a virtual bus and
 * an emulated keyboard, in one process-wide object guarded by g_mutex. SetUpVirtualDevices checks
 * every option before it builds anything, so a bad value returns before the object is touched.
 * PlugVirtualKeyboard adds a cable keyboard later, and TearDownVirtualDevices frees both, also
 * from the exit handler registered when the object is first made.
 */
#include "app/pages/virtual_devices.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "device/hid_node_source.h"
#include "device/hid_path.h"
#include "emulator/virtual_bus.h"
#include "emulator/virtual_keyboard.h"
#include "platform/debug_output.h"

namespace tarn {
namespace {

struct VirtualDevices {
  std::unique_ptr<emu::CVirtualBus> bus;
  std::unique_ptr<emu::CVirtualKeyboard> keyboard;
};

std::mutex g_mutex;
VirtualDevices* g_devices = nullptr;
std::string g_error;

// Only "option=value" matches: "--virtual-keyboard=both" gives "both", while "--virtual-keyboard"
// alone or "--virtual-keyboardx=1" give false.
bool Value(const char* arg, const char* option, std::string& value) {
  size_t n = std::strlen(option);
  if (std::strncmp(arg, option, n) != 0 || arg[n] != '=') return false;
  value = arg + n + 1;
  return true;
}

// Under g_mutex.
void EnsureDevices() {
  // The exit handler is registered only when the object is created; TearDownVirtualDevices returns
  // at once when it finds nothing, so running it again at exit does no more.
  if (g_devices) return;
  g_devices = new VirtualDevices();
  std::atexit([] { TearDownVirtualDevices(); });
}

}  // namespace

bool SetUpVirtualDevices(int argc, char** argv) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_error.clear();
  std::string links, dir, hidVersion;
  bool wantKeyboard = false, wantDir = false;
  // A repeated option overrides the earlier one, and arguments that match none are passed over.
  for (int i = 1; i < argc && argv[i]; ++i) {
    std::string value;
    if (Value(argv[i], "--virtual-keyboard", value)) {
      links = value;
      wantKeyboard = true;
    } else if (Value(argv[i], "--virtual-hid-version", value)) {
      hidVersion = value;
    } else if (Value(argv[i], "--virtual-dir", value)) {
      dir = value;
      wantDir = true;
    }
  }
  if (wantKeyboard && links != "cable" && links != "receiver" && links != "both") {
    g_error = "--virtual-keyboard takes cable, receiver or both";
    return false;
  }
  unsigned long version = 0x0100;
  if (!hidVersion.empty()) {
    char* end = nullptr;
    // Base 0 takes decimal, 0x hex or leading-zero octal: "0x0103" and "259" both give 259, while
    // "0" and "12x" are refused.
    version = std::strtoul(hidVersion.c_str(), &end, 0);
    if (end == hidVersion.c_str() || *end != '\0' || version == 0 || version > 0xFFFF) {
      g_error = "--virtual-hid-version takes a number from 1 to 0xFFFF";
      return false;
    }
  }
  if (wantDir && dir.empty()) {
    g_error = "--virtual-dir needs a folder";
    return false;
  }
  // Without either option nothing is built, so such a run has no virtual bus.
  if (!wantKeyboard && !wantDir) return true;
  EnsureDevices();
  // The old keyboard goes before the bus it may be plugged on is replaced.
  g_devices->keyboard.reset();
  g_devices->bus = std::make_unique<emu::CVirtualBus>(dir);
  if (wantKeyboard) {
    // "both" builds the keyboard for its cable link and plugs it on both links; "receiver" plugs
    // it only on the receiver.
    const bool receiverOnly = links == "receiver";
    g_devices->keyboard = std::make_unique<emu::CVirtualKeyboard>(receiverOnly ? emu::KeyboardLink::Receiver
                                                                               : emu::KeyboardLink::Cable);
    g_devices->keyboard->SetHidVersion(static_cast<uint16_t>(version));
    if (links != "receiver") g_devices->keyboard->Plug(*g_devices->bus, emu::KeyboardLink::Cable, "keyboard-cable");
    if (links != "cable")
      g_devices->keyboard->Plug(*g_devices->bus, emu::KeyboardLink::Receiver, "keyboard-receiver");
    DebugOutputF("virtual keyboard: %s", links.c_str());
  }
  return true;
}

bool PlugVirtualKeyboard() {
  std::lock_guard<std::mutex> lock(g_mutex);
  EnsureDevices();
  // A keyboard from the command line or from an earlier call counts as plugged in.
  if (g_devices->keyboard) return false;
  // A bus from set-up, with its --virtual-dir folder, is kept; a bus is made only when there is
  // none. No HID version is set on this keyboard.
  if (!g_devices->bus) g_devices->bus = std::make_unique<emu::CVirtualBus>();
  g_devices->keyboard = std::make_unique<emu::CVirtualKeyboard>(emu::KeyboardLink::Cable);
  g_devices->keyboard->Plug(*g_devices->bus, emu::KeyboardLink::Cable, "keyboard-cable");
  DebugOutputF("virtual keyboard: cable, plugged in by the user");
  return true;
}

bool IsVirtualDevicePath(const std::string& path) { return !path.empty() && IsSourceNode(NodeFromHidPath(path)); }

void TearDownVirtualDevices() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_devices) return;
  g_devices->keyboard.reset();
  g_devices->bus.reset();
  delete g_devices;
  g_devices = nullptr;
}

const std::string& VirtualDevicesError() { return g_error; }

}  // namespace tarn
