// The main window on the real skin with the emulated keyboard on a virtual
// bus: notifications routed by name to the keyboard, messages from the bus,
// suspend and resume from a login manager on a private D-Bus, and the end.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_messages.h"
#include "app/control_classes.h"
#include "app/device_classes.h"
#include "app/desktop_settings.h"
#include "app/input_hook_host.h"
#include "app/panels/device_profile_ui.h"
#include "app/panels/macro_editor_panel.h"
#include "app/panels/profile_bar_panel.h"
#include "app/keyboard_page/keyboard_page_ui.h"
#include "app/main_wnd.h"
#include "app/message_box.h"
#include "app/pages/device_pages.h"
#include "app/save_failure_notice.h"
#include "app/startup.h"
#include "app/window_fit.h"
#include "app/work_tool_block.h"
#include "device/keyboard/keyboard_commands.h"
#include "emulator/virtual_bus.h"
#include "emulator/virtual_keyboard.h"
#include "platform/bus_message.h"
#include "platform/debug_output.h"
#include "platform/message_bus.h"
#include "profile/save_failures.h"
#include "tests/ui/ui_test_support.h"
#include "ui/basic_controls.h"
#include "tests/app/app_test_setup.h"
#include "tests/support/thread_sanitizer.h"

namespace tarn {
namespace {

using emu::KeyboardLink;
namespace fs = std::filesystem;

// The main window as if the desktop had a tray.
class CTrayMainWnd : public CMainWnd {
 public:
  // Claims a tray whatever the desktop offers, so the close button hides the window instead of
  // ending it, and the tray tests below have an icon to work with.
  bool TrayAvailable() const override { return true; }
};

// Builds one main window per test over a virtual bus with one emulated keyboard plugged by cable,
// and exposes helpers that read the emulated firmware only after the device worker has gone idle.
class MainWndFixture : public ::testing::Test {
 protected:
  // Order matters: the application and the source skin must exist before any control class or
  // window is made, and the keyboard is plugged before the window is created so that the window's
  // first discovery already finds it.
  void SetUp() override {
    test::App();
    test::ClearLeftoverQuit();
    ASSERT_TRUE(test::LoadSourceSkin());
    RegisterControlClasses();
    RegisterToolMessages();
    // The window looks for this registered message id in AppMessages, so the id has to be set
    // before Create.
    AppMessages().activation = CMessageRegistry::Instance().RegisterMessage(kActivationMessageName);
    keyboard.Plug(bus, KeyboardLink::Cable, "kb-cable");
    wnd = std::make_unique<CTrayMainWnd>();
    wnd->Create(nullptr, "Tarn", CWindowUI::kStyleFrameless);
    wnd->show();
    // Pages appear only after discovery has run and the keyboard page has been chosen as current,
    // which can take several seconds on the virtual bus.
    ASSERT_TRUE(test::WaitFor([this] { return wnd->Pages() != nullptr && KeyboardPage() != nullptr; },
                              8000));
    ASSERT_TRUE(test::WaitFor([this] { return wnd->isVisible(); }, 3000));
    // The heartbeat reads the keyboard before the settings go out.
    ASSERT_TRUE(test::WaitFor([this] { return Keyboard()->IsLightThreadRunning(); }, 8000));
  }
  // The window is destroyed first, while the resources it was built from are still held, and only
  // then is the resource manager released.
  void TearDown() override {
    wnd.reset();
    CResourceManager::Instance().Release();
  }
  // Returns null both while no page set exists and when the current page is not a keyboard page,
  // so callers can poll it for a device coming or going.
  CKeyboardPageUI* KeyboardPage() const {
    return wnd->Pages() != nullptr ? dynamic_cast<CKeyboardPageUI*>(wnd->Pages()->CurrentPage()) : nullptr;
  }
  // Dereferences the page without a check, so it may only be used while a keyboard page is
  // current.
  keyboard::CVantorKeyboardDevice* Keyboard() const { return KeyboardPage()->Keyboard(); }
  // Everything posted to the keyboard's worker has completed.
  void Settle() {
    // A missing page counts as settled, so this also returns promptly after the keyboard has been
    // unplugged.
    EXPECT_TRUE(test::WaitFor([this] {
      CKeyboardPageUI* page = KeyboardPage();
      return page == nullptr || !page->Keyboard()->IsBusy();
    }));
  }
  // Waits for the worker first, so a setting sent just before is already in the firmware's active
  // block when the byte is read under WithFirmware.
  uint8_t SettingsByte(size_t byte) {
    Settle();
    uint8_t value = 0;
    keyboard.WithFirmware([&](emu::CKeyboardFirmware& f) { value = f.SettingsBlock(f.ActiveBlock())[byte]; });
    return value;
  }
  // Commands other than the status poll, which runs on its own timer
  // whatever the test does.
  size_t CommandCount() {
    // Counts the firmware's command log without the power reads; ClearLog beforehand makes this
    // the number of commands one action caused.
    Settle();
    size_t count = 0;
    keyboard.WithFirmware([&](emu::CKeyboardFirmware& f) {
      for (const auto& entry : f.CommandLog()) count += entry.command != keyboard::kCmdReadPower ? 1 : 0;
    });
    return count;
  }
  // Commands other than those the heartbeat and the light stream send on
  // their own (light frames, power polls, receiver queries, host light).
  size_t ConfigurationCommandCount() {
    // The four excluded codes are compared by value, so any other command counts, including ones a
    // test never sends itself.
    Settle();
    size_t count = 0;
    keyboard.WithFirmware([&](emu::CKeyboardFirmware& f) {
      for (const auto& entry : f.CommandLog())
        if (entry.command != 0x12 && entry.command != 0x1A && entry.command != 0xAA && entry.command != 0x1C) ++count;
    });
    return count;
  }
  void ClearLog() {
    keyboard.WithFirmware([](emu::CKeyboardFirmware& f) { f.ClearCommandLog(); });
  }
  // A notification through the window's dispatch, from any sender.
  void Send(CControlUI* sender, const char* type, int64_t wParam = 0) {
    // lParam is always zero; only the type, the sender and wParam vary between tests.
    TNotifyUI msg{type, sender, wParam, 0};
    wnd->DispatchNotify(msg);
  }

  emu::CVirtualBus bus;
  emu::CVirtualKeyboard keyboard;
  std::unique_ptr<CMainWnd> wnd;
};

// Offset in the active settings block where these tests read back the polling option.
constexpr size_t kPollingByte = 22;

// Each case checks both that a command was sent and which value landed in byte 22, so a matching
// name with a wrong number cannot pass by chance.
TEST_F(MainWndFixture, NotificationsReachTheKeyboardByNameAndNumber) {
  CKeyboardPageUI* page = KeyboardPage();
  // A sender outside the layout, for names the layout does not have.
  auto stray = [](const std::string& name) {
    auto control = std::make_unique<COptionUI>();
    control->SetName(name);
    return control;
  };
  struct Case {
    const char* type;
    std::string name;
    bool fromLayout;
    // For example, the first row selects option 3 from the layout's own control and expects byte
    // 22 to read 3 afterwards.
    int pollingAfter;  // the settings byte afterwards; -1: no command at all
  } cases[] = {
      {"selectchanged", "polling_rate_option_3", true, 3},
      {"selectchanged", "polling_rate_option_1", true, 1},
      {"selectchanged", "POLLING_RATE_OPTION_2", false, 2},  // case is ignored
      {"selectchanged", "polling_rate_option_9", false, -1},  // out of the option range
      {"selectchanged", "polling_rate_option_" + std::string(30, '7'), false, -1},
      {"click", "polling_rate_option_3", true, -1},  // the row is for "selectchanged"
      {"selectchanged", "xpolling_rate_option_3", false, -1},  // the prefix matches exactly
  };
  // The log is cleared for each case, so a command from an earlier row cannot satisfy a row that
  // expects none.
  for (const Case& c : cases) {
    ClearLog();
    std::unique_ptr<COptionUI> own;
    // Layout names are looked up on the page; the others get a stray control that is kept alive in
    // own until the case is done.
    CControlUI* sender = c.fromLayout ? page->FindSubControl(c.name) : nullptr;
    if (!c.fromLayout) {
      own = stray(c.name);
      sender = own.get();
    }
    ASSERT_NE(sender, nullptr) << c.name;
    Send(sender, c.type, 1);
    if (c.pollingAfter < 0) {
      EXPECT_EQ(CommandCount(), 0u) << c.type << " " << c.name;
    } else {
      EXPECT_GT(CommandCount(), 0u) << c.name;
      EXPECT_EQ(SettingsByte(kPollingByte), c.pollingAfter) << c.name;
    }
  }

  // "profile_fun_spread_btn" is compared with regard to case.
  CDeviceProfileUI* bar = page->ProfileBarPanel()->Bar();
  ASSERT_NE(bar, nullptr);
  // The menu state is read first and then compared, so the check holds whether the menu started
  // shown or hidden.
  bool shown = bar->IsProfileMenuVisible();
  auto wrongCase = stray("Profile_Fun_Spread_Btn");
  Send(wrongCase.get(), "click");
  EXPECT_EQ(bar->IsProfileMenuVisible(), shown);
  Send(page->FindSubControl("profile_fun_spread_btn"), "click");
  EXPECT_NE(bar->IsProfileMenuVisible(), shown);
}

// With the cable unplugged there is no current device; the option and reset notifications then
// must neither reach a device nor fail, and only the no-device link remains on show.
TEST_F(MainWndFixture, WithoutCurrentDeviceDeviceActionsDoNothing) {
  keyboard.Unplug(KeyboardLink::Cable);
  ASSERT_TRUE(test::WaitFor([this] { return wnd->CurrentDevice() == nullptr; }, 5000));
  auto option = std::make_unique<COptionUI>();
  option->SetName("polling_rate_option_2");
  Send(option.get(), "selectchanged", 1);
  auto reset = std::make_unique<CButtonUI>();
  reset->SetName("default_btn");
  Send(reset.get(), "click");  // no box: nothing to reset
  EXPECT_EQ(KeyboardPage(), nullptr);
  EXPECT_TRUE(wnd->FindControl("No_device_Link")->IsVisible());
  // The message stands alone: no page or power element of an absent device.
  for (const char* name : {"device_switch", "device_power_switch"})
    EXPECT_FALSE(wnd->FindControl(name)->IsVisible()) << name;
  // Plugging again must bring back the page and the device elements and hide the link, which shows
  // the earlier state came from the missing device alone.
  keyboard.Plug(bus, KeyboardLink::Cable, "kb-cable");
  ASSERT_TRUE(test::WaitFor([this] { return KeyboardPage() != nullptr; }, 8000));
  for (const char* name : {"device_switch", "device_power_switch"})
    EXPECT_TRUE(wnd->FindControl(name)->IsVisible()) << name;
  EXPECT_FALSE(wnd->FindControl("No_device_Link")->IsVisible());
}

// Answers the next message box with its button, noting the text shown.
void AnswerNextBox(const char* button, std::string* text) {
  // The pending timer holds the poll; the poll itself only a weak reference.
  auto poll = std::make_shared<std::function<void()>>();
  // The poll refers to itself only weakly: a shared self-reference would keep the function alive
  // forever, while the copy captured by the pending timer keeps it alive between polls.
  std::weak_ptr<std::function<void()>> self = poll;
  *poll = [button, text, self] {
    // Polls every 5 ms with no limit until a visible message box exists; the caller's text string
    // must outlive the box being answered.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = dynamic_cast<CMsgWnd*>(widget); box != nullptr && box->isVisible()) {
        *text = box->FindControl("MessageText")->GetText();
        QTest::mouseClick(box->FindControl(button)->GetWidget(), Qt::LeftButton);
        return;
      }
    }
    // Only reschedules while no box was found; after a click nothing holds the function any more
    // and it is freed.
    if (auto again = self.lock()) QTimer::singleShot(5, [again] { (*again)(); });
  };
  QTimer::singleShot(5, [poll] { (*poll)(); });
}

// The polling option is first moved to 3, so the reset has a value that differs from the default
// profile and can be seen in byte 22.
TEST_F(MainWndFixture, DefaultsAfterTheUserConfirms) {
  CKeyboardPageUI* page = KeyboardPage();
  Send(page->FindSubControl("polling_rate_option_3"), "selectchanged", 1);
  ASSERT_EQ(SettingsByte(kPollingByte), 3);
  auto button = std::make_unique<CButtonUI>();
  button->SetName("default_btn");

  std::string text;
  ClearLog();
  // The answer is armed before the click, because text is checked straight after Send and must
  // already hold the box's message by then.
  AnswerNextBox("cancel_btn", &text);
  Send(button.get(), "click");
  EXPECT_EQ(text, wnd->Translate("message_text_22"));
  // Cancelling sends no configuration at all and leaves option 3 in place.
  EXPECT_EQ(ConfigurationCommandCount(), 0u);
  EXPECT_EQ(SettingsByte(kPollingByte), 3);

  AnswerNextBox("confirm_btn", &text);
  Send(button.get(), "click");
  EXPECT_GT(ConfigurationCommandCount(), 0u);
  // After confirming, byte 22 has to match the polling option of the device's own default stages.
  EXPECT_EQ(SettingsByte(kPollingByte), Keyboard()->Stages().PollingRate());
  EXPECT_NE(Keyboard()->Stages().PollingRate(), 3) << "the default profile should not poll at option 3";
}

// Two identical failures are reported from one worker thread; the window shows one box, with the
// error text and path put in place of %s in the translated message.
TEST_F(MainWndFixture, AFailedSaveIsSaidOnceWithItsReason) {
  ShowSaveFailuresOver(wnd.get());
  std::string text;
  AnswerNextBox("confirm_btn", &text);
  // From a worker thread, as device saves come.
  std::thread([] {
    ReportSave(SaveKind::Macro, "/home/u/.local/share/Tarn/keyboard/macro.config", false, ENOSPC);
    ReportSave(SaveKind::Macro, "/home/u/.local/share/Tarn/keyboard/macro.config", false, ENOSPC);
  }).join();
  ASSERT_TRUE(test::WaitFor([&text] { return !text.empty(); }, 5000));
  std::string expected = wnd->Translate("message_text_26");
  // A missing translation would come back as the key itself, and the expected text would then be
  // compared against the key.
  EXPECT_NE(expected, "message_text_26") << "the language text is missing";
  expected.replace(expected.find("%s"), 2, std::string(std::strerror(ENOSPC)) + ": /home/u/.local/share/Tarn/keyboard/macro.config");
  EXPECT_EQ(text, expected);
  // Pumping for 100 ms more gives a second box time to appear if the duplicate report had produced
  // one.
  int shown = MessageBoxShownCount();
  test::Pump(100);
  EXPECT_EQ(MessageBoxShownCount(), shown) << "the same failure again is not said twice";
  ShowSaveFailuresOver(nullptr);
  ReportSave(SaveKind::Macro, "macro.config", true, 0);
}

// Compares the block built from the registered device kinds byte for byte: a 20-byte head followed
// by one 12-byte row per kind, with the remainder of the 1024 bytes zero.
TEST(WorkToolBlock, DeviceKindsAsGoldenBytes) {
  RegisterDeviceClasses();
  std::vector<uint8_t> block = BuildWorkToolBlock(DevicePageKinds());
  ASSERT_EQ(block.size(), 1024u);
  const std::vector<uint8_t> head = {
      2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0,  // fixed values, row count
      0x0F, 0x32, 0, 0, 0x00, 0x00, 0, 0, 2, 0, 0, 0,              // mouse
      0x0F, 0x32, 0, 0, 0x55, 0x50, 0, 0, 1, 0, 0, 0,              // keyboard
      0x0F, 0x32, 0, 0, 0x00, 0x00, 0, 0, 3, 0, 0, 0,              // mouse pad
      0x76, 0x0C, 0, 0, 0x00, 0x00, 0, 0, 7, 0, 0, 0,              // headset
  };
  // Only the first 68 bytes carry data (20 + 4 × 12); the loop below checks every byte after them.
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + head.size()), head);
  for (size_t i = head.size(); i < block.size(); ++i) ASSERT_EQ(block[i], 0) << i;
  // More rows than fit: the block keeps its size and counts what it holds.
  std::vector<WorkToolRow> many(200, WorkToolRow{1, 2, 3});
  // With 20 head bytes and 12 per row, 83 rows take 1016 bytes and an 84th would need 1028, so 200
  // rows are cut to 83 and the count at offset 16 reads 83.
  block = BuildWorkToolBlock(many);
  EXPECT_EQ(block.size(), 1024u);
  EXPECT_EQ(block[16], 83);
}

TEST_F(MainWndFixture, BusMessagesAnswerAndSwitch) {
  CBusBridge bridge;
  std::string path = test::ScratchFolder("bus_main") + "tarn.bus";
  // Every message the bridge receives goes straight to the window together with its id and peer.
  ASSERT_TRUE(bridge.Start(path, [this](uint32_t id, const BusMessage& message, int peer) {
    wnd->OnBusMessage(id, message, peer);
  }));
  wnd->SetMessageBus(&bridge.Server());
  CMessageBusClient tool;
  // The tool connects with the work tool's peer id, and the pump lets the server accept it before
  // the first message.
  ASSERT_TRUE(tool.Connect(path, kWorkToolPeer));
  test::Pump(50);
  ASSERT_TRUE(tool.Send(BusMessage{kToolMessage18Name, 0, 0, {}}));
  BusMessage reply;
  bool got = false;
  // Pumps and reads in turn for at most about 2 seconds, because the reply is produced on the
  // window's event loop.
  for (int i = 0; i < 100 && !got; ++i) {
    test::Pump(10);
    got = tool.Receive(reply, 10);
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(reply.name, kCopyDataMessageName);
  EXPECT_EQ(reply.lParam, kWorkToolDataId);
  // The reply carries the same block as DeviceKindsAsGoldenBytes, tagged with the work tool's data
  // id in lParam.
  EXPECT_EQ(reply.data, BuildWorkToolBlock(DevicePageKinds()));

  // Sound data arrives with its bytes; tool message 17 switches lighting control.
  ASSERT_TRUE(tool.Send(BusMessage{kCopyDataMessageName, 0, 1, {9, 8, 7}}));
  ASSERT_TRUE(tool.Send(BusMessage{kToolMessage17Name, 1, 0, {}}));
  ASSERT_TRUE(test::WaitFor([this] { return !wnd->GetControlLight(); }));
  // The three bytes became the low bytes of the first spectrum value.
  EXPECT_EQ(wnd->Lighting().Sound().Bands()[0], 0x070809 / 4);
  // Lighting control is switched off on the keyboard device as well as in the window, and it
  // returns to both with wParam 1 below.
  EXPECT_FALSE(Keyboard()->m_bControlLight);
  ASSERT_TRUE(tool.Send(BusMessage{kToolMessage17Name, 1, 1, {}}));
  ASSERT_TRUE(test::WaitFor([this] { return wnd->GetControlLight(); }));
  EXPECT_TRUE(Keyboard()->m_bControlLight);

  // At the end the audio capture program is told 2, 4 and 5.
  CMessageBusClient audio;
  ASSERT_TRUE(audio.Connect(path, kAudioRecordPeer));
  test::Pump(50);
  wnd->OnMenuCommand("exit");
  std::vector<int64_t> codes;
  // Reads without pumping, up to 100 times 10 ms, ignoring any message other than tool message 19.
  for (int i = 0; i < 100 && codes.size() < 3; ++i) {
    BusMessage message;
    if (audio.Receive(message, 10) && message.name == kToolMessage19Name) codes.push_back(message.wParam);
  }
  EXPECT_EQ(codes, (std::vector<int64_t>{2, 4, 5}));
  // The window drops the server before the bridge that owns it is stopped.
  wnd->SetMessageBus(nullptr);
  bridge.Stop();
}

// The keyboard program sits on the first path entry, yet gnome-control-center on the second wins
// for page 0, so the program table is searched before the path order is.
TEST(DesktopSettings, FirstKnownProgramOnThePath) {
  std::string first = test::ScratchFolder("desktop_path_a");
  std::string second = test::ScratchFolder("desktop_path_b");
  auto program = [](const std::string& file) {
    test::WriteFile(file, "#!/bin/sh\n");
    fs::permissions(file, fs::perms::owner_all);
  };
  program(first + "xfce4-keyboard-settings");
  program(second + "gnome-control-center");
  program(second + "xfce4-mouse-settings");
  // A file with the right name but without execute permission must not count as a program.
  test::WriteFile(first + "kcmshell5", "not executable");
  struct Case {
    int page;
    std::string path;
    std::string found;  // "" = none
    std::string argument;
  } cases[] = {
      {0, first + ":" + second, second + "gnome-control-center", "keyboard"},  // table order wins
      {1, second, second + "gnome-control-center", "mouse"},
      {0, first, first + "xfce4-keyboard-settings", ""},
      {1, first, "", ""},  // kcmshell5 there is not a program
      {2, first + ":" + second, "", ""},
      {-1, second, "", ""},
      {0, "", "", ""},
  };
  // The argument is compared as empty when the command carries none, which is the case for the
  // xfce programs.
  for (const Case& c : cases) {
    DesktopCommand command;
    bool found = FindDesktopSettingsCommand(c.page, c.path, command);
    EXPECT_EQ(found, !c.found.empty()) << c.page << " " << c.path;
    if (!found) continue;
    EXPECT_EQ(command.program, c.found);
    EXPECT_EQ(command.arguments.empty() ? "" : command.arguments[0], c.argument);
  }
}

// A private message bus with a stand-in for logind.
class PrivateDBus {
 public:
  // Runs a session daemon in the foreground and takes its bus address from the first line it
  // prints; false if the program cannot start or prints nothing within 3 seconds.
  bool Start() {
    m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!m_daemon.waitForStarted(3000)) return false;
    if (!m_daemon.waitForReadyRead(3000)) return false;
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
  }
  // The named connections are closed before the daemon is stopped, so none of them keeps using a
  // bus that has gone away.
  ~PrivateDBus() {
    QDBusConnection::disconnectFromBus("tarn-test-watch");
    QDBusConnection::disconnectFromBus("tarn-test-login");
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
  }
  QDBusConnection Watcher() { return QDBusConnection::connectToBus(m_address, "tarn-test-watch"); }
  QDBusConnection Login() { return QDBusConnection::connectToBus(m_address, "tarn-test-login"); }

 private:
  QProcess m_daemon;
  QString m_address;
};

// The login connection owns the org.freedesktop.login1 name, so the signal comes from that service
// on the logind manager path and interface; true means going to sleep, false means waking up.
void SendPrepareForSleep(QDBusConnection& login, bool sleeping) {
  QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                   "PrepareForSleep");
  signal << sleeping;
  login.send(signal);
}

TEST_F(MainWndFixture, SuspendAndResumeFromLogindWithAReplugBetween) {
  // Tests that start processes are skipped under the thread sanitizer by this macro.
  TARN_SKIP_QPROCESS_UNDER_TSAN();
  PrivateDBus dbus;
  if (!dbus.Start()) GTEST_SKIP() << "dbus-daemon is not available (install the dbus package)";
  QDBusConnection login = dbus.Login();
  ASSERT_TRUE(login.isConnected());
  ASSERT_TRUE(login.registerService("org.freedesktop.login1"));
  QDBusConnection watch = dbus.Watcher();
  ASSERT_TRUE(wnd->WatchSleep(&watch));
  // The device pointer is kept from before the sleep, to show that the same object is still
  // current and gets lighting control back after resume.
  keyboard::CVantorKeyboardDevice* device = Keyboard();
  ASSERT_TRUE(device->m_bControlLight);

  SendPrepareForSleep(login, true);
  ASSERT_TRUE(test::WaitFor([this] { return !wnd->IsServing(); }));
  EXPECT_FALSE(device->m_bControlLight);
  // Unplugged and plugged again while asleep: discovery waits, so nothing is
  // handled until resume, and nothing it saw meanwhile is lost.
  uint64_t passes = wnd->Pages()->DiscoveryPasses();
  keyboard.Unplug(KeyboardLink::Cable);
  test::Pump(300);
  // The unplug is not handled while asleep: the device from before the sleep stays current.
  EXPECT_EQ(wnd->CurrentDevice(), device);
  keyboard.Plug(bus, KeyboardLink::Cable, "kb-cable");
  test::Pump(300);
  // At most one discovery pass may finish during the sleep, the one that was already running when
  // it began.
  EXPECT_LE(wnd->Pages()->DiscoveryPasses(), passes + 1);  // at most the pass under way

  SendPrepareForSleep(login, false);
  ASSERT_TRUE(test::WaitFor([this] { return wnd->IsServing(); }));
  EXPECT_TRUE(device->m_bControlLight);
  // The replugged keyboard serves again.
  ASSERT_TRUE(test::WaitFor([this] { return KeyboardPage() != nullptr; }, 8000));
  ASSERT_TRUE(test::WaitFor([this] { return Keyboard()->m_cmdChannel.IsOpen(); }, 8000));
  ClearLog();
  auto option = std::make_unique<COptionUI>();
  option->SetName("polling_rate_option_2");
  // Sends the option again on every poll, since the reopened device may drop settings that arrive
  // before it is ready; the byte must reach 2 within 8 seconds.
  ASSERT_TRUE(test::WaitFor(
      [&] {
        Send(option.get(), "selectchanged", 1);
        return SettingsByte(kPollingByte) == 2;
      },
      8000));
}

TEST_F(MainWndFixture, MacroRecordingEndsWhenTheWindowHidesOrTheSystemSleeps) {
  // Tarn's own window as the capture: no other input of the machine is seen.
  setenv("TARN_CAPTURE", "window", 1);
  CKeyboardPageUI* page = KeyboardPage();
  CMacroEditorPanel* macros = page->FindPanel<CMacroEditorPanel>();
  ASSERT_NE(macros, nullptr);
  Send(page->FindSubControl("macro_btn_name_add"), "click");
  // The action menu's items come back through the window.
  wnd->OnMenuCommand("left_click");
  // The add button together with the left click menu command leaves two actions in the editor.
  EXPECT_EQ(macros->Editor().Actions().Size(), 2u);
  CControlUI* selector = wnd->FindControl("device_select_layout");
  ASSERT_NE(selector, nullptr);
  CDeviceHook& hook = wnd->InputHook().Hook();
  struct End {
    const char* what;
    std::function<void()> end;
    std::function<void()> back;
  };
  // Each way of ending has a matching way back, so the next iteration starts recording from a
  // shown, awake window.
  const End ends[] = {
      {"suspend", [this] { wnd->OnPrepareForSleep(true); }, [this] { wnd->OnPrepareForSleep(false); }},
      {"hidden", [this] { wnd->hide(); }, [this] { wnd->show(); }},
  };
  for (const End& e : ends) {
    SCOPED_TRACE(e.what);
    // While recording, the input hook is installed and the device selector is disabled; both must
    // be undone by whatever ends the recording.
    Send(page->FindSubControl("macro_btn_starredio"), "click");
    ASSERT_TRUE(macros->IsRecording());
    EXPECT_TRUE(hook.IsInstalled());
    EXPECT_FALSE(selector->IsEnabled());
    e.end();
    EXPECT_FALSE(macros->IsRecording());
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_TRUE(selector->IsEnabled());
    e.back();
  }
  unsetenv("TARN_CAPTURE");
}

TEST_F(MainWndFixture, AKeyboardWhoseLinkStopsAnsweringLeavesTheTrayTip) {
  // Waits for the tray tip to carry a '%' sign, so the keyboard's reading is present before the
  // link is reported down.
  ASSERT_TRUE(test::WaitFor([this] { return wnd->TrayToolTip().find('%') != std::string::npos; }, 8000))
      << wnd->TrayToolTip();
  // Its selector entry reports the link down, as a silent receiver does.
  KeyboardPage()->PostToMainWindow(kMsgLinkState, static_cast<uintptr_t>(Keyboard()->m_nKind), 0);
  EXPECT_TRUE(test::WaitFor([this] { return wnd->TrayToolTip() == "Tarn"; })) << wnd->TrayToolTip();
}

TEST_F(MainWndFixture, CloseHidesToTrayAndExitEndsTheLoop) {
  CControlUI* close = wnd->FindControl("closebtn");
  ASSERT_NE(close, nullptr);
  // A real mouse click on the close button: with a tray available the window only hides and the
  // tray icon exists.
  QTest::mouseClick(close->GetWidget(), Qt::LeftButton);
  EXPECT_FALSE(wnd->isVisible());
  EXPECT_TRUE(wnd->IsTrayIconCreated());
  wnd->OnTrayEvent(CTrayIcon::kLeftClick);
  EXPECT_TRUE(wnd->isVisible());

  std::vector<std::string> lines;
  SetDebugSink([&lines](const std::string& line) { lines.push_back(line); });
  // MessageLoop blocks until the loop ends, so the exit command is queued on a timer beforehand
  // and runs inside the loop.
  QTimer::singleShot(50, wnd.get(), [this] { wnd->OnMenuCommand("exit"); });
  int code = CWindowUI::MessageLoop();
  SetDebugSink(nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(wnd->isVisible());
  EXPECT_FALSE(wnd->IsTrayIconCreated());
  // Exit ends the loop with code 0, hides the window, removes the tray icon and drops the pages.
  EXPECT_EQ(wnd->Pages(), nullptr);  // discovery and device threads joined, devices closed
  // Only the two expected lines are searched for, as substrings of anything written to the debug
  // sink during exit.
  auto has = [&lines](const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("退出测试"));
  EXPECT_TRUE(has("所有对象处于激发状态"));
}

TEST(WindowFit, LargeMonitorsTake144) {
  struct Case {
    int width, height, dpi;
  } cases[] = {{1920, 1080, 144}, {1366, 768, 96}, {1501, 961, 144}, {1500, 1080, 96},
               {2560, 960, 96},   {1280, 1024, 96}, {3840, 2160, 144}, {0, 0, 96}};
  // 1501 × 961 gets 144 while 1500 × 1080 and 2560 × 960 get 96, so width above 1500 and height
  // above 960 are both needed; a zero size falls back to 96.
  for (const Case& c : cases) EXPECT_EQ(FitDpiForMonitor(c.width, c.height), c.dpi) << c.width << "x" << c.height;
}

}  // namespace
}  // namespace tarn
