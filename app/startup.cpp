/*
 * Brings the program up and down. TarnMain parses the command line, checks for a display, builds
 * the QApplication and the virtual devices, then drives CStartup. Start loads the private fonts,
 * registers the activation message, takes the single-instance lock (or tells the lock's holder to
 * come forward), starts the bus bridge, loads the skin resources and creates the main window. Exec
 * runs the loop and Shutdown undoes Start in reverse. The bus callbacks reach the window only
 * through m_pMainWnd, so they do nothing before it exists or after Shutdown resets it.
 */
#include "app/startup.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/app_messages.h"
#include "app/command_line.h"
#include "app/desktop_entry.h"
#include "app/control_classes.h"
#include "app/display_check.h"
#include "app/main_wnd.h"
#include "app/pages/virtual_devices.h"
#include "app/quit_signals.h"
#include "app/save_failure_notice.h"
#include "platform/debug_output.h"
#include "platform/message_bus.h"
#include "platform/paths.h"
#include "profile/data_folders.h"
#include "ui/resource_manager.h"

namespace tarn {

const std::vector<std::string>& PrivateFontPaths() {
  // Built on the first call and kept for the process; the order of the entries is the order
  // LoadFonts adds them in.
  static const std::vector<std::string> paths = {
      "Font\\Simplified_Chinese.ttf", "Font\\Zozirivu-Regular.otf", "Font\\NotoSansThai-Regular.ttf",
      "Font\\NotoSansCJKtc-Regular.otf"};
  return paths;
}

CStartup::CStartup() = default;

// On the normal path TarnMain has already called Shutdown, so this second call finds the window
// and the bus reset and the font list empty.
CStartup::~CStartup() { Shutdown(); }

void CStartup::LoadFonts() {
  for (const std::string& path : PrivateFontPaths()) {
    auto font = std::make_unique<CPrivateFont>();
    font->LoadPrivateFont(path);  // a font that cannot be added is skipped
    // A font that failed to load is kept as well, so LoadedFontCount counts by IsLoaded and not by
    // the list's size.
    m_fonts.push_back(std::move(font));
  }
}

// Popping from the back removes the fonts in the reverse order of LoadFonts.
void CStartup::UnloadFonts() {
  while (!m_fonts.empty()) m_fonts.pop_back();  // the last loaded goes first
}

int CStartup::LoadedFontCount() const {
  int count = 0;
  for (const auto& font : m_fonts) count += font->IsLoaded() ? 1 : 0;
  return count;
}

void CStartup::SetupResources() {
  CResourceManager& resources = CResourceManager::Instance();
  resources.SetResourceType(ResourceType::File);
  // Skin layouts and images are read as plain files from the "skin/" subfolder of the program
  // folder.
  resources.SetResourcePath(ProgramFolder() + "skin/");
  DebugOutputF("program folder: %s", ProgramFolder().c_str());
  // Without an index the layouts are still read by file name.
  resources.LoadResource("res.xml");
  // Start calls this before it creates the main window, so the control classes are registered
  // before any window exists.
  RegisterControlClasses();
}

CStartup::Result CStartup::Start() {
  RegisterHookMessages();
  LoadFonts();

  // An id outside the registered range ends start-up before the lock is taken, with the fonts
  // unloaded again.
  uint32_t activation = CMessageRegistry::Instance().RegisterMessage(kActivationMessageName);
  DebugOutputF("软件标示：%u", activation);
  if (activation < kFirstRegisteredMessage || activation > kLastRegisteredMessage) {
    UnloadFonts();
    return Result::Failed;
  }
  AppMessages().activation = activation;

  // A failed TryAcquire has two meanings: with a Problem text the lock could not be used at all
  // (Failed); without one, another instance holds it. In that case that instance is told to come
  // forward, waiting up to 1000 ms, and the result is SecondInstance whether or not it answered.
  if (!m_lock.TryAcquire("Tarn")) {
    if (!m_lock.Problem().empty()) {
      std::fprintf(stderr, "tarn: %s\n", m_lock.Problem().c_str());
      UnloadFonts();
      return Result::Failed;
    }
    bool told = SendActivation(1000);
    if (!told) std::fprintf(stderr, "tarn: another instance holds the lock but does not answer on the bus\n");
    UnloadFonts();
    return Result::SecondInstance;
  }
  // Only the instance holding the lock cleans: no save of ours runs elsewhere.
  RemoveInterruptedSaves();
  // If the bridge fails to start, this is only logged and the program runs without a bus. The main
  // window gets the server only when Running() is true.
  m_bus = std::make_unique<CBusBridge>();
  if (!m_bus->Start(
          DefaultBusPath(),
          [this](uint32_t id, const BusMessage& message, int peerId) {
            if (m_pMainWnd != nullptr) m_pMainWnd->OnBusMessage(id, message, peerId);
          },
          [this](const std::string& name) {
            if (m_pMainWnd != nullptr) m_pMainWnd->OnBusPeerNamed(name);
          })) {
    DebugOutputF("message bus not started on %s", DefaultBusPath().c_str());
  }

  SetupResources();
  // Registered after the resources are set up and before the main window is created.
  RegisterToolMessages();

  m_pMainWnd = std::make_unique<CMainWnd>();
  if (m_bus->Running()) m_pMainWnd->SetMessageBus(&m_bus->Server());
  m_pMainWnd->Create(nullptr, "Tarn", CWindowUI::kStyleFrameless);
  // Fixed start size, then centred on the screen.
  m_pMainWnd->resize(800, 572);
  m_pMainWnd->CenterWindow();
  // With device pages the window first appears when the first device scan
  // has finished, so it is mapped once. Started minimized, only the tray
  // icon shows until the user asks for the window.
  m_pMainWnd->SetStayInTray(m_bMinimized);
  // Not minimized and without device pages: the window shows now. Not minimized with device pages:
  // it shows later. Minimized with a tray: it stays hidden. Minimized without a tray: it is shown
  // minimized.
  if (!m_bMinimized) {
    if (!m_pMainWnd->HasDevicePages()) m_pMainWnd->show();
  } else if (!m_pMainWnd->TrayAvailable()) {
    m_pMainWnd->showMinimized();  // nothing else could bring it back
  }
  m_pMainWnd->WatchSleep();
  // Shutdown passes nullptr here first, so no notice is placed over a window that is being
  // destroyed.
  ShowSaveFailuresOver(m_pMainWnd.get());
  return Result::Run;
}

// TarnMain ignores this value; it always returns 0 after the loop.
int CStartup::Exec() { return CWindowUI::MessageLoop(); }

// The main window goes first, before the resources it uses are released and before the bus whose
// messages it receives is stopped. The lock and the fonts come last.
void CStartup::Shutdown() {
  ShowSaveFailuresOver(nullptr);
  m_pMainWnd.reset();
  CResourceManager::Instance().Release();
  if (m_bus != nullptr) m_bus->Stop();
  m_bus.reset();
  m_lock.Release();
  UnloadFonts();
}

bool SendActivation(int waitMs) {
  // Connecting is retried every 20 ms until the deadline, so a waitMs of 1000 allows about 50
  // tries. Returns false if no connection was made, otherwise the result of Send.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  CMessageBusClient client;
  // The running instance takes the lock a moment before it listens.
  while (!client.Connect(DefaultBusPath())) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  BusMessage message;
  message.name = kActivationMessageName;
  message.wParam = 0;
  message.lParam = 1;
  return client.Send(message);
}

int TarnMain(int argc, char** argv) {
  CommandLine options;
  if (!ParseCommandLine(argc, argv, options)) {
    std::fprintf(stderr, "tarn: %s\nTry 'tarn --help' for the options.\n", options.error.c_str());
    // This is the only non-zero exit code; help, version and every failure after parsing return 0.
    return kUsageExitCode;
  }
  if (options.help || options.version) {
    std::fputs(options.help ? UsageText().c_str() : VersionText().c_str(), stdout);
    return 0;
  }
  std::string reason;
  // Without a display the reason is printed and the program ends before any toolkit object exists.
  if (!DisplayAvailable(reason, true)) {
    std::fprintf(stderr, "tarn: %s\n", reason.c_str());
    return 0;
  }
  QApplication application(argc, argv);
  ReleaseDisplayProbe();
  QApplication::setApplicationName(QStringLiteral("Tarn"));
  QGuiApplication::setDesktopFileName(QString::fromUtf8(kApplicationId));
  // Closing or hiding the last window must not end the loop, because the program can live in the
  // tray alone. The loop ends through the main window or through the quit signals.
  QApplication::setQuitOnLastWindowClosed(false);
  CQuitSignals quitSignals;  // SIGINT and SIGTERM end the loop, so shutdown runs
  // Virtual devices are set up before CStartup and torn down on every path after it.
  if (!SetUpVirtualDevices(argc, argv)) {
    std::fprintf(stderr, "tarn: %s\n", VirtualDevicesError().c_str());
    return 0;
  }
  CStartup startup;
  startup.SetStartMinimized(options.minimized);
  if (startup.Start() != CStartup::Result::Run) {
    TearDownVirtualDevices();
    return 0;
  }
  startup.Exec();
  // An explicit Shutdown here makes the main window go before the virtual devices are torn down;
  // the destructor's call then finds nothing left.
  startup.Shutdown();
  TearDownVirtualDevices();
  return 0;
}

}  // namespace tarn
