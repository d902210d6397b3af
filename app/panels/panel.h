#pragma once
// The base of every panel of a device page. A panel owns its controls (found
// by name in its page), its routes (handlers get the number already parsed
// from a numbered name) and its device calls. It reaches the device only
// through the base's operations and the small capability interfaces a
// device class may offer (DeviceAs), so every device class's page can host
// it. A panel's headless half lives in its subsystem's folder; this folder
// holds the widget halves.
#include <functional>
#include <string>

#include "app/pages/device_page_ui.h"
#include "app/pages/page_panel.h"
#include "ui/notify_router.h"

namespace tarn {

class CPanel : public IPagePanel {
 public:
  explicit CPanel(CDevicePageUI& page) : m_page(page) {}

 protected:
  CDevicePageUI& Page() const { return m_page; }
  CVantorUSBDevice* Device() const { return m_page.GetDevice(); }
  // The device's capability, or null when its class lacks it.
  template <class Capability>
  Capability* DeviceAs() const {
    return dynamic_cast<Capability*>(Device());
  }

  CControlUI* Control(const std::string& name) const { return m_page.CachedControl(name); }
  template <class T>
  T* ControlAs(const std::string& name) const {
    return m_page.Cached<T>(name);
  }
  std::string Translate(const std::string& id) const { return m_page.Translate(id); }
  // The message of a language key; text, when given, is the message already
  // formatted from it. 1 when the user confirmed.
  int ShowMessage(const std::string& key, int buttons = PageDialogs::kOk, const std::string& text = {}) const;
  // The message of a language key whose text has one "%d".
  void ShowMessageWithNumber(const std::string& key, int number) const;
  // The message of a language key whose text has one "%s".
  void ShowMessageWithText(const std::string& key, const std::string& value) const;
  // An open or save dialog with the filter; "" when cancelled or when the
  // page has no dialogs.
  std::string AskFile(bool save, const std::string& filter) const;

  // A device exchange: `work` runs where the device runs its exchanges, and
  // `done` gets its result on the UI thread. Exchanges posted with the same
  // coalesce key while one waits are folded into the last.
  void RunOnDevice(std::function<int()> work, std::function<void(int)> done = {},
                   const std::string& coalesceKey = {}) const;

 private:
  CDevicePageUI& m_page;
};

}  // namespace tarn
