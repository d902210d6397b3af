// The settings window on the real skin, opened from the main window with the
// emulated keyboard at firmware 0x0103 and a local update feed: the rows it
// lists, the user's choices, the updater's message passed on by the main
// window, the closing rules and the language page.
#include <QTimer>

#include <QTest>

#include <gtest/gtest.h>
#include <json/json.h>
#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/app_messages.h"
#include "app/control_classes.h"
#include "app/main_wnd.h"
#include "app/pages/device_pages.h"
#include "app/set_wnd.h"
#include "app/update_list_item.h"
#include "emulator/virtual_bus.h"
#include "emulator/virtual_keyboard.h"
#include "profile/json_file.h"
#include "tests/ui/ui_test_support.h"
#include "tests/update/update_feed_fixture.h"
#include "tests/update/update_test_server.h"
#include "ui/basic_controls.h"
#include "ui/container.h"
#include "ui/input_controls.h"
#include "ui/list_control.h"
#include "update/update_locations.h"
#include "tests/app/app_test_setup.h"
#include "tests/ui/caption_fit.h"

namespace tarn {
namespace {

using emu::KeyboardLink;

class CTrayMainWnd : public CMainWnd {
 public:
  // Reports a tray, so the main window behaves as it does with a tray icon.
  bool TrayAvailable() const override { return true; }
};

class SetWndFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    test::ClearLeftoverQuit();
    std::string home = std::getenv("TARN_TEST_HOME");
    ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    // The counter gives each test its own installer log, so a run in one test is never counted in
    // another.
    m_ranFile = test::ScratchFolder("setwnd") + "ran-" + std::to_string(++s_nRun);
    ASSERT_TRUE(m_server.Start(false, test::ScratchFolder("setwnd")));
    char key[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_ORIGINAL)];
    // Base64 of the publisher's 32-byte public key; with the address below, it makes the updater
    // fetch from the local server and check answers against m_publisher's signatures.
    sodium_bin2base64(key, sizeof key, m_publisher.PublicKey().data(), 32, sodium_base64_VARIANT_ORIGINAL);
    ::setenv(kUpdateKeyEnv, key, 1);
    ::setenv(kUpdateAddressEnv, m_server.Url("/").c_str(), 1);

    ASSERT_TRUE(test::LoadSourceSkin());
    RegisterControlClasses();
    RegisterToolMessages();
    // The keyboard reports version 0x0103, which the update list later shows as V0103.
    keyboard.SetHidVersion(0x0103);
    keyboard.Plug(bus, KeyboardLink::Cable, "kb-cable");
    wnd = std::make_unique<CTrayMainWnd>();
    wnd->Create(nullptr, "Tarn", CWindowUI::kStyleFrameless);
    wnd->show();
    ASSERT_TRUE(test::WaitFor([this] { return wnd->Pages() != nullptr && wnd->Pages()->CurrentPage() != nullptr; },
                              8000));
    ASSERT_TRUE(test::WaitFor([this] { return wnd->isVisible(); }, 3000));
    // Waits until the plugged keyboard is listed as present, so the update check sees it.
    ASSERT_TRUE(test::WaitFor([this] { return InstalledDevicesOf(wnd->Pages())[1].bPresent; }, 8000));
  }
  void TearDown() override {
    // The window goes before the shared resources are released; the server and both variables are
    // cleared so later tests do not reach this feed.
    wnd.reset();
    CResourceManager::Instance().Release();
    m_server.Stop();
    ::unsetenv(kUpdateKeyEnv);
    ::unsetenv(kUpdateAddressEnv);
  }

  void Serve(const std::string& appKey, const std::string& name, const std::string& version,
             const std::string& file) {
    // The answer carries the file's SHA-256 and a signature over name, version and digest; version
    // becomes the new revision shown, e.g. "0104" as V0104.
    std::string digest = test::Sha256Hex(file);
    Json::Value answer;
    answer["path"] = m_server.Url("/files/" + name);
    answer["name"] = name;
    answer["version_name"] = "1.0.4";
    answer["version"] = version;
    answer["device_id"] = 2;
    answer["sha256"] = digest;
    answer["signature"] = m_publisher.Sign(name, version, digest);
    // The query part ties this answer to requests for appKey, so one server can answer the
    // keyboard and the application differently.
    m_server.Set("/updates", test::Reply(200, FormatStyledJson(answer)), "app_key=" + appKey + "&");
    m_server.Set("/files/" + name, test::Reply(200, file));
  }

  void Send(CControlUI* sender, const char* type, int64_t wParam = 0) {
    ASSERT_NE(sender, nullptr) << type;
    TNotifyUI msg{type, sender, wParam, 0};
    // Dispatches through the sender's own window, as the toolkit would; a sender whose window is
    // not a CWindowUI gets nothing sent.
    if (auto* window = dynamic_cast<CWindowUI*>(sender->GetWidget()->window())) window->DispatchNotify(msg);
  }

  // Opens the settings window the way `how` says and runs body while it is
  // open (the window is modal); closes it by force afterwards.
  void WhileOpen(const std::function<void()>& open, const std::function<void(CSetWnd&)>& body) {
    bool ran = false;
    // Queued before open() because open() does not return while the modal window runs; the timer
    // fires inside that window's loop, runs body and then closes it, which lets open() return.
    QTimer::singleShot(0, [&] {
      if (test::WaitFor([] { return OpenSetWnd() != nullptr; }, 5000)) {
        body(*OpenSetWnd());
        ran = true;
      }
      // Runs even when body fails or the window never appeared, so the modal loop always ends.
      if (CSetWnd* settings = OpenSetWnd()) settings->ForceClose();
    });
    open();
    EXPECT_TRUE(ran);
    EXPECT_EQ(OpenSetWnd(), nullptr);
  }
  void OpenFromSetButton() { Send(wnd->FindControl("setbtn"), "click"); }

  static bool WaitForSnapshot(CSetWnd& settings, const std::function<bool(const UpdateSnapshot&)>& done,
                              int ms = 30000) {
    // Polls the engine's snapshot until done accepts it or ms (30 s by default) runs out.
    return test::WaitFor([&] { return done(settings.Engine().Snapshot()); }, ms);
  }
  static CControlUI* RowControl(CSetWnd& settings, int row, const char* name) {
    auto* list = settings.FindControlAs<CListUI>("update_list");
    // Gives null for a row the list does not have, e.g. before the check has filled it.
    if (list == nullptr || row >= list->GetCount()) return nullptr;
    return CWindowUI::FindSubControlByName(list->GetItemAt(row), name);
  }

  // Shared by all fixture instances and raised once per SetUp.
  static inline int s_nRun = 0;
  test::CTestPublisher m_publisher;
  test::CUpdateTestServer m_server;
  std::string m_ranFile;
  emu::CVirtualBus bus;
  emu::CVirtualKeyboard keyboard;
  std::unique_ptr<CMainWnd> wnd;
};

TEST_F(SetWndFixture, SetButtonOpensTheUpdateTabBesideTheMainWindow) {
  // The installer lingers without reporting and would fail; the updater's
  // message, passed on by the main window, is what decides.
  Serve("QUVEX_1_ZT3K1_Tarn_1", "Tarn", "0104", test::InstallerScript(m_ranFile, 3, "", 4));
  // The application entry: version 100 matches what is installed, so its row offers nothing.
  Serve("QUVEX_0_ALL_Tarn_1", "AP", "100", test::InstallerScript(m_ranFile, 0, ""));
  // A badge on the settings button; the end of the test expects it cleared once everything is
  // current.
  wnd->FindControl("setbtn")->SetAttribute("foreimage", "common/badge.png");
  WhileOpen([this] { OpenFromSetButton(); }, [this](CSetWnd& settings) {
    EXPECT_EQ(settings.GetWindowClassName(), "SetWnd");
    EXPECT_EQ(settings.width(), static_cast<int>(CSetWnd::kWidth * settings.GetScale()));
    // The settings window sits 30 scaled pixels in from the main window's right edge and 60 below
    // its top; at scale 1.5 that is 45 and 90.
    EXPECT_EQ(settings.geometry().right(), wnd->frameGeometry().right() - static_cast<int>(30 * wnd->GetScale()));
    EXPECT_EQ(settings.geometry().top(), wnd->frameGeometry().top() + static_cast<int>(60 * wnd->GetScale()));
    ASSERT_TRUE(WaitForSnapshot(settings, [](const UpdateSnapshot& s) { return s.bCheckDone; }));
    // Gives the window time to show the finished snapshot before its controls are read.
    test::Pump(50);
    auto snapshot = settings.Engine().Snapshot();
    EXPECT_EQ(snapshot.nState, kUpdateAvailable);
    EXPECT_EQ(settings.FindControl("update_status_image")->GetText(), "↓");
    ASSERT_EQ(snapshot.records.size(), 2u);
    EXPECT_EQ(RowControl(settings, 0, "check_name_select")->GetText(), "Tarn");
    EXPECT_EQ(RowControl(settings, 0, "OldRev")->GetText(), "V0103");
    EXPECT_NE(RowControl(settings, 0, "updateRev")->GetText().find("V0104"), std::string::npos);
    EXPECT_TRUE(RowControl(settings, 0, "updateRev")->IsVisible());
    EXPECT_EQ(RowControl(settings, 1, "check_name_select")->GetText(), "AP");
    EXPECT_EQ(RowControl(settings, 1, "OldRev")->GetText(), "V100");
    // A row with nothing to install cannot be ticked.
    EXPECT_FALSE(RowControl(settings, 1, "check_name_select")->IsEnabled());
    EXPECT_EQ(RowControl(settings, 0, "update_status_text")->GetText(), wnd->Translate("NeedUpdateText"));
    EXPECT_EQ(RowControl(settings, 1, "update_status_text")->GetText(), wnd->Translate("UpdateOkText"));  // as the server says

    // Ticking decides whether the update button is there.
    CControlUI* button = settings.FindControl("update_fw_and_ap");
    EXPECT_TRUE(button->IsVisible() && button->IsEnabled());
    auto* tick = dynamic_cast<CCheckBoxUI*>(RowControl(settings, 0, "check_name_select"));
    tick->SetCheck(false);
    // wParam follows the new check state: 0 after unticking, 1 after ticking.
    Send(tick, "selectchanged", 0);
    EXPECT_FALSE(button->IsVisible());
    tick->SetCheck(true);
    Send(tick, "selectchanged", 1);
    EXPECT_TRUE(button->IsVisible());

    Send(button, "click");
    auto* pages = settings.FindControlAs<CTabLayoutUI>("get_update_tab_layout");
    // The update button leads to the confirmation page, tab 1; OK returns to tab 0 and starts the
    // work, disabling the button meanwhile.
    EXPECT_EQ(pages->GetCurSel(), 1);
    Send(settings.FindControl("update_OK_btn"), "click");
    EXPECT_EQ(pages->GetCurSel(), 0);
    EXPECT_FALSE(button->IsEnabled());

    ASSERT_TRUE(WaitForSnapshot(settings, [](const UpdateSnapshot& s) { return s.records[0].nStatus == kUpdateInstalling; }));
    // Downloading or installing: a close is refused and the work goes on.
    Send(settings.FindControl("closebtn"), "click");
    test::Pump(100);
    EXPECT_EQ(OpenSetWnd(), &settings);
    EXPECT_TRUE(settings.Engine().Running());

    // Passed on by the main window: 4 with 55 sets record 0's progress to 55; 1 with 0 then ends
    // the install, after which all is current.
    wnd->HandleMessage(AppMessages().tool15, 4, 55);
    EXPECT_EQ(settings.Engine().Snapshot().records[0].nProgress, 55);
    wnd->HandleMessage(AppMessages().tool15, 1, 0);
    ASSERT_TRUE(WaitForSnapshot(settings, [](const UpdateSnapshot& s) { return s.nState == kUpdateAllCurrent; }, 3000));
    test::Pump(50);
    EXPECT_EQ(settings.Engine().Snapshot().records[0].nStatus, kUpdateDone);
    // The installed revision now shows the new version and the offer is hidden.
    EXPECT_EQ(RowControl(settings, 0, "OldRev")->GetText(), "V0104");
    EXPECT_FALSE(RowControl(settings, 0, "updateRev")->IsVisible());
    EXPECT_EQ(settings.FindControl("update_status_image")->GetText(), "✓");
    EXPECT_TRUE(test::WaitFor([this] { return wnd->FindControl("setbtn")->GetAttribute("foreimage").empty(); }));
  });
  // Read after the window is gone: the installer ran exactly once.
  EXPECT_EQ(test::InstallerRuns(m_ranFile), 1);
}

TEST_F(SetWndFixture, UnreachableServerAndTheLanguagePage) {
  // With the server down, the check ends in kUpdateServerUnreachable.
  m_server.Stop();
  int languageBefore = wnd->CurrentLanguage();
  // Opened from the menu command instead of the settings button.
  WhileOpen([this] { wnd->OnMenuCommand("setwnd_menu"); }, [this, languageBefore](CSetWnd& settings) {
    ASSERT_TRUE(WaitForSnapshot(settings, [](const UpdateSnapshot& s) { return s.bCheckDone; }));
    auto snapshot = settings.Engine().Snapshot();
    EXPECT_EQ(snapshot.nState, kUpdateServerUnreachable);
    test::Pump(50);
    // No tick of success beside "no update information".
    EXPECT_EQ(settings.FindControl("update_status_image")->GetText(), "!");
    ASSERT_EQ(snapshot.records.size(), 2u);  // the keyboard and the application
    // Every record ends as done even though the server gave no answer.
    for (const UpdateRecord& record : snapshot.records) EXPECT_EQ(record.nStatus, kUpdateDone);
    // Nor does a row the server was not heard about call itself up to date.
    for (int row = 0; row < 2; ++row) EXPECT_EQ(RowControl(settings, row, "update_status_text")->GetText(), "");
    EXPECT_FALSE(settings.FindControl("update_fw_and_ap")->IsVisible());

    auto* combo = settings.FindControlAs<CComboUI>("Language_combox_info");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    // Always a language other than the current one: 1 becomes 2, any other value becomes 1.
    int other = languageBefore == 1 ? 2 : 1;
    combo->SelectItem(other);
    Send(combo, "itemselect", other);
    EXPECT_TRUE(test::WaitFor([&] { return wnd->CurrentLanguage() == other; }));
    EXPECT_EQ(settings.Language(), other);
    // Both tabs can be read whole in either language.
    for (int language : {other, languageBefore < 0 ? 0 : languageBefore}) {
      combo->SelectItem(language);
      Send(combo, "itemselect", language);
      EXPECT_TRUE(test::WaitFor([&] { return wnd->CurrentLanguage() == language; }));
      for (const char* tab : {"set_language_tab", "set_update_tab"}) {
        // A real mouse click switches the tab, so each tab is laid out in the chosen language
        // before its captions are measured.
        QTest::mouseClick(settings.FindControl(tab)->GetWidget(), Qt::LeftButton);
        test::Pump(20);
        for (const std::string& fault : test::CutOffCaptions(&settings))
          ADD_FAILURE() << fault << " (" << tab << ", language " << language << ")";
      }
    }
    // The choice is stored; later tests expect the first language again.
    int first = languageBefore < 0 ? 0 : languageBefore;
    combo->SelectItem(first);
    Send(combo, "itemselect", first);
    EXPECT_TRUE(test::WaitFor([&] { return wnd->CurrentLanguage() == first; }));

    // Hides the update hint layout.
    Send(settings.FindControl("set_in_update_wnd_btn"), "click");
    EXPECT_FALSE(settings.FindControl("update_tishi_layout")->IsVisible());
    // Nothing on its way: closing ends the window and its threads.
    Send(settings.FindControl("laterbtn"), "click");
    // With nothing downloading or installing, "later" closes the window, unlike the refused close
    // in the test above.
    EXPECT_TRUE(test::WaitFor([&] { return !settings.isVisible(); }));
    EXPECT_FALSE(settings.Engine().Running());
  });
}

}  // namespace
}  // namespace tarn
