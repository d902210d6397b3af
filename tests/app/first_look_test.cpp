// The main window as the desktop sees it: the "no device" page plugs in the
// emulated keyboard (marked as virtual in the selector), the tray tooltip
// carries its battery, the System page switches the autostart entry, and a
// window started for the tray stays there until the user asks for it.
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_messages.h"
#include "app/autostart.h"
#include "app/control_classes.h"
#include "app/keyboard_page/keyboard_page_ui.h"
#include "app/main_wnd.h"
#include "app/pages/device_option_ui.h"
#include "app/pages/device_page_ui.h"
#include "app/pages/device_pages.h"
#include "app/pages/virtual_devices.h"
#include "platform/message_bus.h"
#include "tests/app/first_start_language.h"
#include "tests/ui/ui_test_support.h"
#include "ui/basic_controls.h"
#include "tests/app/app_test_setup.h"

namespace tarn {
namespace {

class CTrayMainWnd : public CMainWnd {
 public:
  bool TrayAvailable() const override { return true; }
};

class FirstLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    ASSERT_TRUE(test::LoadSourceSkin());
    RegisterControlClasses();
    RegisterToolMessages();
    AppMessages().activation = CMessageRegistry::Instance().RegisterMessage(kActivationMessageName);
  }
  void TearDown() override {
    wnd.reset();
    TearDownVirtualDevices();
    CResourceManager::Instance().Release();
  }
  void Send(CControlUI* sender, const char* type) {
    ASSERT_NE(sender, nullptr) << type;
    TNotifyUI msg{type, sender, 0, 0};
    wnd->DispatchNotify(msg);
  }
  CDeviceOptionUI* ShownEntry() const {
    CDevicePages* pages = wnd->Pages();
    for (int i = 0; pages != nullptr && i < pages->PageCount(); ++i) {
      CDeviceOptionUI* entry = pages->Page(i)->GetOption();
      if (entry != nullptr && entry->IsShown()) return entry;
    }
    return nullptr;
  }

  test::FirstStartLanguage language{"en_GB.UTF-8"};
  std::unique_ptr<CTrayMainWnd> wnd;
};

TEST_F(FirstLookTest, NoDevicePagePlugsTheVirtualKeyboard) {
  wnd = std::make_unique<CTrayMainWnd>();
  wnd->Create(nullptr, "Tarn", CWindowUI::kStyleFrameless);
  wnd->show();
  ASSERT_TRUE(test::WaitFor([this] { return wnd->Pages() != nullptr && wnd->isVisible(); }, 8000));
  CControlUI* noDevice = wnd->FindControl("No_device_Link");
  ASSERT_NE(noDevice, nullptr);
  // The first scan found nothing.
  ASSERT_TRUE(test::WaitFor([noDevice] { return noDevice->IsVisible(); }, 8000));
  EXPECT_EQ(ShownEntry(), nullptr);

  Send(wnd->FindControl("no_device_virtual_btn"), "click");
  ASSERT_TRUE(test::WaitFor([this] { return ShownEntry() != nullptr; }, 8000));
  EXPECT_FALSE(noDevice->IsVisible());
  CControlUI* mark = ShownEntry()->FindSubControl("device_select_virtual");
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->IsVisible());
  EXPECT_EQ(mark->GetText(), "virtual");
  // A second click plugs nothing more.
  EXPECT_FALSE(PlugVirtualKeyboard());

  // The emulated keyboard on its cable reports 100 %; the tray shows it.
  ASSERT_TRUE(test::WaitFor([this] { return wnd->TrayToolTip().find("Keyboard: 100%") != std::string::npos; }, 8000))
      << wnd->TrayToolTip();
  EXPECT_EQ(wnd->TrayToolTip().rfind("Tarn\n", 0), 0u);
}

TEST_F(FirstLookTest, SystemPageSwitchesTheAutostartEntry) {
  ASSERT_TRUE(PlugVirtualKeyboard());
  std::filesystem::remove(AutostartEntryPath());
  wnd = std::make_unique<CTrayMainWnd>();
  wnd->Create(nullptr, "Tarn", CWindowUI::kStyleFrameless);
  wnd->show();
  ASSERT_TRUE(test::WaitFor([this] { return wnd->Pages() != nullptr && wnd->Pages()->CurrentPage() != nullptr && ShownEntry() != nullptr; }, 8000));
  auto* box = dynamic_cast<COptionUI*>(wnd->FindControl("autostart_option"));
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->IsSelected());

  box->Selected(true);  // as a click leaves it, then its notification
  Send(box, "selectchanged");
  EXPECT_TRUE(std::filesystem::exists(AutostartEntryPath()));
  EXPECT_TRUE(box->IsSelected());

  box->Selected(false);
  Send(box, "selectchanged");
  EXPECT_FALSE(std::filesystem::exists(AutostartEntryPath()));
  EXPECT_FALSE(box->IsSelected());
}

TEST_F(FirstLookTest, StartedForTheTrayTheWindowWaitsForTheUser) {
  ASSERT_TRUE(PlugVirtualKeyboard());
  wnd = std::make_unique<CTrayMainWnd>();
  wnd->SetStayInTray(true);
  wnd->Create(nullptr, "Tarn", CWindowUI::kStyleFrameless);
  // The first scan finds the keyboard: its entry shows, the window does not.
  ASSERT_TRUE(test::WaitFor([this] { return ShownEntry() != nullptr; }, 8000));
  QTest::qWait(300);
  EXPECT_FALSE(wnd->isVisible());
  // A second start asks for the window.
  ASSERT_TRUE(wnd->HandleMessage(AppMessages().activation, 0, 1));
  EXPECT_TRUE(test::WaitFor([this] { return wnd->isVisible(); }, 3000));
}

}  // namespace
}  // namespace tarn
