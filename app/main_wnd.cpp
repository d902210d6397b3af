/*
 * Runs the main window and routes toolkit notifications, window messages and bus messages to its
 * own handlers, the device pages and the lighting services. Construction builds the routing and
 * message tables. InitWindow sets up texts, the tray icon and screen watching; the first
 * windowinit notification then switches the language, creates and wires the device pages, and
 * starts lighting and discovery. m_bServing, cleared while the system sleeps, gates timers, menu
 * commands, bus data and display changes. Destroy and the destructor stop the threads, resetting
 * the tray battery before the pages it watches.
 */
#include "app/main_wnd.h"

#include <QCursor>
#include <QDBusConnection>
#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <unistd.h>

#include "app/about_wnd.h"
#include "app/app_messages.h"
#include "app/autostart.h"
#include "app/combo_edit_element.h"
#include "app/desktop_settings.h"
#include "app/file_dialogs.h"
#include "app/input_hook_host.h"
#include "app/language.h"
#include "app/message_box.h"
#include "app/music_wnd.h"
#include "app/pages/device_page_ui.h"
#include "app/pages/device_pages.h"
#include "app/pages/virtual_devices.h"
#include "app/panels/light_control_panel.h"
#include "app/set_wnd.h"
#include "app/skin_frame.h"
#include "app/sleep_watcher.h"
#include "app/tray_battery.h"
#include "app/window_fit.h"
#include "app/work_tool_block.h"
#include "platform/debug_output.h"
#include "platform/paths.h"
#include "ui/container.h"
#include "ui/dialog_builder.h"
#include "ui/input_controls.h"
#include "ui/render_engine.h"
#include "ui/ui_string.h"

namespace tarn {
namespace {

// The settings window, beside the main window or centred; its messages to
// the main window are queued like the system's own.
void OpenSettings(CMainWnd* wnd, bool beside) {
  // The settings window's messages reach this window through PostWindowMessage, so they are
  // handled later rather than inside the settings window's own call.
  SetWndOptions options = DefaultSetWndOptions(wnd->Pages(), wnd->CurrentLanguage());
  options.toMain = [wnd](uint32_t message, int64_t w, int64_t l) { wnd->PostWindowMessage(message, w, l); };
  ShowSetWnd(wnd, std::move(options), beside);
}

// Each name is looked up once in InitWindow, and the result is kept in m_titleButtons.
const char* const kTitleButtons[] = {"closebtn", "maxbtn",       "restorebtn", "minbtn", "skinbtn",
                                     "gamemodebtn", "cloudbtn", "smarteyesbtn", "setbtn"};

// Classes the window makes itself, by lower-case class name: a control of
// its own, or the sub-tree of a nested layout file.
struct CreateRow {
  // Each row sets exactly one of make and layout: make builds a control class, and layout names a
  // nested layout file.
  std::function<CControlUI*()> make;
  const char* layout;
};
const std::map<std::string, CreateRow>& WindowControlTable() {
  // Keys are lower case because CreateControl lowers the requested type before the lookup.
  static const std::map<std::string, CreateRow> table = {
      {"comboeditcontainerelement", {[]() -> CControlUI* { return new CComboEditContainerElementUI(); }, nullptr}},
      {"deviceprofileui", {nullptr, "XML\\CustomControlXML\\DeviceProfile.xml"}},
      {"lightsetcontrolui", {nullptr, "XML\\CustomControlXML\\LightControl.xml"}},
      {"voice6533setcontrolui", {nullptr, "XML\\CustomControlXML\\Voice6533Control.xml"}},
      {"magicsetcontrolui", {nullptr, "XML\\CustomControlXML\\MagicControl.xml"}},
      {"keysetcontrolui", {nullptr, "XML\\CustomControlXML\\KeySetControl.xml"}},
      {"macrosetcontrolui", {nullptr, "XML\\CustomControlXML\\MacroControl.xml"}},
      {"shootkeysetcontrolui", {nullptr, "XML\\CustomControlXML\\ShootControl.xml"}},
      {"virtualsetcontrolui", {nullptr, "XML\\CustomControlXML\\VirtualSet.xml"}},
  };
  return table;
}

// Notification types that go through the routing tables; the others listed
// have no action.
const char* const kRoutedTypes[] = {"colorchanged",     "click",      "selectchanged", "valuechanged",
                                    "movevaluechanged", "itemselect", "setfocus",      "killfocus",
                                    "click_select_end", "menu"};

QIcon AppIcon() {
  // The resource image is used only when its resolved file exists and the image loads; otherwise a
  // 64-pixel rounded square with a white letter is drawn.
  std::string file = CResourceManager::Instance().ResolvePath("ICON_APP");
  if (FileExists(file)) {
    QPixmap image = CResourceManager::Instance().GetImage("ICON_APP");
    if (!image.isNull()) return QIcon(image);
  }
  QPixmap drawn(64, 64);
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(QColor(0x1E, 0x8C, 0xE6));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRect(2, 2, 60, 60), 12, 12);
  QFont font;
  font.setPixelSize(40);
  font.setBold(true);
  CRenderEngine::DrawText(painter, QRect(0, 0, 64, 64), "T", 0xFFFFFFFF, font);
  return QIcon(drawn);
}

// Set in InitWindow, and cleared by the destructor only while it still points to this window.
CMainWnd* g_mainWnd = nullptr;

}  // namespace

CMainWnd* CMainWnd::Instance() { return g_mainWnd; }

CMainWnd::CMainWnd() {
  // Sound data and the answers to tool message 18 travel under this name.
  CMessageRegistry::Instance().RegisterMessage(kCopyDataMessageName);
  // The lighting services exist before BuildRoutes and BuildMessages run, because their handlers
  // call into them.
  m_pLighting = std::make_unique<CLightingServices>(*this);
  m_pHook = std::make_unique<CInputHookHost>();
  m_pHook->WatchWindow(this);
  m_pCapture = std::make_unique<CCaptureOnDemand>(*this);
  BuildRoutes();
  BuildMessages();
}

CMainWnd::~CMainWnd() {
  m_pCapture->Stop();  // while the bus it is told on is still there
  StopThreads();
  SkinChangeObserver().RemoveReceiver(this);
  if (g_mainWnd == this) g_mainWnd = nullptr;
  if (m_pMenu != nullptr) delete m_pMenu;
  // Detached here so the resource manager stops querying this window for text.
  CResourceManager::Instance().SetTextQueryInterface(nullptr);
}

// ---------------------------------------------------------------- routing

void CMainWnd::BuildRoutes() {
  m_typeHandlers["windowinit"] = [this](TNotifyUI&) { OnWindowInit(); };
  m_typeHandlers["windowsize"] = [this](TNotifyUI& msg) {
    // Only a display change refits; the window's own resizing does not.
    if (msg.pSender == GetRoot() && m_bDisplayChanged) {
      m_bDisplayChanged = false;
      FitToMonitor();
    }
  };
  // The window's own rows first, then the current page's.
  for (const char* type : kRoutedTypes)
    m_typeHandlers[type] = [this](TNotifyUI& msg) {
      // A notification handled by one of the window's rows does not reach the current page's rows.
      if (!m_router.Route(msg)) m_pageRouter.Route(msg);
    };

  // Device switching rows go to CDevicePages::HandleNotify.
  auto pages = [this](TNotifyUI& msg) { RouteToPages(msg); };

  m_router.OnName("click", "closebtn", [this](TNotifyUI&) {
    // Close hides the window to the tray; only the menu's exit command destroys it.
    CloseChildWindows();
    HideToTray();
  });
  m_router.OnName("click", "nodevice_ok_btn", [this](TNotifyUI&) { hide(); });
  m_router.OnName("click", "minbtn", [this](TNotifyUI&) { showMinimized(); });
  m_router.OnName("click", "maxbtn", [this](TNotifyUI&) { showMaximized(); });
  m_router.OnName("click", "restorebtn", [this](TNotifyUI&) { showNormal(); });
  m_router.OnName("click", "skinbtn", [](TNotifyUI& msg) { CSkinFrame::Open(msg.pSender); });
  m_router.OnName("click", "setbtn", [this](TNotifyUI&) { OpenSettings(this, true); });
  // These buttons are routed to handlers that do nothing.
  for (const char* idle : {"gamemodebtn", "cloudbtn", "smarteyesbtn"}) m_router.OnName("click", idle, [](TNotifyUI&) {});
  m_router.OnName("click", "default_btn", [this](TNotifyUI&) { ResetToDefaults(); });
  // The emulated keyboard, for a first look without the hardware; discovery
  // finds it like a real one.
  m_router.OnName("click", "no_device_virtual_btn", [](TNotifyUI&) { PlugVirtualKeyboard(); });
  m_router.OnName("selectchanged", "autostart_option", [](TNotifyUI& msg) {
    auto* option = dynamic_cast<COptionUI*>(msg.pSender);
    if (option == nullptr) return;
    // What is on disk decides what the box shows.
    if (!SetAutostartEnabled(option->IsSelected())) DebugOutputF("autostart entry not changed");
    option->Selected(IsAutostartEnabled());
  });
  m_router.OnName("click", "control_light_status", [this](TNotifyUI&) { m_pLighting->ToggleControlLight(); });
  m_router.OnName("click", "deng_same_mode", [this](TNotifyUI&) { m_pLighting->StartSyncLight(); });
  m_router.OnName("click", "music_setting_btn", [this](TNotifyUI&) {
    lighting::AudioStyleInfo info = m_pLighting->GetAudioStyleInfo();
    // The music window edits a copy; only when it is accepted is the colour sent to the capture
    // program and the document written.
    if (OpenMusicWnd(this, GetDPI(), info) != MusicWnd::kResultAccepted) return;
    m_pLighting->SendStyleColour(info);
    m_pLighting->SetAudioStyleInfo(info);
  });
  const char* const colourSliders[] = {"R_light_slider", "G_light_slider", "B_light_slider"};
  for (int component = 0; component < 3; ++component) {
    // component is captured by value, so each slider keeps its own index.
    m_router.OnName("valuechanged", colourSliders[component], [this, component](TNotifyUI& msg) {
      if (auto* slider = dynamic_cast<CSliderUI*>(msg.pSender)) m_pLighting->OnColourSlider(component, slider->GetValue());
    });
  }
  m_router.OnName("click", "device_select_prev", pages);
  m_router.OnName("click", "device_select_next", pages);
  m_router.OnName("selectchanged", "device_select", pages);
  m_router.OnName("selectchanged", "synchro_device_select", pages);
  // n comes from the router for the name; only 0 and 1 open a desktop settings page, and other
  // values are ignored.
  m_router.OnPrefix("click", "windowdeviceset_", [](TNotifyUI&, int n) {
    if (n != 0 && n != 1) return;
    if (!OpenDesktopSettings(n)) DebugOutputF("no desktop settings program for page %d", n);
  });

  m_menuCommands["exit"] = [this] {
    // Child windows close before Destroy stops the threads and the pages.
    CloseChildWindows();
    Destroy();
  };
  m_menuCommands["about_menu"] = [this] { ShowAbout(this); };
  m_menuCommands["setwnd_menu"] = [this] { OpenSettings(this, false); };
}

void CMainWnd::Notify(TNotifyUI& msg) {
  if (msg.sType != "timer") {
    DebugOutputF("Notify %s %s", msg.sType.c_str(), msg.pSender != nullptr ? msg.pSender->GetName().c_str() : "");
  }
  auto handler = m_typeHandlers.find(msg.sType);
  // The base class sees every notification after the window's handler, whether or not a handler
  // matched.
  if (handler != m_typeHandlers.end()) handler->second(msg);
  CWindowUI::Notify(msg);
}

void CMainWnd::RouteToPages(TNotifyUI& msg) {
  if (m_pPages != nullptr) m_pPages->HandleNotify(msg);
}

CVantorUSBDevice* CMainWnd::CurrentDevice() const {
  return m_pPages != nullptr ? m_pPages->CurrentDevice() : nullptr;
}

void CMainWnd::TakePageRoutes(CDevicePageUI* page) {
  // The previous page's rows are dropped before the new page adds its own, so only the current
  // page's rows are routed; a null page leaves none.
  m_pageRouter.Clear();
  if (page != nullptr) page->AddRoutes(m_pageRouter);
}

void CMainWnd::ResetToDefaults() {
  CVantorUSBDevice* device = CurrentDevice();
  if (device == nullptr) return;
  // Nothing changes unless the confirm/cancel box returns 1.
  if (ShowMessage(this, {}, "message_text_22", m_nDpi, true, kMsgConfirmCancel) != 1) return;
  // The profile and the panels change here; the key table and the settings
  // record go to the device on its worker, in that order.
  device->ResetToDefaultProfile();
  device->Post([device] { return device->WriteProfileKeyTable(0); },
               [](int result) {
                 if (result != kResultOk) DebugOutputF("default key table not written: %d", result);
               });
  // The screen size taken in OnWindowInit goes with the settings write.
  device->PostSettingsWrite(m_nScreenWidth, m_nScreenHeight, [](int result) {
    if (result != kResultOk) DebugOutputF("default settings not written: %d", result);
  });
}

void CMainWnd::OnMenuCommand(const std::string& item) {
  // While the system sleeps, menu commands are ignored.
  if (!m_bServing) return;
  DebugOutputF("menu %s", item.c_str());
  auto command = m_menuCommands.find(item);
  if (command != m_menuCommands.end()) {
    command->second();
    return;
  }
  // The items of the menus the current page's panels open.
  if (CDevicePageUI* page = m_pPages != nullptr ? m_pPages->CurrentPage() : nullptr) page->HandleMenuCommand(item);
}

CControlUI* CMainWnd::CreateControl(const std::string& type) {
  auto row = WindowControlTable().find(MakeLower(type));
  if (row == WindowControlTable().end()) return nullptr;  // the toolkit's and registered classes apply
  if (row->second.make) return row->second.make();
  CDialogBuilder builder;
  // A layout row builds the sub-tree from its file. On failure null is returned after the
  // builder's error is logged.
  CControlUI* control = builder.Create(row->second.layout, this, this, nullptr);
  if (control == nullptr) DebugOutputF("%s: %s", type.c_str(), builder.LastError().c_str());
  return control;
}

std::string CMainWnd::QueryControlText(const std::string&, const std::string&) {
  // Texts come only from the language file.
  return {};
}

// ---------------------------------------------------------------- start

void CMainWnd::InitWindow() {
  DebugOutput("InitWindow");
  // lan_cn.xml is loaded here, before any stored choice; the first windowinit then switches to the
  // stored or locale language.
  CResourceManager::Instance().SetTextQueryInterface(this);
  CResourceManager::Instance().LoadLanguage("lan_cn.xml");
  CResourceManager::Instance().ReloadText();
  SkinChangeObserver().AddReceiver(this);
  // A title button missing from the layout is kept as null.
  for (const char* name : kTitleButtons) m_titleButtons[name] = FindControl(name);
  g_mainWnd = this;
  QIcon icon = AppIcon();
  setWindowIcon(icon);
  m_tray.CreateTrayIcon(icon, "Tarn", [this](CTrayIcon::Event event) { OnTrayEvent(event); });
  // Screens come and go, and change size: the display-change path.
  auto watchScreen = [this](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { OnDisplayChanged(); });
    // A DPI change resets the DPI assets and recentres the window; like a geometry change, it is
    // ignored while not serving.
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] {
      if (!m_bServing) return;
      DebugOutput("界面 DPI 发生变化");
      ResetDPIAssets();
      CenterWindow();
    });
  };
  for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
  // A new screen is watched too, and its arrival counts as a display change.
  connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
    watchScreen(screen);
    OnDisplayChanged();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen*) { OnDisplayChanged(); });
}

void CMainWnd::OnWindowInit() {
  // The flag keeps a repeated windowinit from running start-up twice.
  if (m_bInitialised) return;
  m_bInitialised = true;
  // Announce that this program drives the lighting.
  if (m_pBus != nullptr && AppMessages().tool16 != 0) {
    BusMessage announce;
    announce.name = kToolMessage16Name;
    announce.wParam = 1;
    announce.lParam = 1;
    m_pBus->Broadcast(announce);
  }
  // GetStoredLanguageIndex follows the locale when nothing is stored, and gives 0 without a
  // readable list.
  SwitchLanguage(GetStoredLanguageIndex());
  // The pages pass the screen size with every settings write.
  if (QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen()) {
    m_nScreenWidth = screen->geometry().width();
    m_nScreenHeight = screen->geometry().height();
  }
  // A layout without the device switch and select controls gets no pages; every user of m_pPages
  // checks it for null.
  if (HasDevicePages()) {
    m_pPages = std::make_unique<CDevicePages>(*this);
    m_pPages->SetActivationCallback([this] { ActivateFromOutside(); });
    m_pPages->BuildInitialPages();
    // Control light is applied once the initial pages exist and before discovery starts.
    m_pLighting->ApplyControlLight();
    WirePages();
  }
  m_pLighting->Start();
  // Start-up left the window unmapped: it appears once, when the first
  // device scan has finished.
  if (m_pPages != nullptr) m_pPages->StartDiscovery();
  // The fit runs 100 ms later and only once, since OnTimer kills the timer.
  SetTimer(kTimerFitWindow, 100);
}

bool CMainWnd::HasDevicePages() const {
  return FindControl("device_switch") != nullptr && FindControl("device_select_layout") != nullptr;
}

void CMainWnd::WirePages() {
  PageDialogs dialogs;
  dialogs.messageBox = [this](const std::string& key, int buttons, const std::string& text) {
    return text.empty() ? ShowMessage(this, {}, key, m_nDpi, true, buttons)
                        : ShowMessage(this, {}, text, m_nDpi, false, buttons);
  };
  dialogs.fileDialog = [this](bool save, const std::string& filter) {
    // The filter is chosen by the extension named in the request: ".mac" picks the macro filter,
    // ".shoot" the shoot filter, and anything else the profile filter.
    const FileFilter& chosen = filter.find(".mac") != std::string::npos     ? kMacroFilter
                               : filter.find(".shoot") != std::string::npos ? kShootFilter
                                                                              : kProfileFilter;
    std::string path;
    if (save) {
      AskSaveFile(chosen, this, path);
    } else {
      AskOpenFile(chosen, this, path);
    }
    return path;
  };
  for (int i = 0; i < m_pPages->PageCount(); ++i) {
    CDevicePageUI* page = m_pPages->Page(i);
    page->SetDialogs(dialogs);
    page->SetScreenSize(m_nScreenWidth, m_nScreenHeight);
    // Resetting any page's profile also resets the audio light styles.
    page->SetProfileResetObserver([this] { m_pLighting->ResetAudioStyles(); });
  }
  // Child windows close before the current device is lost.
  m_pPages->SetBeforeCurrentLostCallback([this] { CloseChildWindows(); });
  // Synchronised and game-event lighting show the state they give a device
  // on its page's light panel.
  m_pLighting->SetPanelShow([this](CVantorUSBDevice& device, const LightState& state) {
    for (int i = 0; m_pPages != nullptr && i < m_pPages->PageCount(); ++i) {
      CDevicePageUI* page = m_pPages->Page(i);
      // Only pages of the written device that have a light panel are updated; the state is packed
      // into the words the panel shows.
      auto* panel = page->GetDevice() == &device ? page->FindPanel<CLightControlUI>() : nullptr;
      if (panel == nullptr) continue;
      const lighting::LightStateWords words = lighting::PackLightState(state);
      panel->ShowLightState(words.first, words.second, words.third, words.group);
    }
  });
  // The tray battery keeps a reference to the pages, so StopThreads resets it before them.
  m_pTrayBattery = std::make_unique<CTrayBattery>(*m_pPages, m_tray, [this](const std::string& id) { return Translate(id); });
  if (auto* autostart = dynamic_cast<COptionUI*>(FindControl("autostart_option"))) autostart->Selected(IsAutostartEnabled());
  m_pPages->SetCurrentPageCallback([this](CDevicePageUI* page) { TakePageRoutes(page); });
  m_pPages->SetLightModeCallback([this] { m_pCapture->Update(); });

}

void CMainWnd::ShowSoundNotice(bool missing) {
  for (int i = 0; m_pPages != nullptr && i < m_pPages->PageCount(); ++i)
    if (auto* panel = m_pPages->Page(i)->FindPanel<CLightControlUI>()) panel->ShowSoundNotice(missing);
}

void CMainWnd::ShowSameModeChoice() {
  if (m_pPages == nullptr) return;
  // Counts open command channels; the same-mode choice is allowed only above one. Example: two
  // devices with one open gives 1, so no panel offers the choice.
  int connected = 0;
  for (CVantorUSBDevice* device : m_pPages->Devices()) connected += device->m_cmdChannel.IsOpen() ? 1 : 0;
  for (int i = 0; i < m_pPages->PageCount(); ++i)
    if (auto* panel = m_pPages->Page(i)->FindPanel<CLightControlUI>()) panel->SetSameModeAllowed(connected > 1);
}

bool CMainWnd::HasVisibleDevice() const { return m_pPages != nullptr && m_pPages->HasVisibleDevice(); }

// ---------------------------------------------------------------- messages

void CMainWnd::BuildMessages() {
  // Rows for the fixed numbers; registered ones are looked up by id below.
  m_messages[kMsgDeviceFound] = {[this](int64_t w, int64_t l) {
                                   // Every row built here is marked true, so HandleMessage skips
                                   // it while not serving. Found, lost and link messages go to the
                                   // pages first, and then refresh the same-mode choice.
                                   if (m_pPages) m_pPages->HandleMessage(kMsgDeviceFound, w, l);
                                   ShowSameModeChoice();
                                 },
                                 true};
  m_messages[kMsgDeviceLost] = {[this](int64_t w, int64_t l) {
                                  if (m_pPages) m_pPages->HandleMessage(kMsgDeviceLost, w, l);
                                  ShowSameModeChoice();
                                  if (m_pTrayBattery) m_pTrayBattery->Refresh();
                                },
                                true};
  m_messages[kMsgLinkState] = {[this](int64_t w, int64_t l) {
                                 if (m_pPages) m_pPages->HandleMessage(kMsgLinkState, w, l);
                                 ShowSameModeChoice();
                                 if (m_pTrayBattery) m_pTrayBattery->Refresh();
                               },
                               true};
  m_messages[kMsgShowProgress] = {[this](int64_t, int64_t) {
                                    if (CControlUI* progress = FindControl("setting_progress")) progress->SetVisible(true);
                                  },
                                  true};
  m_messages[kMsgLanguageChanged] = {[this](int64_t w, int64_t) {
                                       // w must fit an int; an out-of-range value is dropped
                                       // before the cast.
                                       if (w < 0 || w > 0x7FFFFFFF) return;
                                       SwitchLanguage(static_cast<int>(w));
                                       if (m_pPages == nullptr) return;
                                       for (int i = 0; i < m_pPages->PageCount(); ++i)
                                         m_pPages->Page(i)->OnLanguageChanged();
                                     },
                                     true};
  m_messages[kMsgOpenSettings] = {[this](int64_t, int64_t) { OpenSettings(this, false); }, true};
  m_messages[kMsgClearSetImage] = {[this](int64_t, int64_t) {
                                     // Clears the settings button's foreground image.
                                     if (CControlUI* set = FindControl("setbtn")) set->SetAttribute("foreimage", "");
                                   },
                                   true};
  // Each game message is registered by name, and its row sits under the returned id; all four pass
  // their parameters to OnGameEvent.
  for (const char* game : {"Game_Start", "Game_Kill", "Game_Death", "Game_End"}) {
    m_messages[CMessageRegistry::Instance().RegisterMessage(game)] = {
        [this](int64_t w, int64_t l) { m_pLighting->OnGameEvent(w, l); }, true};
  }
}

bool CMainWnd::HandleMessage(uint32_t message, int64_t wParam, int64_t lParam) {
  const AppMessageIds& ids = AppMessages();
  // Each registered id is compared only when non-zero, so an id left at 0 matches nothing.
  if (message == ids.activation && message != 0) {
    DebugOutputF("软件标示 %u，%llxd%llxd", message, static_cast<unsigned long long>(wParam),
                 static_cast<unsigned long long>(lParam));
    if (lParam == 1) m_bStayInTray = false;  // a second start: the user asks for the window
    ActivateFromOutside();
    return true;
  }
  if (message == ids.tool15 && message != 0) {
    // Goes to the settings window only when OpenSetWnd returns one; either way the message counts
    // as handled.
    if (CSetWnd* settings = OpenSetWnd()) settings->OnUpdaterMessage(wParam, lParam);
    return true;
  }
  if (message == ids.tool17 && message != 0) {
    // Only wParam 1 carries a state, with a non-zero lParam turning control on; other wParam
    // values are taken and ignored.
    if (wParam == 1) m_pLighting->SetControlLight(lParam != 0);
    return true;
  }
  if (message == ids.tool18 && message != 0) {
    ReplyToWorkTool();
    return true;
  }
  auto row = m_messages.find(message);
  if (row == m_messages.end()) return false;
  // Returns true even when skipped, so the message still counts as handled.
  if (row->second.whileServingOnly && !m_bServing) return true;
  row->second.handler(wParam, lParam);
  return true;
}

void CMainWnd::OnBusMessage(uint32_t message, const BusMessage& bus, int) {
  // Data messages are matched by name without regard to case and never reach HandleMessage; they
  // are dropped while not serving.
  if (EqualsNoCase(bus.name, kCopyDataMessageName)) {
    if (m_bServing) m_pLighting->OnSoundData(bus.lParam, bus.data);
    return;
  }
  HandleMessage(message, bus.wParam, bus.lParam);
}

void CMainWnd::OnBusPeerNamed(const std::string& name) {
  if (m_bServing) m_pLighting->OnPeerNamed(name);
}

void CMainWnd::ReplyToWorkTool() {
  if (m_pBus == nullptr) return;
  BusMessage reply;
  reply.name = kCopyDataMessageName;
  reply.wParam = static_cast<int64_t>(getpid());  // stands for the window handle
  reply.lParam = kWorkToolDataId;
  reply.data = BuildWorkToolBlock(DevicePageKinds());
  m_pBus->SendToNamed(kWorkToolPeer, reply);
}

void CMainWnd::SetWindowActive(bool on) {
  m_bActive = on;
  if (m_pPages != nullptr) m_pPages->SetWindowActive(on);
}

void CMainWnd::changeEvent(QEvent* event) {
  CWindowUI::changeEvent(event);
  // The pages follow activation as isActiveWindow reports it.
  if (event->type() == QEvent::ActivationChange) SetWindowActive(isActiveWindow());
}

void CMainWnd::enterEvent(QEnterEvent* event) {
  CWindowUI::enterEvent(event);
  DebugOutput("鼠标移入");
  // Mouse enter and leave set the pages active or inactive without touching m_bActive.
  if (m_pPages != nullptr) m_pPages->SetWindowActive(true);
}

void CMainWnd::leaveEvent(QEvent* event) {
  CWindowUI::leaveEvent(event);
  DebugOutput("鼠标移出");
  if (m_pPages != nullptr) m_pPages->SetWindowActive(false);
}

// ---------------------------------------------------------------- suspend

bool CMainWnd::WatchSleep(const QDBusConnection* connection) {
  m_pSleep = std::make_unique<CSleepWatcher>([this](bool sleeping) { OnPrepareForSleep(sleeping); });
  // Without a given connection, the watcher uses the system bus.
  return connection != nullptr ? m_pSleep->Watch(*connection) : m_pSleep->WatchSystemBus();
}

void CMainWnd::OnPrepareForSleep(bool sleeping) {
  // Going to sleep clears m_bServing, holds discovery and turns control light off on the pages.
  // Waking reverses this and applies m_bControlLight again.
  if (sleeping) {
    m_bServing = false;
    m_pHook->OnSuspend();
    // Found and lost wait until the devices are back.
    if (m_pPages != nullptr) {
      m_pPages->HoldDiscovery(true);
      m_pPages->SetControlLight(false);
    }
  } else {
    m_bServing = true;
    if (m_pPages != nullptr) {
      m_pPages->HoldDiscovery(false);
      m_pLighting->ApplyControlLight();
    }
  }
}

// ---------------------------------------------------------------- window

void CMainWnd::ActivateFromOutside() {
  // The no-device notice is refreshed before either branch.
  if (CControlUI* noDevice = FindControl("No_device_Link")) noDevice->SetVisible(!HasVisibleDevice());
  // While m_bStayInTray is set, an outside activation keeps the window in the tray; a second start
  // clears the flag in HandleMessage first.
  if (m_bStayInTray) {
    HideToTray();
    return;
  }
  // Device polling resumes only here and in the tray click; HideToTray pauses it.
  if (m_pPages != nullptr) m_pPages->SetPollPaused(false);
  BringToFront();
}

void CMainWnd::HideToTray() {
  if (!TrayAvailable()) {
    // Nothing could bring a hidden window back.
    showMinimized();
    return;
  }
  hide();
  if (m_pPages != nullptr) m_pPages->SetPollPaused(true);
}

bool CMainWnd::OnCloseRequest() {
  // Returns true only after Destroy. Otherwise it returns false, and the window is hidden to the
  // tray or the exit command runs.
  if (m_bDestroyed) return true;
  if (TrayAvailable()) {
    CloseChildWindows();
    HideToTray();
  } else {
    // Without a tray the window manager's close is the only way out.
    OnMenuCommand("exit");
  }
  return false;
}

void CMainWnd::CloseChildWindows() {
  if (m_pMenu != nullptr) m_pMenu->Close();
  if (CAboutWnd* about = OpenAboutWnd()) about->Close(0);
  if (MusicWnd* music = OpenMusicWndNow()) music->Close(MusicWnd::kResultClosed);
  if (CSetWnd* settings = OpenSetWnd()) settings->ForceClose();
}

void CMainWnd::StopThreads() {
  // A second call finds m_pPages null and only stops lighting again.
  m_pLighting->Stop();
  if (m_pPages == nullptr) return;
  m_pPages->StopDiscovery();
  DebugOutput("所有对象处于激发状态\n");
  m_pTrayBattery.reset();  // it watches the pages
  m_pPages.reset();
}

void CMainWnd::Destroy() {
  if (m_bDestroyed) return;
  // The flag makes Destroy run once and makes OnCloseRequest return true afterwards.
  m_bDestroyed = true;
  m_tray.DeleteTrayIcon();
  PostQuitMessage(0);
  DebugOutput("退出测试");
  hide();
  KillTimer(kTimerFitWindow);
  KillTimer(kTimerTrayMenu);
  KillTimer(kTimerGameLight);
  StopThreads();
  // The capture program is told after the threads stop, and then the capture-on-demand object
  // stops; the destructor stops it again.
  m_pLighting->NotifyCaptureClosing();
  m_pCapture->Stop();
}

void CMainWnd::OnTrayEvent(CTrayIcon::Event event) {
  if (event == CTrayIcon::kLeftClick) {
    if (CControlUI* noDevice = FindControl("No_device_Link")) noDevice->SetVisible(!HasVisibleDevice());
    CloseChildWindows();
    // A left click toggles the window. A shown, unminimised window hides and pauses polling;
    // otherwise it clears m_bStayInTray, fits to the monitor and comes to the front.
    if (isVisible() && !isMinimized()) {
      hide();
      if (m_pPages != nullptr) m_pPages->SetPollPaused(true);
    } else {
      m_bStayInTray = false;
      FitToMonitor();
      BringToFront();
      if (m_pPages != nullptr) m_pPages->SetPollPaused(false);
    }
  } else if (event == CTrayIcon::kRightClick) {
    // The menu opens from a 10 ms timer rather than inside the tray event.
    SetTimer(kTimerTrayMenu, 10);
  }
}

void CMainWnd::OnTimer(int id) {
  // While not serving, every timer is ignored and none is killed here.
  if (!m_bServing) return;
  if (id == kTimerTrayMenu) {
    KillTimer(kTimerTrayMenu);
    ShowTrayMenu();
  } else if (id == kTimerFitWindow) {
    KillTimer(kTimerFitWindow);
    FitToMonitor();
    update();
  } else if (id == kTimerGameLight) {
    m_pLighting->OnGameLightTimer();
  }
}

void CMainWnd::ShowTrayMenu() {
  if (m_pMenu != nullptr) m_pMenu->Close();
  QPoint cursor = QCursor::pos();
  // Open into the screen's free area: away from a panel at the top or left.
  int align = CMenuWnd::kAlignRightAbove;
  if (QScreen* screen = QGuiApplication::screenAt(cursor)) {
    QRect whole = screen->geometry();
    QRect free = screen->availableGeometry();
    // Opens below when a panel takes the top edge or the cursor is in the top quarter, right-above
    // when a panel takes the left edge, and left-above when the cursor is in the right half.
    // Example: on a 1080-high screen with no top panel and the cursor at y 200, 200 is below 270,
    // so the menu opens below.
    if (free.top() > whole.top() || cursor.y() < whole.top() + whole.height() / 4) {
      align = CMenuWnd::kAlignRightBelow;
    } else if (free.left() > whole.left()) {
      align = CMenuWnd::kAlignRightAbove;
    } else if (cursor.x() >= whole.left() + whole.width() / 2) {
      align = CMenuWnd::kAlignLeftAbove;
    }
  }
  m_pMenu = CMenuWnd::Init(this, "menu.xml", cursor, align);
  if (m_pMenu != nullptr) {
    // Keep it inside the free area.
    if (QScreen* screen = QGuiApplication::screenAt(cursor)) {
      QRect free = screen->availableGeometry();
      QRect frame = m_pMenu->geometry();
      // Clamps the frame into the free area, with +1 because a QRect's right and bottom are
      // inclusive. Example: free right 1919, width 200 and left 1800 give min(1800, 1720) = 1720.
      int x = std::max(free.left(), std::min(frame.left(), free.right() - frame.width() + 1));
      int y = std::max(free.top(), std::min(frame.top(), free.bottom() - frame.height() + 1));
      m_pMenu->move(x, y);
    }
  }
}

void CMainWnd::OnDisplayChanged() {
  if (!m_bServing) return;
  DebugOutput("显示器分辨率发生变化");
  // Sets m_bDisplayChanged so that the root's next windowsize notification refits once more.
  m_bDisplayChanged = true;
  FitToMonitor();
}

void CMainWnd::FitToMonitor() {
  bool wasShown = isVisible() && !isMinimized();
  QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QSize size = screen->geometry().size();  // device-independent pixels
  // FitDpiForMonitor picks the DPI from the screen size; only a changed value resets every DPI
  // through 96 to the new one.
  m_nDpi = FitDpiForMonitor(size.width(), size.height());
  if (GetDPI() != m_nDpi) {
    SetAllDPI(96);
    SetAllDPI(m_nDpi);
  }
  CenterWindow();
  // A window that was shown and ended up minimised during the fit is restored.
  if (wasShown && isMinimized()) showNormal();
}

int CMainWnd::Receive(SkinChangedParam param) {
  CControlUI* root = FindControl("root");
  if (root == nullptr) return 1;
  // A colour skin clears the image, and an image skin sets the colour to 0; 1 is returned whenever
  // the root exists.
  if (param.bColor) {
    root->SetBkColor(param.bkcolor);
    root->SetBkImage("");
  } else {
    root->SetBkColor(0);
    root->SetBkImage(param.bgimage);
  }
  return 1;
}

// ---------------------------------------------------------------- language

int CMainWnd::GetStoredLanguageIndex() const {
  std::vector<LanguageEntry> entries;
  // Without a readable list the index is 0.
  if (!ReadLanguageList(LanguageConfigPath(), entries)) return 0;
  int id = 0;
  // Nothing is stored until the user picks a language: follow the locale.
  if (!ReadStoredLanguageId(id)) return LocaleLanguageIndex(entries);
  return LanguageIndexOfId(entries, id);
}

void CMainWnd::SwitchLanguage(int index) {
  // Switching to the current index reloads and stores nothing.
  if (index == m_nLanguage) return;
  std::vector<LanguageEntry> entries;
  if (!ReadLanguageList(LanguageConfigPath(), entries) || index < 0 ||
      index >= static_cast<int>(entries.size()) || entries[index].file.empty()) {
    // Keep what is loaded; store nothing.
    DebugOutputF("language %d not listed; the current language stays", index);
    return;
  }
  // Fonts are rebuilt before m_nLanguage changes, because the rule compares the old index with the
  // new one.
  if (LanguageSwitchRebuildsFonts(m_nLanguage, index)) ApplyFontFace(LanguageFontFace(index));
  m_nLanguage = index;
  const LanguageEntry& entry = entries[index];
  CResourceManager& resources = CResourceManager::Instance();
  // Language name, then file, then text reload. The id is then stored, so the next start picks
  // this entry.
  resources.SetLanguage(entry.name);
  resources.LoadLanguage(entry.file);
  resources.ReloadText();
  StoreLanguageId(entry.id);
  update();
  // Open about and settings windows are told to reload their texts.
  if (CAboutWnd* about = OpenAboutWnd()) about->HandleMessage(kMsgLanguageChanged, 0, 0);
  if (CSetWnd* settings = OpenSetWnd()) settings->HandleMessage(kMsgLanguageChanged, 0, 0);
}

bool CMainWnd::StoreLanguageId(int id) {
  if (!StoreLanguageIdToFile(id)) return false;
  DebugOutput("写成功！");
  return true;
}

void CMainWnd::ApplyFontFace(const std::string& face) {
  struct FontRow {
    int id;
    int size;
    bool bold;
    bool underline;
  };
  // Each row gives font id, pixel size, bold and underline. All rows take the same face, and the
  // default font is that face at 14.
  static const FontRow kFonts[] = {{0, 15, false, false}, {1, 14, false, true}, {2, 18, false, false},
                                   {3, 30, false, false}, {4, 16, false, false}, {5, 20, false, false},
                                   {6, 22, false, false}, {7, 14, false, false}, {8, 12, false, false},
                                   {9, 11, false, false}, {10, 10, false, false}, {11, 28, false, false},
                                   {50, 18, true, false}};
  CResourceManager& resources = CResourceManager::Instance();
  resources.RemoveAllFonts();
  resources.SetDefaultFont(face, 14);
  for (const FontRow& row : kFonts) resources.AddFont(row.id, face, row.size, row.bold, row.underline);
  resources.ReloadFonts();
  ++m_nFontRebuilds;
}

std::string CMainWnd::Translate(const std::string& id) {
  // With a str_test control, the id is set on it as resource text and read back; without one, the
  // resource manager's text for the id is returned.
  CControlUI* probe = FindControl("str_test");
  if (probe == nullptr) return CResourceManager::Instance().GetText(id);
  probe->SetResourceText(true);
  probe->SetText(id);
  return probe->GetText();
}

}  // namespace tarn
