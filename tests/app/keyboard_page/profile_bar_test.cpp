// The profile bar over the keyboard: switching profiles (timer 1055), the
// downloads a switch makes, deleting the current profile, and the bar's
// buttons with the main window's message box and file dialogs.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "emulator/keyboard_firmware_layout.h"
#include "macro/macro_event.h"
#include "macro/macro_file.h"
#include "macro/macro_list.h"
#include "profile/json_file.h"
#include "profile/keyboard_profile.h"
#include "tests/app/keyboard_page/page_fixture.h"
#include "ui/basic_controls.h"
#include "ui/controls/device_key_button.h"
#include "ui/input_controls.h"

namespace tarn {
namespace {

using test::KeyboardPageFixture;

// Replaces the page's dialogs with recorders. The message box logs "key" or "key|text" and answers
// according to m_confirm, and the file dialog logs its filter and returns the save or open path
// the test set.
class ProfileBarTest : public KeyboardPageFixture {
 public:
  void SetUp() override {
    KeyboardPageFixture::SetUp();
    BuildPage();
    PageDialogs dialogs;
    dialogs.messageBox = [this](const std::string& key, int, const std::string& text) {
      m_messages.push_back(text.empty() ? key : key + "|" + text);
      // 1 stands for a confirmed box and 0 for a declined one.
      return m_confirm ? 1 : 0;
    };
    dialogs.fileDialog = [this](bool save, const std::string& filter) {
      m_filters.push_back(filter);
      return save ? m_savePath : m_openPath;
    };
    m_page->SetDialogs(dialogs);
    m_bar = BarPanel().Bar();
    ASSERT_NE(m_bar, nullptr);
    m_combo = Control<CComboUI>("device_profile_combo");
    ASSERT_NE(m_combo, nullptr);
  }
  // The user picks an item (the combo raises "itemselect" itself).
  void Choose(int index) { m_combo->setCurrentIndex(index); }
  // ProfileSwitchCount only grows during a test, so callers pass the running total. Settling
  // afterwards makes sure the download the switch posted is finished.
  void WaitForSwitches(int count) {
    ASSERT_TRUE(test::WaitFor([&] { return BarPanel().ProfileSwitchCount() >= count; }));
    Settle();  // and the device has taken the profile
  }
  // The key table holds three bytes per position, so the row is mapped to position p and bytes 3p
  // to 3p+2 are returned.
  std::vector<uint8_t> KeyAt(int row) {
    return Firmware([&](emu::CKeyboardFirmware& f) {
      auto table = f.KeyTable();
      size_t p = static_cast<size_t>(emu::PositionOfIdentityRow(row));
      return std::vector<uint8_t>(table.begin() + 3 * p, table.begin() + 3 * p + 3);
    });
  }
  // Profile `index` gets polling rate 3 and a macro on key 43 (Q).
  void PrepareProfile(int index) {
    // Adds the first macro to the user folder's list and writes its event file: a press and then a
    // release of 0x04.
    CMacroList list(m_userFolder);
    list.Load();
    ASSERT_FALSE(list.Add().empty());
    const MacroInfo& info = list.Macros()[0];
    std::vector<Json::Value> events = {MakeMacroEvent(kMacroKey, true, 0x04, 30),
                                       MakeMacroEvent(kMacroKey, false, 0x04, 40)};
    ASSERT_EQ(WriteMacroEventFile(m_userFolder + info.guid + kMacroFileExtension, info.guid, info.name, events), 0);
    CKeyboardProfiledata profile;
    profile.SetDefaultProfilePath(Device().Profile().GetDefaultProfilePath());
    profile.SetProfilePath(m_bar->GetProfileFilePath(index));
    profile.Load();
    StageWords words = profile.GetKeyboardStages();
    // The polling rate sits above bit 16 of word 1: the low 16 bits are kept and 3 << 16 = 0x30000
    // is set, which later reads back as settings byte 22 = 3.
    profile.SetKeyboardStages(words[0], (words[1] & 0xFFFF) | (3u << 16), words[2]);
    KeyList keys = profile.GetKeyList();
    ASSERT_GT(keys.size(), 43u);
    // Assigns 0x70 to key 43, which KeyAt(43) later expects as {0x70, 0, 0}.
    keys[43].current = KeyAssignment::Make(0x70, 0, 0, 43);
    profile.SetKeyList(keys);
    ASSERT_EQ(profile.Save(), 0);
  }

  CDeviceProfileUI* m_bar = nullptr;
  CComboUI* m_combo = nullptr;
  std::vector<std::string> m_messages;
  std::vector<std::string> m_filters;
  std::string m_openPath, m_savePath;
  bool m_confirm = true;
};

// Two adds give three entries. The combo stays on entry 0, while ProfileList.ini already records
// index 2 as selected.
TEST_F(ProfileBarTest, TwoChoicesWithinTheDelaySwitchOnce) {
  Click("device_add_btn");
  Click("device_add_btn");
  ASSERT_EQ(m_combo->GetCount(), 3);
  EXPECT_EQ(m_combo->GetCurSel(), 0) << "adding keeps the current profile";
  EXPECT_EQ(ReadJsonFile(m_userFolder + "ProfileList.ini")["profileselect"].asInt(), 2) << "the list names the new one";
  // Both choices fall within the switch timer's delay, so only the second one is applied; the 600
  // ms pump afterwards shows that no second switch follows.
  Choose(1);
  Choose(2);
  EXPECT_TRUE(BarPanel().IsProfileSwitchPending());
  WaitForSwitches(1);
  test::Pump(600);
  EXPECT_EQ(BarPanel().ProfileSwitchCount(), 1);
  // The device runs the last choice, entry 2, whose edited name is profile3.
  EXPECT_EQ(Device().m_strProfileName, m_bar->List().Entries()[2].uuid);
  EXPECT_EQ(ReadJsonFile(m_userFolder + "ProfileList.ini")["profileselect"].asInt(), 2);
  EXPECT_EQ(m_bar->GetEditedName(), "profile3");
}

TEST_F(ProfileBarTest, SwitchSendsSettingsMacrosThenKeys) {
  Plug();
  Click("device_add_btn");
  PrepareProfile(1);
  ClearLog();
  Choose(1);
  WaitForSwitches(1);
  // Three transactions: settings (01 06 02), then macros (03 01 15 02), then keys (03 01 09 02),
  // each shown with repeated bytes collapsed.
  EXPECT_EQ(Commands(), (std::vector<uint8_t>{0x01, 0x06, 0x02, 0x03, 0x01, 0x15, 0x02, 0x03, 0x01, 0x09, 0x02}));
  EXPECT_EQ(Firmware([](emu::CKeyboardFirmware& f) { return f.SettingsBlock(f.ActiveBlock())[22]; }), 3);
  std::vector<emu::FirmwareMacro> macros;
  ASSERT_TRUE(Firmware([&](emu::CKeyboardFirmware& f) { return f.DecodeMacroImage(macros); }));
  ASSERT_EQ(macros.size(), 1u);
  ASSERT_EQ(macros[0].size(), 2u);
  // The press event carries 0x80 over kMacroKey, alongside the time 30 and key 0x04 it was written
  // with.
  EXPECT_EQ(macros[0][0], (emu::FirmwareMacroEvent{30, 0x80 | kMacroKey, 0x04}));
  EXPECT_EQ(KeyAt(43), (std::vector<uint8_t>{0x70, 0, 0}));
  EXPECT_EQ(Settings().Shown(StageField::PollingRate), 3);
  // Key 43's caption follows the macro's name.
  EXPECT_EQ(m_page->KeyCaption(43), "macro_1");
  EXPECT_TRUE(m_messages.empty());
}

TEST_F(ProfileBarTest, ASlowDownloadShowsTheBusyMarkAndArrivesWhole) {
  Plug();
  Click("device_add_btn");
  PrepareProfile(1);
  EXPECT_FALSE(m_page->IsBusyMarkShown());
  // A latency of 40 on the cable slows each exchange enough for the busy mark to be observed
  // mid-download.
  m_keyboard.SetLatency(emu::KeyboardLink::Cable, 40);
  Choose(1);
  // The mark appears through the UI thread's own timer while the download
  // still runs on the worker: the window answers all along.
  ASSERT_TRUE(test::WaitFor([&] { return m_page->IsBusyMarkShown(); }, 10000));
  EXPECT_TRUE(Device().IsBusy());
  // The generous timeouts cover a whole profile download at that latency.
  ASSERT_TRUE(test::WaitFor([&] { return BarPanel().ProfileSwitchCount() >= 1 && !Device().IsBusy(); }, 30000));
  EXPECT_FALSE(m_page->IsBusyMarkShown());
  m_keyboard.SetLatency(emu::KeyboardLink::Cable, 0);
  EXPECT_EQ(Firmware([](emu::CKeyboardFirmware& f) { return f.SettingsBlock(f.ActiveBlock())[22]; }), 3);
  EXPECT_EQ(KeyAt(43), (std::vector<uint8_t>{0x70, 0, 0}));
  std::vector<emu::FirmwareMacro> macros;
  ASSERT_TRUE(Firmware([&](emu::CKeyboardFirmware& f) { return f.DecodeMacroImage(macros); }));
  EXPECT_EQ(macros.size(), 1u);
  EXPECT_TRUE(m_messages.empty());
}

TEST_F(ProfileBarTest, FailedMacroDownloadShowsItsMessageAndLeavesTheKeys) {
  struct Case {
    const char* name;
    std::function<void(ProfileBarTest&)> fault;
    std::string message;
  } cases[] = {
      {"macro memory too small",
       [](ProfileBarTest& t) {
         // Firmware declares its result from the lambda's return type and cannot hold void, so
         // these lambdas return a dummy 0.
         t.Firmware([](emu::CKeyboardFirmware& f) {
           f.SetMacroMemoryUnits(0);
           return 0;
         });
       },
       "message_text_16|message_text_16 8"},
      {"keyboard refuses",
       [](ProfileBarTest& t) { t.m_keyboard.Node(emu::KeyboardLink::Cable)->InjectFault(emu::Fault::StatusError, 3); },
       "message_text_7"},
  };
  Plug();
  Click("device_add_btn");
  PrepareProfile(1);
  // Macro memory 0: the image of one macro with two events, 30 bytes, is
  // (30 - 0) / 4 + 1 = 8 events over.
  int switches = 0;
  // Each case switches to the prepared profile under a fault. It then restores macro memory and
  // switches back to profile 0, so the next case starts from the same state; switches therefore
  // count up as 1, 2, 3 and 4.
  for (const Case& c : cases) {
    m_messages.clear();
    c.fault(*this);
    ClearLog();
    Choose(1);
    WaitForSwitches(++switches);
    std::vector<uint8_t> commands = Commands();
    // Neither a macro download (0x15) nor a key download (0x09) got through, and key 43 still
    // lacks its macro assignment.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x09), 0) << c.name;
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x15), 0) << c.name;
    EXPECT_EQ(m_messages, std::vector<std::string>{c.message}) << c.name;
    EXPECT_NE(KeyAt(43), (std::vector<uint8_t>{0x70, 0, 0})) << c.name;
    Firmware([](emu::CKeyboardFirmware& f) {
      f.SetMacroMemoryUnits(32);
      return 0;
    });
    Choose(0);
    WaitForSwitches(++switches);
  }
}

TEST_F(ProfileBarTest, DeletingTheCurrentProfileSwitchesToItsNeighbour) {
  Plug();
  Click("device_add_btn");
  Click("device_add_btn");
  Choose(2);
  WaitForSwitches(1);
  std::string deleted = m_bar->GetProfileFilePath(2);
  // The neighbour is recorded before the delete, while entry 1 still names it.
  std::string neighbour = m_bar->List().Entries()[1].uuid;
  ASSERT_TRUE(std::filesystem::exists(deleted));
  Click("device_sub_btn");
  EXPECT_EQ(m_combo->GetCount(), 2);
  // Deleting the current profile makes the second switch, onto entry 1.
  WaitForSwitches(2);
  EXPECT_EQ(Device().m_strProfileName, neighbour);
  EXPECT_EQ(m_combo->GetCurSel(), 1);
  // The page saves the current profile on every change; the deleted one
  // must not come back.
  Click("6flag_option");
  test::Pump(100);
  EXPECT_FALSE(std::filesystem::exists(deleted));
  // The list's selection follows the neighbour.
  EXPECT_EQ(ReadJsonFile(m_userFolder + "ProfileList.ini")["profileselect"].asInt(), 1);
}

TEST_F(ProfileBarTest, ASettingRightAfterADeleteLandsInTheProfileNowSelected) {
  Plug();
  Click("device_add_btn");
  Click("device_add_btn");
  Choose(2);
  WaitForSwitches(1);
  std::string deleted = m_bar->GetProfileFilePath(2);
  std::string neighbour = m_bar->List().Entries()[1].uuid;
  Click("device_sub_btn");
  // No switch delay: the deleted profile takes no save in between.
  EXPECT_EQ(Device().m_strProfileName, neighbour);
  // The delete switches immediately rather than through the timer, so nothing is left pending.
  EXPECT_FALSE(BarPanel().IsProfileSwitchPending());
  Click("6flag_option");
  test::Pump(600);
  EXPECT_FALSE(std::filesystem::exists(deleted)) << "an orphan file of the deleted profile";
  // The setting was saved into the neighbour's file; counting .Json files shows that exactly two
  // profiles remain and nothing recreated the deleted one.
  EXPECT_EQ(Device().GetProfilePath(), m_bar->GetProfileFilePath(1));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_userFolder))
    files += entry.path().extension() == ".Json" ? 1 : 0;
  EXPECT_EQ(files, 2u);
}

TEST_F(ProfileBarTest, ConfirmedResetIsAppliedAndWrittenToTheKeyboard) {
  Plug();
  PrepareProfile(0);
  // Runs the switch directly instead of waiting for the timer.
  BarPanel().RunProfileSwitch();
  ASSERT_EQ(KeyAt(43), (std::vector<uint8_t>{0x70, 0, 0}));
  ASSERT_EQ(Settings().Shown(StageField::PollingRate), 3);
  ClearLog();
  Click("device_reset_btn");
  EXPECT_EQ(m_messages, std::vector<std::string>{"message_text_22"});
  // Settings, the (now empty) macro set, then the keys of the default profile.
  EXPECT_EQ(Commands(), (std::vector<uint8_t>{0x01, 0x06, 0x02, 0x03, 0x01, 0x09, 0x02}));
  // Key 43 holds the default profile's bytes again, and its button carries the default flag.
  EXPECT_EQ(KeyAt(43), (std::vector<uint8_t>{0x20, 0x00, 0x14}));
  EXPECT_NE(Settings().Shown(StageField::PollingRate), 3);
  EXPECT_EQ(m_page->KeyButtonAt(43)->GetDefaultFlag(), 1);
}

TEST_F(ProfileBarTest, ProfileChangeNotificationReloadsTheList) {
  Plug();
  // Another instance of the list (as another program would) adds a profile.
  CProfileList other;
  // A second list over the same folders adds a profile that the page's combo does not see yet.
  other.SetFolders(m_userFolder, Device().Profile().GetDefaultProfilePath());
  other.Load();
  ASSERT_GE(other.Add(), 0);
  EXPECT_EQ(m_combo->GetCount(), 1);
  // The notification link opens on interface 3, while the command link from Plug uses interface 4.
  ASSERT_TRUE(Device().OpenNotificationLink(false, MakeHidInterfacePath(0x320F, 0x5055, 1, 3, m_node)));
  m_keyboard.Notify(emu::KeyboardLink::Cable, keyboard::kNotifyProfileChanged);
  // The selector entry's sync timer (not part of this page) runs the sync.
  ASSERT_TRUE(test::WaitFor([&] { return Device().LastSyncCode() == keyboard::kNotifyProfileChanged; }));
  // Receiving the notification alone does not reload the list; only the sync request does.
  EXPECT_EQ(m_combo->GetCount(), 1);
  Device().OnDeviceSyncRequest();
  ASSERT_TRUE(test::WaitFor([&] { return m_combo->GetCount() == 2; }));
  EXPECT_EQ(m_combo->GetItemText(1), "profile2");
  // The reload keeps the current selection and makes no profile switch.
  EXPECT_EQ(m_combo->GetCurSel(), 0);
  EXPECT_EQ(BarPanel().ProfileSwitchCount(), 0);
  Device().CloseNotificationLink(false);
}

TEST_F(ProfileBarTest, BarButtonsWithDialogs) {
  Click("profile_fun_spread_btn");
  EXPECT_TRUE(m_bar->IsProfileMenuVisible());
  test::Pump();

  // Rename: blank and taken names are refused with their messages.
  Click("device_add_btn");
  // Each rename gives the name, the messages expected, and what entry 0 shows afterwards. A blank
  // name is refused with message 25, PROFILE2 matches the added profile2 regardless of case and is
  // refused with message 5, and Work is accepted.
  struct Rename {
    std::string name;
    std::vector<std::string> messages;
    std::string stored;
  } renames[] = {{"  ", {"message_text_25"}, "profile1"},
                 {"PROFILE2", {"message_text_5"}, "profile1"},
                 {"Work", {}, "Work"}};
  for (const Rename& r : renames) {
    m_messages.clear();
    m_bar->SetEditedName(r.name);
    Click("device_profile_edit_save_btn");
    EXPECT_EQ(m_messages, r.messages) << r.name;
    EXPECT_EQ(m_combo->GetItemText(0), r.stored);
    // The tooltip shows the same name as the item text.
    EXPECT_EQ(m_combo->itemData(0, Qt::ToolTipRole).toString().toStdString(), r.stored);
  }

  // Export, then import the exported file under its file name.
  m_savePath = test::ScratchFolder("bar_dialogs") + "Game.json";
  Click("device_export_btn");
  ASSERT_EQ(ReadJsonFile(m_savePath)["profilename"].asString(), "Work");
  m_openPath = m_savePath;
  Click("device_import_btn");
  EXPECT_EQ(m_combo->GetItemText(2), "Game");
  // Export and import both asked the file dialog for the same filter.
  EXPECT_EQ(m_filters, (std::vector<std::string>{"Profile Files(*.json)", "Profile Files(*.json)"}));
  // A file that is no profile is refused with a message, the list as it was.
  for (const char* notAProfile : {"[]", "{\"profilename\": \"x\"}", "{\"broken\": [1,"}) {
    m_messages.clear();
    test::WriteFile(m_openPath, notAProfile);
    Click("device_import_btn");
    EXPECT_EQ(m_combo->GetCount(), 3) << notAProfile;
    EXPECT_EQ(m_messages, std::vector<std::string>{"message_text_27"}) << notAProfile;
  }
  // An export the file system refuses says why.
  m_messages.clear();
  // Game.json is now a file, so writing beneath it fails with ENOTDIR. The message must start with
  // key 28 and contain both the error text and the path.
  m_savePath = test::ScratchFolder("bar_dialogs") + "Game.json/inside.json";
  Click("device_export_btn");
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0].rfind("message_text_28|", 0), 0u) << m_messages[0];
  EXPECT_NE(m_messages[0].find(std::strerror(ENOTDIR)), std::string::npos) << m_messages[0];
  EXPECT_NE(m_messages[0].find(m_savePath), std::string::npos) << m_messages[0];
  m_messages.clear();

  // Reset asks first; declined, nothing changes.
  Json::Value changed = ReadJsonFile(m_bar->GetProfileFilePath(0));
  // A marker added to the first device entry shows whether a reset rewrote the file.
  changed["Device"][0]["marker"] = 1;
  WriteJsonFile(changed, m_bar->GetProfileFilePath(0));
  m_confirm = false;
  m_messages.clear();
  Click("device_reset_btn");
  EXPECT_EQ(m_messages, std::vector<std::string>{"message_text_22"});
  EXPECT_EQ(ReadJsonFile(m_bar->GetProfileFilePath(0))["Device"][0]["marker"].asInt(), 1);
  m_confirm = true;
  Click("device_reset_btn");
  // The confirmed reset dropped the marker but kept the profile's name.
  EXPECT_FALSE(JsonHas(ReadJsonFile(m_bar->GetProfileFilePath(0))["Device"][0], "marker"));
  EXPECT_EQ(ReadJsonFile(m_bar->GetProfileFilePath(0))["profilename"].asString(), "Work");

  Click("device_copy_btn");
  // The copy is appended as item 3 with " copy" after the source's name.
  EXPECT_EQ(m_combo->GetItemText(3), "Work copy");
  EXPECT_FALSE(Control<COptionUI>("cursor_Op_tab")->IsVisible()) << "a keyboard has no cursor page";
  EXPECT_TRUE(Control<COptionUI>("deng_Op_tab")->IsSelected());
}

}  // namespace
}  // namespace tarn
