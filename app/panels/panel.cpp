#include "app/panels/panel.h"

#include "platform/debug_output.h"

namespace tarn {
namespace {

// A message text with one number: the first "%d" of the language text takes
// it. The text comes from a language file, so it is never used as a printf
// format.
std::string WithNumber(const std::string& text, int number) {
  size_t at = text.find("%d");
  if (at == std::string::npos) return text + " " + std::to_string(number);
  return text.substr(0, at) + std::to_string(number) + text.substr(at + 2);
}

}  // namespace

int CPanel::ShowMessage(const std::string& key, int buttons, const std::string& text) const {
  DebugOutputF("message %s", key.c_str());
  const PageDialogs& dialogs = m_page.Dialogs();
  return dialogs.messageBox ? dialogs.messageBox(key, buttons, text) : 0;
}

void CPanel::ShowMessageWithNumber(const std::string& key, int number) const {
  ShowMessage(key, PageDialogs::kOk, WithNumber(Translate(key), number));
}

std::string CPanel::AskFile(bool save, const std::string& filter) const {
  const PageDialogs& dialogs = m_page.Dialogs();
  return dialogs.fileDialog ? dialogs.fileDialog(save, filter) : std::string();
}

void CPanel::RunOnDevice(std::function<int()> work, std::function<void(int)> done,
                         const std::string& coalesceKey) const {
  if (CVantorUSBDevice* device = Device()) device->Post(std::move(work), std::move(done), coalesceKey);
}

}  // namespace tarn
