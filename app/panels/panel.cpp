#include "app/panels/panel.h"

#include "platform/debug_output.h"
#include "platform/string_format.h"

namespace tarn {

int CPanel::ShowMessage(const std::string& key, int buttons, const std::string& text) const {
  DebugOutputF("message %s", key.c_str());
  const PageDialogs& dialogs = m_page.Dialogs();
  return dialogs.messageBox ? dialogs.messageBox(key, buttons, text) : 0;
}

void CPanel::ShowMessageWithNumber(const std::string& key, int number) const {
  ShowMessage(key, PageDialogs::kOk, FillInText(Translate(key), "%d", std::to_string(number)));
}

void CPanel::ShowMessageWithText(const std::string& key, const std::string& value) const {
  ShowMessage(key, PageDialogs::kOk, FillInText(Translate(key), "%s", value));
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
