#pragma once
// The program's only top-level window: title bar, device pages, tray icon
// and menu, the routing of every control notification and window message,
// language, skin and fitting to the monitor.
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/capture_on_demand.h"
#include "app/lighting_services.h"
#include "ui/notify_router.h"
#include "app/skin_observer.h"
#include "platform/bus_names.h"
#include "platform/message_bus.h"
#include "ui/menu_window.h"
#include "ui/resource_manager.h"
#include "ui/tray_icon.h"
#include "ui/window.h"

class QDBusConnection;

namespace tarn {

class CDevicePageUI;
class CDevicePages;
class CInputHookHost;
class CTrayBattery;
class CSleepWatcher;
class CVantorUSBDevice;

// Private main-window messages.
constexpr uint32_t kMsgShowProgress = 0xC00;
constexpr uint32_t kMsgLanguageChanged = 0xC11;
constexpr uint32_t kMsgOpenSettings = 0xC15;
constexpr uint32_t kMsgClearSetImage = 0xC16;
constexpr uint32_t kMsgKeyHook = 0x41E;

class CMainWnd : public CWindowUI, public IQueryControlText, public SkinReceiver {
 public:
  static constexpr int kTimerFitWindow = 1011;
  static constexpr int kTimerTrayMenu = 1032;
  static constexpr int kTimerProfileSwitch = 1055;
  static constexpr int kTimerGameLight = 1066;

  CMainWnd();
  ~CMainWnd() override;

  std::string GetSkinFile() const override { return "XML_MAIN"; }
  std::string GetWindowClassName() const override { return "MainWnd"; }
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  CControlUI* CreateControl(const std::string& type) override;
  void OnTimer(int id) override;
  void OnMenuCommand(const std::string& item) override;
  std::string QueryControlText(const std::string& textId, const std::string& controlType) override;
  int Receive(SkinChangedParam param) override;

  // A message by number (registered ones from the bus, private ones from
  // worker threads). True when the window handled it.
  bool HandleMessage(uint32_t message, int64_t wParam, int64_t lParam) override;
  // A registered message from a peer on the bus, with its bytes.
  virtual void OnBusMessage(uint32_t message, const BusMessage& bus, int peerId);
  // A peer on the bus named itself.
  void OnBusPeerNamed(const std::string& name);
  void SetMessageBus(CMessageBusServer* bus) { m_pBus = bus; }
  CMessageBusServer* GetMessageBus() const { return m_pBus; }
  static CMainWnd* Instance();

  // Bring to front: the activation message and each found device.
  void ActivateFromOutside();
  // Started minimized: the window stays in the tray until the user opens it
  // (tray click or a second start); device arrivals do not bring it up.
  void SetStayInTray(bool stay) { m_bStayInTray = stay; }
  void HideToTray();
  // Ends the program: stops the threads, removes the tray icon, leaves the loop.
  void Destroy();
  bool IsTrayIconCreated() const { return m_tray.IsCreated(); }
  std::string TrayToolTip() const { return m_tray.GetToolTip(); }
  virtual bool TrayAvailable() const { return CTrayIcon::IsAvailable(); }
  CMenuWnd* GetMenu() const { return m_pMenu; }

  // ---- device side ----
  // A layout with device pages: the window first appears when the first
  // device scan has finished (start-up leaves it unmapped until then).
  bool HasDevicePages() const;
  CDevicePages* Pages() const { return m_pPages.get(); }
  CVantorUSBDevice* CurrentDevice() const;

  // ---- language ----
  int GetStoredLanguageIndex() const;
  void SwitchLanguage(int index);
  bool StoreLanguageId(int id);
  void ApplyFontFace(const std::string& face);
  int CurrentLanguage() const { return m_nLanguage; }
  // The text of an id in the current language (through "str_test").
  std::string Translate(const std::string& id);
  int FontRebuildCount() const { return m_nFontRebuilds; }

  // ---- suspend and resume ----
  // Watches logind on the connection (the system bus when not given).
  bool WatchSleep(const QDBusConnection* connection = nullptr);
  void OnPrepareForSleep(bool sleeping);
  bool IsServing() const { return m_bServing; }
  bool GetControlLight() const { return m_pLighting->ControlLight(); }
  CLightingServices& Lighting() { return *m_pLighting; }
  // The sound capture program, run while a device is in a sound-driven mode.
  CCaptureOnDemand& SoundCapture() { return *m_pCapture; }
  // The capture program found no sound server (or found one again): every
  // light panel says so while it shows a sound mode.
  void ShowSoundNotice(bool missing);
  int ScreenWidth() const { return m_nScreenWidth; }
  int ScreenHeight() const { return m_nScreenHeight; }

  // ---- fitting ----
  void FitToMonitor();
  int FittedDpi() const { return m_nDpi; }

  // The process's input hook (recording and key capture).
  CInputHookHost& InputHook() { return *m_pHook; }

  // ---- shown for tests ----
  void OnTrayEvent(CTrayIcon::Event event);

 protected:
  bool OnCloseRequest() override;
  void changeEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  virtual bool HasVisibleDevice() const;
  void ShowTrayMenu();
  void CloseChildWindows();
  void OnWindowInit();
  void OnDisplayChanged();

 private:
  using MessageHandler = std::function<void(int64_t wParam, int64_t lParam)>;
  struct MessageRow {
    MessageHandler handler;
    bool whileServingOnly;
  };

  void BuildRoutes();
  void BuildMessages();
  void RouteToPages(TNotifyUI& msg);
  // The rows of the page that became current replace the previous page's.
  void TakePageRoutes(CDevicePageUI* page);
  // The light panels offer synchronised lighting while more than one device
  // is connected.
  void ShowSameModeChoice();
  void ResetToDefaults();
  void SetWindowActive(bool on);
  void ReplyToWorkTool();
  void StopThreads();
  void WirePages();

  CNotifyRouter m_router;
  CNotifyRouter m_pageRouter;
  std::map<std::string, std::function<void(TNotifyUI&)>> m_typeHandlers;
  std::map<uint32_t, MessageRow> m_messages;
  std::map<std::string, std::function<void()>> m_menuCommands;
  std::map<std::string, CControlUI*> m_titleButtons;
  QPointer<CMenuWnd> m_pMenu;
  CTrayIcon m_tray;
  // Before the pages: a recording panel's hook goes after the panel.
  std::unique_ptr<CInputHookHost> m_pHook;
  std::unique_ptr<CDevicePages> m_pPages;
  std::unique_ptr<CTrayBattery> m_pTrayBattery;  // after the pages: goes first
  std::unique_ptr<CSleepWatcher> m_pSleep;
  CMessageBusServer* m_pBus = nullptr;
  int m_nDpi = 96;
  int m_nLanguage = -1;
  int m_nFontRebuilds = 0;
  bool m_bDisplayChanged = false;
  bool m_bActive = false;
  bool m_bServing = true;
  bool m_bDestroyed = false;
  bool m_bInitialised = false;
  bool m_bStayInTray = false;
  int m_nScreenWidth = 0;
  int m_nScreenHeight = 0;
  std::unique_ptr<CCaptureOnDemand> m_pCapture;
  // Declared last: its thread ends before the pages' devices go.
  std::unique_ptr<CLightingServices> m_pLighting;
};

}  // namespace tarn
