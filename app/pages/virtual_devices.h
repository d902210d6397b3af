#pragma once
// Keyboards without hardware: "--virtual-keyboard=cable|receiver|both" puts
// the emulator's keyboard on a virtual bus that discovery lists beside the
// hidraw nodes; "--virtual-dir=PATH" also lists the device sockets other
// processes serve there (tarn-vkbd); "--virtual-hid-version=0x0103" gives
// the virtual keyboard that HID version number (its firmware release).
// Call before the main window is built.
#include <string>

namespace tarn {

// False when an option's value is not understood (the program should say so
// and exit); true otherwise, also when neither option is given.
bool SetUpVirtualDevices(int argc, char** argv);
// Plugs the emulated keyboard in on its cable while the program runs (the
// "no device" page offers it); discovery then finds it like a real one.
// False when one is plugged in already.
bool PlugVirtualKeyboard();
// Whether the device of that interface path is a virtual one.
bool IsVirtualDevicePath(const std::string& path);
// Unplugs and frees what SetUpVirtualDevices made (at shutdown; also at exit).
void TearDownVirtualDevices();
// What went wrong with the last call, for the message to the user.
const std::string& VirtualDevicesError();

}  // namespace tarn
