// The settings and profile-bar panels through the router, as the main window
// routes: name -> parsed number -> device call -> the keyboard's settings
// block and the profile file. The same panels on a page of the base class
// with a stand-in device class show that they reach a device only through
// the base and the capability interfaces.
#include "device/stage_settings.h"
#include "profile/json_file.h"
#include "profile/keyboard_profile.h"
#include "tests/app/keyboard_page/page_fixture.h"
#include "app/panels/panel.h"
#include "ui/basic_controls.h"
#include "ui/controls/device_key_button.h"
#include "ui/input_controls.h"

namespace tarn {
namespace {

// A device class of its own: it keeps its stage words and counts what the
// panels ask of it.
class CStandInDevice : public CVantorUSBDevice, public IStageSettings {
 public:
  // The stage words live only in the fields below: reading returns words, storing overwrites it,
  // so DeviceWords() sees exactly what a panel stored.
  StageWords CurrentStageWords() const override { return words; }
  StageWords DefaultStageWords() override { return defaults; }
  void StoreStageWords(const StageWords& stored) override { words = stored; }
  // Ignores the record's bytes and only counts the call; SettingsWrites() reads this count for
  // this host instead of the firmware's command count. The counter is atomic because writes are
  // made on the device's worker while the test thread reads them.
  int WriteSettingsRecord(const uint8_t*, int, int, int, int) override {
    ++settingsWrites;
    return 1;
  }
  // reloads counts calls made on the caller's thread, so the test checks it at once; the returned
  // closure counts downloads only when it is run, so the test waits for that count instead.
  std::function<int()> PrepareProfileDownload() override {
    ++reloads;
    return [this] {
      ++downloads;
      return 0;
    };
  }
  StageWords words{};
  // words starts zeroed; defaults is what DefaultStageWords hands the panels, for instance on the
  // repeat reset.
  StageWords defaults{PackStageWord(9, 1), 0, 0};
  std::atomic<int> settingsWrites{0};
  int reloads = 0;
  std::atomic<int> downloads{0};
};

// Each test runs on both hosts: the keyboard page with its emulated firmware and profile file, and
// the plain host page holding a CStandInDevice.
enum class Host { KeyboardPage, PlainPageStandIn };

class PanelRoutesTest : public test::KeyboardPageFixture, public ::testing::WithParamInterface<Host> {
 protected:
  void SetUp() override {
    KeyboardPageFixture::SetUp();
    if (GetParam() == Host::KeyboardPage) {
      BuildPage();
      Plug();
    } else {
      // The mouse category and folder give this host a user folder of its own, apart from the
      // keyboard's.
      auto device = std::make_unique<CStandInDevice>();
      device->m_nCategory = kCategoryMouse;
      device->m_strFolder = "mouse";
      // The raw pointer is kept before ownership moves into the page at BuildHostPage, and it is
      // valid while the page holds the device.
      m_standIn = device.get();
      // Clears what an earlier run left in the mouse folder, so the profile list counted later
      // starts from this page's own files.
      std::filesystem::remove_all(GetDeviceUserFolder("mouse"));
      BuildHostPage("XML\\DeviceXml\\keyboarddevice.xml", std::move(device), true);
    }
    // Routes are added once the host page exists; every Route() below goes through this router, as
    // the main window's notifications would.
    m_host->AddRoutes(m_router);
  }
  // A notification as the toolkit raises it, through the router.
  bool Route(const std::string& type, const std::string& name, int64_t wParam = 0) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = m_host->FindSubControl(name);
    msg.wParam = wParam;
    // A name not found on the page gives false without reaching the router, so
    // ASSERT_TRUE(Route(...)) fails both for a missing control and for a false from the router.
    return msg.pSender != nullptr && m_router.Route(msg);
  }
  // Reads through the IStageSettings interface, so the same check works on both hosts.
  StageWords DeviceWords() { return dynamic_cast<IStageSettings*>(m_host->GetDevice())->CurrentStageWords(); }
  int SettingsWrites() {
    // Writes go out on the device's worker: everything posted is done first.
    EXPECT_TRUE(test::WaitFor([&] { return !m_host->GetDevice()->IsBusy(); }));
    if (m_standIn != nullptr) return m_standIn->settingsWrites;
    // For the keyboard page the count is the number of 0x06 commands the emulated firmware has
    // received.
    return static_cast<int>(Firmware([](emu::CKeyboardFirmware& f) { return f.CommandCount(0x06); }));
  }
  std::string UserFolder() const { return GetDeviceUserFolder(m_host->GetDevice()->m_strFolder); }

  CNotifyRouter m_router;
  CStandInDevice* m_standIn = nullptr;
};

TEST_P(PanelRoutesTest, SettingsControlsReachTheDeviceAndTheProfile) {
  struct Case {
    const char* type;
    const char* name;
    // Routing a notification does not change the control itself, so the option or slider is first
    // put into the state the user's action would have left.
    std::function<void(CControlUI*)> userSets;  // the control's state after the user's action
    StageField field;
    int value;
    bool written;  // the settings block goes out
    // Index in the firmware's active settings block that should hold value; -1 means the field is
    // not checked there.
    int settingsByte;
  };
  auto check = [](bool on) { return [on](CControlUI* c) { dynamic_cast<COptionUI*>(c)->setChecked(on); }; };
  // Used where the number comes from the control's name: "polling_rate_option_2" must leave
  // PollingRate at 2.
  auto nothing = [](CControlUI*) {};
  const Case cases[] = {
      {"selectchanged", "polling_rate_option_2", nothing, StageField::PollingRate, 2, true, 22},
      {"selectchanged", "polling_rate_option_0", nothing, StageField::PollingRate, 0, true, 22},
      {"selectchanged", "repeat_delay_check_3", nothing, StageField::RepeatDelay, 3, false, -1},
      {"selectchanged", "winlockflag_option", check(true), StageField::WinFlag, 1, true, 21},
      {"selectchanged", "wflag_option", check(true), StageField::WFlag, 1, true, 19},
      {"selectchanged", "6flag_option", check(true), StageField::Key6Flag, 1, true, 20},
      {"selectchanged", "6flag_option", check(false), StageField::Key6Flag, 0, true, 20},
      {"valuechanged", "repeat_rate_slider",
       [](CControlUI* c) { dynamic_cast<CSliderUI*>(c)->SetValue(7); }, StageField::Repeat, 7, false, -1},
  };
  for (const Case& c : cases) {
    CControlUI* control = m_host->FindSubControl(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    c.userSets(control);
    // Taken after the control is set and after the worker is idle, so the difference below counts
    // only the write caused by this route.
    const int writesBefore = SettingsWrites();
    ASSERT_TRUE(Route(c.type, c.name)) << c.name;
    EXPECT_EQ(GetStageField(DeviceWords(), c.field), c.value) << c.name;
    // The repeat delay and repeat rate change the device words without a settings write; every
    // other case writes exactly once.
    EXPECT_EQ(SettingsWrites() - writesBefore, c.written ? 1 : 0) << c.name;
    if (m_standIn != nullptr) continue;
    if (c.settingsByte >= 0) {
      EXPECT_EQ(Firmware([&](emu::CKeyboardFirmware& f) { return f.SettingsBlock(f.ActiveBlock())[c.settingsByte]; }),
                c.value)
          << c.name;
    }
    // A fresh profile object loaded from disk, so the check sees what reached the profile file and
    // not the page's copy in memory.
    CKeyboardProfiledata stored;
    stored.SetProfilePath(Device().GetProfilePath());
    stored.SetDefaultProfilePath(Device().Profile().GetDefaultProfilePath());
    stored.Load();
    EXPECT_EQ(GetStageField(stored.GetKeyboardStages(), c.field), c.value) << c.name;
  }
  // A number the control row does not have changes nothing.
  const StageWords before = DeviceWords();
  const int writesBefore = SettingsWrites();
  auto* extra = new COptionUI();
  extra->SetName("polling_rate_option_7");
  // The extra option joins the same row as the real polling options, so it is routed like them but
  // carries a number the row does not offer.
  dynamic_cast<CContainerUI*>(m_host->FindSubControl("polling_rate_option_0")->GetParent())->Add(extra);
  // The route is still handled, but neither the device words nor the write count may change.
  EXPECT_TRUE(Route("selectchanged", "polling_rate_option_7"));
  EXPECT_EQ(DeviceWords(), before);
  EXPECT_EQ(SettingsWrites(), writesBefore);
}

TEST_P(PanelRoutesTest, ResetRepeatTakesTheDefaultProfilesRepeat) {
  auto* settings = dynamic_cast<IStageSettings*>(m_host->GetDevice());
  StageWords words = settings->CurrentStageWords();
  // Repeat and delay are set straight on the device, bypassing the panels, so the reset has
  // something to undo.
  SetStageField(words, StageField::Repeat, 33);
  SetStageField(words, StageField::RepeatDelay, 2);
  settings->StoreStageWords(words);
  // Read before the click, so the expected values do not depend on what the click does.
  const StageWords defaults = settings->DefaultStageWords();
  ASSERT_TRUE(Route("click", "reset_repeat_btn"));
  for (StageField field : {StageField::Repeat, StageField::RepeatDelay})
    EXPECT_EQ(GetStageField(DeviceWords(), field), GetStageField(defaults, field));
  auto* slider = m_host->Cached<CSliderUI>("repeat_rate_slider");
  // The reset updates the slider as well as the device.
  EXPECT_EQ(slider->GetValue(), GetStageField(defaults, StageField::Repeat));
}

TEST_P(PanelRoutesTest, ProfileBarControlsChangeTheListAndSwitchTheDevice) {
  auto* panel = m_host->FindPanel<CProfileBarPanel>();
  ASSERT_NE(panel, nullptr);
  CDeviceProfileUI* bar = panel->Bar();
  ASSERT_NE(bar, nullptr);
  // Reads ProfileList.ini afresh on each call and counts the entries under "profilelist".
  auto listed = [&] { return static_cast<int>(ReadJsonFile(UserFolder() + "ProfileList.ini")["profilelist"].size()); };
  const int first = listed();
  ASSERT_TRUE(Route("click", "device_add_btn"));
  EXPECT_EQ(listed(), first + 1);
  ASSERT_TRUE(Route("click", "device_copy_btn"));
  EXPECT_EQ(listed(), first + 2);
  ASSERT_TRUE(Route("click", "profile_fun_spread_btn"));
  EXPECT_TRUE(bar->IsProfileMenuVisible());
  // The op tabs choose the settings page: the parsed page reaches the device.
  ASSERT_TRUE(Route("selectchanged", "key_Op_tab", 1));
  EXPECT_EQ(m_host->GetDevice()->GetFunctionPage(), 2);
  ASSERT_TRUE(Route("selectchanged", "system_Op_tab", 1));
  EXPECT_EQ(m_host->GetDevice()->GetFunctionPage(), 4);
  // A switch waits for the selections to settle, then the device takes the profile.
  auto* combo = m_host->Cached<CComboUI>("device_profile_combo");
  // The combo's selection is changed first, as the user's pick would do, and itemselect then
  // reports it.
  combo->SelectItem(1);
  // Only the keyboard host has a command log; clearing it leaves only the switch's commands to
  // print if the wait fails.
  if (m_standIn == nullptr) ClearLog();
  ASSERT_TRUE(Route("itemselect", "device_profile_combo"));
  // The switch is still pending right after the route returns, so it is not done within the route.
  EXPECT_TRUE(panel->IsProfileSwitchPending());
  ASSERT_TRUE(test::WaitFor([&] { return panel->ProfileSwitchCount() == 1; }));
  // The device takes the uuid of list entry 1, the item selected above.
  EXPECT_EQ(m_host->GetDevice()->m_strProfileName, bar->List().Entries()[1].uuid);
  if (m_standIn != nullptr) {
    EXPECT_EQ(m_standIn->reloads, 1);
    EXPECT_TRUE(test::WaitFor([&] { return m_standIn->downloads == 1; }));
  } else {
    // The keyboard page's switch ends in at least one 0x09 command to the firmware; on failure the
    // whole command log is printed.
    EXPECT_TRUE(test::WaitFor([&] { return Firmware([](emu::CKeyboardFirmware& f) { return f.CommandCount(0x09); }) > 0; }))
        << ::testing::PrintToString(Commands());
  }
}

// A panel that keeps what the user picked on the picture.
class CSelectionProbe : public CPanel {
 public:
  using CPanel::CPanel;
  // Registers nothing of its own, so every selection it records came to it through the host.
  void AddRoutes(CNotifyRouter&) override {}
  void OnPictureSelection(const PictureSelection& selection) override { seen.push_back(selection); }
  std::vector<PictureSelection> seen;
};

TEST_P(PanelRoutesTest, PictureClicksAndDragsReachEveryPanel) {
  auto owned = std::make_unique<CSelectionProbe>(*m_host);
  CSelectionProbe* probe = owned.get();
  m_host->AddPanel(std::move(owned));
  // A router filled after the probe has joined the host, rather than m_router, which was filled in
  // SetUp before the probe existed.
  CNotifyRouter router;
  m_host->AddRoutes(router);
  auto route = [&](const std::string& type, CControlUI* sender) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    return sender != nullptr && router.Route(msg);
  };
  // A plain click gives one selection with just that key and band false.
  ASSERT_TRUE(route("click", m_host->KeyButton(5)));
  ASSERT_TRUE(route("click", m_host->LightButton(7)));
  // A drag ends: the buttons its rectangle overlapped are band selected.
  for (CControlUI* picked : {m_host->KeyButton(3), m_host->KeyButton(9), m_host->LightButton(2)})
    dynamic_cast<CDeviceKeyButtonUI*>(picked)->SetBandSelected(1);
  // click_select_end on the picture container turns every band-selected button into one selection:
  // keys {3, 9}, lights {2}, band true.
  ASSERT_TRUE(route("click_select_end", m_host->FindSubControl("keyboard_device_key_light")));

  // One selection per event, in the order they were routed.
  ASSERT_EQ(probe->seen.size(), 3u);
  EXPECT_EQ(probe->seen[0].keys, std::vector<int>{5});
  EXPECT_FALSE(probe->seen[0].band);
  EXPECT_EQ(probe->seen[1].lights, std::vector<int>{7});
  EXPECT_EQ(probe->seen[2].keys, (std::vector<int>{3, 9}));
  EXPECT_EQ(probe->seen[2].lights, std::vector<int>{2});
  EXPECT_TRUE(probe->seen[2].band);
  // The page acted on the click before its panels heard it.
  if (GetParam() == Host::KeyboardPage) {
    // Only the keyboard page's device tracks a selected key.
    EXPECT_EQ(m_host->GetDevice()->m_nSelectedKey, 5);
  }
}

// Runs each TEST_P once per host; the name generator gives each run a readable suffix.
INSTANTIATE_TEST_SUITE_P(Hosts, PanelRoutesTest, ::testing::Values(Host::KeyboardPage, Host::PlainPageStandIn),
                         [](const ::testing::TestParamInfo<Host>& info) {
                           return info.param == Host::KeyboardPage ? std::string("KeyboardPage")
                                                                   : std::string("PlainPageStandIn");
                         });

}  // namespace
}  // namespace tarn
