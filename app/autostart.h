#pragma once
// Start at login: an XDG autostart entry that starts this program with
// --minimized, so only its tray icon shows.
#include <string>

namespace tarn {

// $XDG_CONFIG_HOME/autostart/<application id>.desktop
std::string AutostartEntryPath();

// The entry exists and the desktop has not switched it off (Hidden=true, or
// X-GNOME-Autostart-enabled=false written by a session settings tool).
bool IsAutostartEnabled();

// Writes the entry for the running executable, or removes it. False when the
// file could not be written or removed.
bool SetAutostartEnabled(bool enabled);

// The entry's text for an executable path.
std::string AutostartEntryText(const std::string& executable);

}  // namespace tarn
