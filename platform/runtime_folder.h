#pragma once
// The runtime folder holds the instance lock and the bus socket, so whoever
// controls it controls the single instance and the activation message. It is
// used only when it is this user's own: a real folder (not a link), owned by
// this user, with no access for group or others. A missing folder is created
// 0700 first, then checked like any other.
#include <string>

namespace tarn {

// True when folder is (or has just been made) fit to hold the lock and the
// socket; otherwise error says why, naming the folder.
bool PrepareRuntimeFolder(const std::string& folder, std::string& error);

}  // namespace tarn
