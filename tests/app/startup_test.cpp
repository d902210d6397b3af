// Start-up: the single instance, the private fonts, the main window and the
// display check, with the real program where another process is involved.
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "app/app_messages.h"
#include "app/display_check.h"
#include "app/main_wnd.h"
#include "app/private_font.h"
#include "app/startup.h"
#include "platform/debug_output.h"
#include "platform/instance_lock.h"
#include "platform/message_bus.h"
#include "platform/paths.h"
#include "ui/dialog_builder.h"
#include "tests/app/first_start_language.h"
#include "tests/ui/ui_test_support.h"
#include "tests/app/app_test_setup.h"
#include "tests/support/thread_sanitizer.h"

#ifndef TARN_BINARY
#error "TARN_BINARY must name the program"
#endif

namespace tarn {
namespace {

namespace fs = std::filesystem;

// A system font copied under the program's font names; the font test is skipped if it is absent.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // Keeps whether the variable existed and its old value; a null value removes it for the scope.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) m_old = old;
    m_had = old != nullptr;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Puts back the old value, or removes the variable if it had none before.
  ~ScopedEnv() {
    if (m_had) {
      setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }

 private:
  std::string m_name, m_old;
  bool m_had = false;
};

// A program folder holding the real skin and, optionally, fonts.
std::string MakeProgramFolder(const std::string& folder) {
  fs::create_directories(folder);
  // Links the source tree's skin instead of copying it; fonts are added by the caller.
  fs::create_symlink(std::string(TARN_SOURCE_DIR) + "/skin", folder + "/skin");
  return folder;
}

QProcess* StartTarn(QObject* parent, bool debug) {
  // The parent owns the process, so it is deleted with the test's owner object.
  auto* process = new QProcess(parent);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (debug) {
    env.insert("TARN_DEBUG", "1");
  } else {
    // Without TARN_DEBUG the program writes nothing to stderr, which the second-instance test
    // checks.
    env.remove("TARN_DEBUG");
  }
  process->setProcessEnvironment(env);
  process->start(TARN_BINARY, {});
  return process;
}

TEST(Startup, SecondStartActivatesTheFirstAndEndsWithoutWindow) {
  TARN_SKIP_QPROCESS_UNDER_TSAN();
  test::App();
  CStartup startup;
  ASSERT_EQ(startup.Start(), CStartup::Result::Run);
  CMainWnd* wnd = startup.GetMainWnd();
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(wnd->windowTitle(), "Tarn");
  EXPECT_EQ(wnd->size(), QSize(800, 572));
  ASSERT_TRUE(startup.BusRunning());
  // Hidden so that the second start's activation can be seen bringing it back at the wait below.
  wnd->hide();

  std::vector<std::string> lines;
  // Collects this process's debug lines, where the first instance reports the activation it
  // received.
  SetDebugSink([&lines](const std::string& line) { lines.push_back(line); });
  QObject owner;
  QProcess* second = StartTarn(&owner, true);
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  std::string err = second->readAllStandardError().toStdString();
  // The second instance exits with code 0 before building any window.
  EXPECT_EQ(err.find("InitWindow"), std::string::npos) << err;  // it built no window
  EXPECT_NE(err.find("软件标示："), std::string::npos) << err;

  EXPECT_TRUE(test::WaitFor([wnd] { return wnd->isVisible(); }, 5000));
  SetDebugSink({});
  // The line the first instance logs on the activation, carrying the registered activation message
  // id.
  std::string expected = "软件标示 " + std::to_string(AppMessages().activation) + "，0d1d";
  EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
  // Shutdown releases the instance lock, which the check below needs.
  startup.Shutdown();

  // The lock is free again once the first has shut down.
  CInstanceLock lock;
  EXPECT_TRUE(lock.TryAcquire("Tarn"));
}

TEST(Startup, TwoProgramsOneWindowAndOrderlyEndOnSignal) {
  TARN_SKIP_QPROCESS_UNDER_TSAN();
  test::App();
  QObject owner;
  QProcess* first = StartTarn(&owner, true);
  ASSERT_TRUE(first->waitForStarted(5000));
  std::string firstErr;
  auto readFirst = [&]() {
    // readAllStandardError only returns what was not read yet, so the text is collected across
    // calls.
    firstErr += first->readAllStandardError().toStdString();
    return firstErr;
  };
  // The second start waits until the first has its window, so the first already holds the lock.
  ASSERT_TRUE(test::WaitFor([&] { return readFirst().find("Notify windowinit") != std::string::npos; }, 10000))
      << firstErr;

  QProcess* second = StartTarn(&owner, false);
  ASSERT_TRUE(second->waitForFinished(10000));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(second->readAllStandardError().toStdString(), "");
  EXPECT_TRUE(test::WaitFor([&] { return readFirst().find("软件标示 ") != std::string::npos; }, 5000)) << firstErr;
  EXPECT_EQ(first->state(), QProcess::Running);

  // On Unix terminate sends SIGTERM; a normal exit with code 0 shows the program ends in order on
  // the signal.
  first->terminate();
  ASSERT_TRUE(first->waitForFinished(10000));
  EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first->exitCode(), 0);
  CInstanceLock lock;
  EXPECT_TRUE(lock.TryAcquire("Tarn"));
}

TEST(Startup, PrivateFontsLoadWhatIsThereAndSkipTheRest) {
  test::App();
  std::string base = test::ScratchFolder("fonts");
  std::string longFolder = base + "long";
  while (longFolder.size() < 600) longFolder += "/a_rather_long_folder_name_for_fonts";
  struct Case {
    std::string folder;
    std::vector<std::pair<std::string, std::string>> fonts;  // file in Font/, source ("" = garbage)
    int loaded;
  } cases[] = {
      {base + "none", {}, 0},
      {base + "some", {{"Simplified_Chinese.ttf", kDejaVu}, {"Zozirivu-Regular.otf", ""}}, 1},
      {base + "all",
       {{"Simplified_Chinese.ttf", kDejaVu},
        {"Zozirivu-Regular.otf", kDejaVu},
        {"NotoSansThai-Regular.ttf", kDejaVu},
        {"NotoSansCJKtc-Regular.otf", kDejaVu}},
       4},
      {longFolder, {{"NotoSansCJKtc-Regular.otf", kDejaVu}}, 1},
  };
  // Skipped before any folder is made, so no half-built folders are left.
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << "no DejaVu font on this machine";
  for (const auto& c : cases) {
    MakeProgramFolder(c.folder);
    for (const auto& [file, source] : c.fonts) {
      fs::create_directories(c.folder + "/Font");
      if (source.empty()) {
        // The garbage file is skipped: the "some" case loads 1 of its 2 fonts.
        test::WriteFile(c.folder + "/Font/" + file, "not a font at all");
      } else {
        fs::copy_file(source, c.folder + "/Font/" + file);
      }
    }
    // Points the program at this case's folder; restored at the end of each loop pass.
    ScopedEnv dataDir("TARN_DATA_DIR", c.folder.c_str());
    CStartup startup;
    ASSERT_EQ(startup.Start(), CStartup::Result::Run) << c.folder;
    EXPECT_EQ(startup.LoadedFontCount(), c.loaded) << c.folder;
    // A found close button shows the layout came from the linked skin.
    EXPECT_NE(startup.GetMainWnd()->FindControl("closebtn"), nullptr) << c.folder;
    startup.Shutdown();
    // Shutdown unloads every private font.
    EXPECT_EQ(startup.LoadedFontCount(), 0);
  }

  ScopedEnv dataDir("TARN_DATA_DIR", (base + "all").c_str());
  CPrivateFont font;
  // The backslash path is accepted here; the family reported is DejaVu Sans because the file is a
  // copy of it.
  ASSERT_TRUE(font.LoadPrivateFont("Font\\Simplified_Chinese.ttf"));
  EXPECT_EQ(font.GetFamily(), "DejaVu Sans");
  font.UnloadPrivateFont();
  EXPECT_FALSE(font.IsLoaded());
  EXPECT_FALSE(font.LoadPrivateFont("Font\\missing.ttf"));
}

// Counts the times a window is shown and hidden.
class MapCounter : public QObject {
 public:
  int shows = 0;
  int hides = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shows;
    if (event->type() == QEvent::Hide) ++hides;
    // Returns false so every event still reaches the window.
    return false;
  }
};

TEST(Startup, WindowWithDevicePagesIsMappedOnceAfterTheFirstScan) {
  test::App();
  CStartup startup;
  ASSERT_EQ(startup.Start(), CStartup::Result::Run);
  CMainWnd* wnd = startup.GetMainWnd();
  ASSERT_NE(wnd, nullptr);
  ASSERT_TRUE(wnd->HasDevicePages());
  MapCounter counter;
  wnd->installEventFilter(&counter);
  // The window stays hidden until the first device scan has finished.
  EXPECT_FALSE(wnd->isVisible()) << "not before the first scan";
  ASSERT_TRUE(test::WaitFor([wnd] { return wnd->isVisible(); }, 8000));
  test::Pump(300);
  EXPECT_TRUE(wnd->isVisible());
  // After 300 ms more the window was shown once and never hidden, so it is not mapped twice.
  EXPECT_EQ(counter.shows, 1);
  EXPECT_EQ(counter.hides, 0);
  wnd->removeEventFilter(&counter);
  startup.Shutdown();
}

TEST(Startup, MissingSkinStillBringsUpTheWindow) {
  test::App();
  std::string folder = test::ScratchFolder("no_skin");
  // An empty folder: no skin, no fonts.
  ScopedEnv dataDir("TARN_DATA_DIR", folder.c_str());
  CStartup startup;
  ASSERT_EQ(startup.Start(), CStartup::Result::Run);
  CMainWnd* wnd = startup.GetMainWnd();
  ASSERT_NE(wnd, nullptr);
  EXPECT_TRUE(wnd->isVisible());
  EXPECT_EQ(wnd->size(), QSize(800, 572));
  EXPECT_EQ(wnd->FindControl("closebtn"), nullptr);  // no layout: nothing to find, nothing done
  // The activation is still handled without a layout.
  ASSERT_TRUE(wnd->HandleMessage(AppMessages().activation, 0, 1));
  // The own control classes are there for layouts by their short names.
  for (const char* type : {"CircleProgress", "ChartView", "Wnd", "SelectPanel", "DeviceKeyButton", "DeviceOption",
                           "MpDevicePower", "HandImgButton", "HandImgSelectButton", "RedioMacroButton",
                           "AudioRecord"}) {
    CControlUI* control = CControlFactory::Instance().CreateControl(type);
    EXPECT_NE(control, nullptr) << type;
    // Made outside any layout, so each control is deleted here.
    delete control;
  }
  startup.Shutdown();
}

TEST(Startup, SavesThatWereInterruptedAreClearedFromEveryFolderWeSaveInto) {
  test::App();
  // One folder of each kind the program saves into, and what a killed save
  // leaves there: an old temporary; a fresh one may belong to a save now.
  const std::vector<std::string> folders = {UserDataFolder(), UserDataFolder() + "keyboard/",
                                            UserDataFolder() + "mouse/", SettingsFolder()};
  const std::vector<std::string> old = {"main.ini.tmp-A1b2C3", "ProfileList.ini.tmp-Q9w8E7", "macro.config.tmp-zzzzzz",
                                        "Tarn.ini.tmp-000000"};
  // Access and modification times both an hour back.
  struct timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  for (size_t i = 0; i < folders.size(); ++i) {
    test::WriteFile(folders[i] + old[i], "half");
    // Aged by an hour; the fresh temporary keeps its current time, and keep.ini is old but not a
    // temporary.
    ASSERT_EQ(::utimensat(AT_FDCWD, (folders[i] + old[i]).c_str(), hourAgo, 0), 0);
    test::WriteFile(folders[i] + "fresh.json.tmp-AAAAAA", "being written");
    test::WriteFile(folders[i] + "keep.ini", "a file of its own");
    ASSERT_EQ(::utimensat(AT_FDCWD, (folders[i] + "keep.ini").c_str(), hourAgo, 0), 0);
  }
  {
    // A second instance leaves them: the first one may be saving.
    CInstanceLock first;
    ASSERT_TRUE(first.TryAcquire("Tarn"));
    CStartup second;
    // With the lock held by another, Start reports a second instance and removes nothing.
    ASSERT_EQ(second.Start(), CStartup::Result::SecondInstance);
    for (size_t i = 0; i < folders.size(); ++i) EXPECT_TRUE(fs::exists(folders[i] + old[i])) << folders[i];
  }
  CStartup startup;
  ASSERT_EQ(startup.Start(), CStartup::Result::Run);
  for (size_t i = 0; i < folders.size(); ++i) {
    // The running instance removes only the old temporaries; the fresh one and the ordinary file
    // stay.
    EXPECT_FALSE(fs::exists(folders[i] + old[i])) << folders[i];
    EXPECT_TRUE(fs::exists(folders[i] + "fresh.json.tmp-AAAAAA")) << folders[i];
    EXPECT_TRUE(fs::exists(folders[i] + "keep.ini")) << folders[i];
  }
  startup.Shutdown();
}

// The main window with a tray that can be switched on and off.
class CTestMainWnd : public CMainWnd {
 public:
  bool TrayAvailable() const override { return tray; }
  // Both clicks go through OnTrayEvent, as the tray icon would report them.
  void RightClickTray() { OnTrayEvent(CTrayIcon::kRightClick); }
  void LeftClickTray() { OnTrayEvent(CTrayIcon::kLeftClick); }
  bool tray = true;
};

class MainWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::LoadSourceSkin());
    RegisterToolMessages();
    // Registered by name, so HandleMessage in these tests recognises the activation.
    AppMessages().activation = CMessageRegistry::Instance().RegisterMessage(kActivationMessageName);
    wnd.Create(nullptr, "Tarn", CWindowUI::kStyleFrameless);
    wnd.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
  }
  void TearDown() override { CResourceManager::Instance().Release(); }
  void Click(const char* name) {
    CControlUI* control = wnd.FindControl(name);
    ASSERT_NE(control, nullptr) << name;
    QWidget* widget = control->GetWidget();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  // Members are built in declaration order, which is what puts these two ahead of wnd.
  QApplication& app = test::App();  // before the window
  test::FirstStartLanguage language{"zh_CN.UTF-8"};  // before the window: its texts are Chinese
  CTestMainWnd wnd;
};

TEST_F(MainWndTest, LayoutHoldsTheTitleButtonsAndTexts) {
  EXPECT_EQ(wnd.GetBuildError(), "");
  EXPECT_EQ(wnd.size(), QSize(800, 572));
  for (const char* name : {"closebtn", "maxbtn", "restorebtn", "minbtn", "skinbtn", "gamemodebtn", "cloudbtn",
                           "smarteyesbtn", "setbtn", "root", "str_test", "No_device_Link"}) {
    EXPECT_NE(wnd.FindControl(name), nullptr) << name;
  }
  // Texts come from the language file: the hidden label translates ids.
  CControlUI* probe = wnd.FindControl("str_test");
  probe->SetText("menu_exit");
  // menu_exit translates to the Chinese text of the first-start language.
  EXPECT_EQ(probe->GetText(), "退出");
  EXPECT_TRUE(wnd.IsTrayIconCreated());
}

TEST_F(MainWndTest, TitleButtonsAndActivation) {
  Click("minbtn");
  EXPECT_TRUE(wnd.isMinimized());
  // The activation restores a minimised window.
  ASSERT_TRUE(wnd.HandleMessage(AppMessages().activation, 0, 1));
  EXPECT_FALSE(wnd.isMinimized());
  EXPECT_TRUE(wnd.isVisible());

  Click("closebtn");  // with a tray: hidden, still there
  EXPECT_FALSE(wnd.isVisible());
  EXPECT_TRUE(wnd.IsTrayIconCreated());
  // A left click on the tray toggles the window: shown, then hidden again.
  wnd.LeftClickTray();
  EXPECT_TRUE(wnd.isVisible());
  EXPECT_TRUE(wnd.FindControl("No_device_Link")->IsVisible());
  wnd.LeftClickTray();
  EXPECT_FALSE(wnd.isVisible());
  ASSERT_TRUE(wnd.HandleMessage(AppMessages().activation, 0, 1));
  EXPECT_TRUE(wnd.isVisible());
  // A message id nothing registered is not handled.
  EXPECT_FALSE(wnd.HandleMessage(AppMessages().tool18 + 1000, 0, 0));

  // The window manager's close does the same as closebtn.
  wnd.close();
  EXPECT_FALSE(wnd.isVisible());
  EXPECT_TRUE(wnd.IsTrayIconCreated());

  // Without a tray nothing could bring a hidden window back: closebtn
  // minimises, and the window manager's close ends the program.
  wnd.HandleMessage(AppMessages().activation, 0, 1);
  wnd.tray = false;
  Click("closebtn");
  EXPECT_TRUE(wnd.isMinimized());
  EXPECT_TRUE(wnd.IsTrayIconCreated());
  wnd.close();
  EXPECT_FALSE(wnd.isVisible());
  EXPECT_FALSE(wnd.IsTrayIconCreated());
}

TEST_F(MainWndTest, TrayMenuExitEndsTheProgram) {
  wnd.RightClickTray();
  ASSERT_TRUE(test::WaitFor([this] { return wnd.GetMenu() != nullptr; }));
  CMenuWnd* menu = wnd.GetMenu();
  for (const char* item : {"about_menu", "setwnd_menu", "exit"}) EXPECT_NE(menu->FindControl(item), nullptr) << item;
  QWidget* exit = menu->FindControl("exit")->GetWidget();
  QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
  ASSERT_TRUE(test::WaitFor([this] { return !wnd.IsTrayIconCreated(); }));
  EXPECT_FALSE(wnd.isVisible());
}

TEST(DisplayCheck, SaysWhyNoWindowCanBeShown) {
  TARN_SKIP_QPROCESS_UNDER_TSAN();
  struct Case {
    const char* platform;
    const char* display;
    const char* wayland;
    bool ok;
    const char* reasonPart;
  } cases[] = {
      {"offscreen", nullptr, nullptr, true, ""},
      {nullptr, nullptr, nullptr, false, "DISPLAY"},
      {nullptr, "", nullptr, false, "DISPLAY"},
      {nullptr, ":4711", nullptr, false, ":4711"},
      {"xcb", nullptr, nullptr, false, "DISPLAY"},
      {"wayland", nullptr, nullptr, false, "WAYLAND_DISPLAY"},
      {"wayland", nullptr, "wayland-9", true, ""},
      {"wayland;xcb", nullptr, nullptr, false, "DISPLAY"},
      {"wayland;xcb", nullptr, "wayland-9", true, ""},
      {"xcb:foo=1", ":4712", nullptr, false, ":4712"},
      {"vnc", nullptr, nullptr, true, ""},
  };
  for (const auto& c : cases) {
    ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    std::string reason;
    // An empty reasonPart is always found, so successful cases only check the result.
    EXPECT_EQ(DisplayAvailable(reason), c.ok) << (c.platform ? c.platform : "-") << " " << (c.display ? c.display : "-");
    // A failing case's reason names what is missing, or the DISPLAY value that was tried, e.g.
    // ":4711".
    EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
  }

  // The program itself: one clear line, exit code 0, no crash.
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // All three variables are removed, so the program has no display to use.
  env.remove("QT_QPA_PLATFORM");
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  process.setProcessEnvironment(env);
  process.start(TARN_BINARY, {});
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  std::string err = process.readAllStandardError().toStdString();
  // Exactly one line of output, and it mentions the display.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("display"), std::string::npos) << err;
}

}  // namespace
}  // namespace tarn
