#pragma once
// A device's page: the container built from the device's layout that hosts
// the headless device object. It answers what the device asks of its page
// (IDevicePageHost): the picture's key and LED buttons, the function
// switches, the selector entry's timers, messages to the main window and
// the power element. It hosts the page's panels and gives the main window
// their routes. Device classes with a page of their own derive from it (the
// device class table names the page's factory).
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/pages/page_dialogs.h"
#include "app/pages/page_panel.h"
#include "device/device_page_host.h"
#include "device/vantor_usb_device.h"
#include "ui/container.h"
#include "ui/notify_router.h"

namespace tarn {

class CDeviceOptionUI;
class CLabelUI;
class CMpDevicePowerUI;
class CWindowUI;

class CDevicePageUI : public CHorizontalLayoutUI, public IDevicePageHost {
 public:
  CDevicePageUI();
  ~CDevicePageUI() override;
  std::string GetClass() const override { return "DevicePage"; }

  // The device object the page hosts; the page owns it and becomes its host.
  // Its worker's long operations show the page's "device_busy_mark".
  void SetDevice(std::unique_ptr<CVantorUSBDevice> device);
  CVantorUSBDevice* GetDevice() const { return m_device.get(); }
  bool IsBusyMarkShown();
  // Operations shorter than this show no mark, so quick writes do not flicker.
  static constexpr int kBusyMarkDelayMs = 300;
  template <class T>
  T* GetDeviceAs() const {
    return dynamic_cast<T*>(m_device.get());
  }

  void SetOption(CDeviceOptionUI* option) { m_pOption = option; }
  CDeviceOptionUI* GetOption() const { return m_pOption; }
  void SetPower(CMpDevicePowerUI* power) { m_pPower = power; }
  CMpDevicePowerUI* GetPower() const { return m_pPower; }
  void SetMainWindow(CWindowUI* window) { m_pMainWnd = window; }
  CWindowUI* GetMainWindow() const { return m_pMainWnd; }
  // Where PostToMainWindow goes (run on the UI thread).
  void SetMessageSink(std::function<void(uint32_t, int64_t, int64_t)> sink) { m_messageSink = std::move(sink); }

  // Called once by the page builder after configuring the device and
  // adding the panels: the panels' Init(), BuildPage(), then the device's
  // InitDevice().
  void InitPage();

  // ---- panels ----
  // The page owns its panels; add them before InitPage.
  void AddPanel(std::unique_ptr<IPagePanel> panel);
  template <class T>
  T* FindPanel() const {
    for (const auto& panel : m_panels)
      if (auto* found = dynamic_cast<T*>(panel.get())) return found;
    return nullptr;
  }
  // The page's rows: the picture's, its own (AddPageRoutes), then each panel's.
  void AddRoutes(CNotifyRouter& router);
  // Tells every panel what the user picked on the picture.
  void NotifyPictureSelection(const PictureSelection& selection);
  // An item of a pop-up menu opened by one of the panels; true when a panel
  // took it.
  bool HandleMenuCommand(const std::string& item);
  // Routes through the page's own rows; for a host without the main
  // window's router. True when a row took the notification.
  bool HandleNotify(TNotifyUI& msg);
  // Shows the device's state in every panel (UI thread).
  virtual void RefreshPanels();
  // The selected profile was reset: every panel is told, then the observer
  // (the main window, which keeps the sound-light styles a reset restores).
  void OnProfileReset();
  void SetProfileResetObserver(std::function<void()> observer) { m_profileResetObserver = std::move(observer); }
  virtual void OnLanguageChanged();
  void SetScreenSize(int width, int height);
  int ScreenWidth() const { return m_nScreenWidth; }
  int ScreenHeight() const { return m_nScreenHeight; }
  void SetDialogs(PageDialogs dialogs) { m_dialogs = std::move(dialogs); }
  const PageDialogs& Dialogs() const { return m_dialogs; }
  // Switches the settings page (1 lighting, 2 keys, ...).
  virtual void SetFunctionPage(int page);

  // ---- helpers for the page and its panels ----
  // A control of the page by name, looked up once.
  CControlUI* CachedControl(const std::string& name);
  template <class T>
  T* Cached(const std::string& name) {
    return dynamic_cast<T*>(CachedControl(name));
  }
  // The language text of an id, through the page's "text_test" label.
  std::string Translate(const std::string& id);

  // ---- hooks for derived pages ----
  // Builds the page's own controls (before the device collects its buttons).
  virtual void BuildPage() {}
  // The heartbeat ran the device's OnDeviceConnected (UI thread).
  virtual void OnDeviceConnectedUi() {}
  // The device lost its last link (UI thread): the panels hear it first.
  // A derived page calls this base too.
  virtual void OnDeviceLostUi();
  // The page became the shown one ("device_switch" selected it).
  virtual void OnPageShown() {}
  // The page's own rows, beside its panels'.
  virtual void AddPageRoutes(CNotifyRouter& router) {}
  // A key button of the picture was clicked (before the panels hear it).
  virtual void OnKeyClicked(int index) {}
  // Outlines the device's selected key while the key page is shown, and no
  // other.
  void ShowSelectedKey();
  // The device's key list changed: the picture's captions follow.
  virtual void UpdateKeyCaptions() {}

  // ---- IDevicePageHost ----
  std::vector<int> KeyButtonIndices() override;
  std::vector<int> LightButtonIndices() override;
  bool IsLightButtonShown(int index) override;
  void PaintLightButton(int index, uint32_t rgb, uint8_t brightness) override;
  bool HasSwitch(const std::string& name) override;
  void SelectSwitchPage(const std::string& name, int page) override;
  void ShowAudioLightSetting(const AudioLightSetting& setting) override;
  AudioLightSetting ReadAudioLightSetting() override;
  void StartEntryTimer(int timerId, int intervalMs) override;
  void PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void ShowPowerStatus(const uint8_t* status, size_t length) override;
  // Also told every power status, on the UI thread (the tray's battery).
  void SetPowerObserver(std::function<void(const uint8_t*, size_t)> observer) {
    m_powerObserver = std::move(observer);
  }
  void RunOnUiThread(std::function<void()> work) override;

  // The picture's buttons by index ("key_N", "light_N" under "SelectPanel").
  CControlUI* KeyButton(int index);
  CControlUI* LightButton(int index);
  // The colour a LED button was last painted with (0xRRGGBB) and brightness.
  uint32_t PaintedColor(int index) const;
  uint8_t PaintedBrightness(int index) const;

 protected:
  // Ends the device's threads and detaches it from this page; safe to call
  // twice. A derived page calls it first in its destructor: the threads call
  // the page's virtual functions, which must not run on a page half torn down.
  void StopDeviceThreads();
  // Collects the "SelectPanel" children once (cached until the next call).
  void CollectButtons();
  // Clicks on key and LED buttons, and the end of a drag over them.
  void AddPictureRoutes(CNotifyRouter& router);
  void OnDeviceBusy(bool busy);

  std::unique_ptr<CVantorUSBDevice> m_device;
  CDeviceOptionUI* m_pOption = nullptr;
  CMpDevicePowerUI* m_pPower = nullptr;
  CWindowUI* m_pMainWnd = nullptr;
  CControlUI* m_pSelectPanel = nullptr;
  std::function<void(uint32_t, int64_t, int64_t)> m_messageSink;
  std::function<void(const uint8_t*, size_t)> m_powerObserver;
  std::function<void()> m_profileResetObserver;
  std::map<int, CControlUI*> m_keyButtonMap;
  std::map<int, CControlUI*> m_lightButtonMap;
  std::map<int, std::pair<uint32_t, uint8_t>> m_painted;
  std::map<std::string, CControlUI*> m_switches;  // cached tab switches, by lower-case name
  bool m_bButtonsCollected = false;
  std::vector<std::unique_ptr<IPagePanel>> m_panels;
  std::map<std::string, CControlUI*> m_controls;  // by lower-case name; null when missing
  CNotifyRouter m_ownRouter;
  bool m_bOwnRoutes = false;
  PageDialogs m_dialogs;
  int m_nScreenWidth = 0;
  int m_nScreenHeight = 0;
  // Guards queued work against the page's destruction.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tarn
