#pragma once
// Where the update check talks to and where it keeps its files.
#include <string>

#include "update/update_signature.h"

namespace tarn {

// The server's base address when nothing else is set.
constexpr const char* kDefaultUpdateBaseAddress = "https://update.tarn.example/";
// Overrides the setting (for a local or staging server).
constexpr const char* kUpdateAddressEnv = "TARN_UPDATE_URL";
// A publisher key for a staging feed: standard base64 of the 32-byte
// Ed25519 public key. Whoever can set this can also preload code into the
// process, so it opens nothing new.
constexpr const char* kUpdateKeyEnv = "TARN_UPDATE_KEY";
// The setting: settings folder + "update.ini", [Update] BaseAddress=...
constexpr const char* kUpdateSettingsName = "update.ini";

// The environment's address, else the setting, else the default; always
// ending in '/', so that "updates" can be appended.
std::string UpdateBaseAddress();
// Stores the setting; false when the file cannot be written.
bool SetUpdateBaseAddressSetting(const std::string& address);

// The key of TARN_UPDATE_KEY when set and well formed, else the built-in one.
UpdatePublicKey UpdatePublisherKey();

// $XDG_CACHE_HOME/Tarn/UpdateData/ (default ~/.cache), created with mode 0700
// and kept at it. Empty when it cannot be made.
std::string UpdateDownloadFolder();

// The user's "Tarn" folder + "updatetime.config".
std::string UpdateTimePath();
// {"updatelasttime": {"value": "Y-M-D"}}: the stored date, empty when none.
std::string ReadUpdateTime(const std::string& path);
bool WriteUpdateTime(const std::string& path, const std::string& date);
// Today's local date as "%d-%d-%d" (no leading zeros).
std::string TodayUpdateDate();

}  // namespace tarn
