#pragma once
// What a page's panels need of the main window: its message box and file
// dialogs.
#include <functional>
#include <string>

namespace tarn {

struct PageDialogs {
  enum Buttons : int { kOk = 0, kOkCancel = 1 };
  // Shows the message of a language key (text, when not empty, is the
  // message already formatted from it). Returns 1 when the user confirmed.
  std::function<int(const std::string& messageKey, int buttons, const std::string& text)> messageBox;
  // An open (save = false) or save dialog with the filter; "" when cancelled.
  std::function<std::string(bool save, const std::string& filter)> fileDialog;
};

}  // namespace tarn
