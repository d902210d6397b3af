// Languages: the switch and its fonts, the stored choice across a restart,
// a missing language list, and that every text id in use is in every
// language file. Skin: each row of the chooser, "main.ini", closing.
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "app/battery_alerts.h"
#include "app/language.h"
#include "app/main_wnd.h"
#include "app/message_box.h"
#include "app/skin_frame.h"
#include "keyset/catalogue_tables.h"
#include "platform/settings_file.h"
#include "profile/json_file.h"
#include "tests/app/first_start_language.h"
#include "tests/ui/ui_test_support.h"
#include "ui/container.h"
#include "ui/resource_manager.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// A main window on a small layout: no device pages.
class CLanguageWnd : public CMainWnd {
 public:
  // Names the layout that SetUp writes from kTestMain into the scratch skin folder, so the window
  // loads it in place of the full main layout.
  std::string GetSkinFile() const override { return "test_main.xml"; }
  // Reports a tray as present whatever desktop the test runs on.
  bool TrayAvailable() const override { return true; }
};

// The layout named "root" is the control whose background the skin test checks, and "skinbtn" is
// the anchor clicked to open the skin chooser.
constexpr const char* kTestMain = R"(<Window size="400,300">
  <VerticalLayout name="root">
    <HorizontalLayout height="40"><Control/><Button name="skinbtn" width="32" height="32"/></HorizontalLayout>
    <Label name="str_test" visible="false"/>
  </VerticalLayout>
</Window>)";

// Six languages, so that indices 3 and 4 exist (ids 3003 and 4004).
constexpr const char* kSixLanguages = R"({"Language": [
  {"Language_ID": 2052, "Language_file": "lan_cn.xml", "Language_name": "cn", "Language_text": "cn"},
  {"Language_ID": 1033, "Language_file": "lan_en.xml", "Language_name": "en", "Language_text": "en"},
  {"Language_ID": 1028, "Language_file": "lan_tw.xml", "Language_name": "tw", "Language_text": "tw"},
  {"Language_ID": 3003, "Language_file": "lan_en.xml", "Language_name": "en3", "Language_text": "en3"},
  {"Language_ID": 4004, "Language_file": "lan_tw.xml", "Language_name": "tw4", "Language_text": "tw4"},
  {"Language_ID": 5005, "Language_file": "lan_cn.xml", "Language_name": "cn5", "Language_text": "cn5"}]})";

// Each test gets a fresh program folder holding the real language files and skin pieces linked
// from the source tree, the small layout and the six-entry list; TARN_DATA_DIR and the resource
// path point at it until TearDown.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    m_program = test::ScratchFolder("lang_program");
    // Clearing the folder first keeps anything an earlier test or run wrote there from leaking
    // into this one.
    fs::remove_all(m_program);
    fs::create_directories(m_program + "skin");
    fs::create_directories(m_program + "DefaultData");
    // These are links, not copies, so the texts checked are the ones in the source tree; the three
    // lan_ files are the ones kSixLanguages refers to.
    for (const char* file : {"lan_cn.xml", "lan_en.xml", "lan_tw.xml", "skin.xml"})
      fs::create_symlink(std::string(TARN_SOURCE_DIR) + "/skin/" + file, m_program + "skin/" + file);
    fs::create_directory_symlink(std::string(TARN_SOURCE_DIR) + "/skin/common", m_program + "skin/common");
    test::WriteFile(m_program + "skin/test_main.xml", kTestMain);
    test::WriteFile(m_program + "DefaultData/Language.config", kSixLanguages);
    // getenv gives null when the variable is unset, and that case is kept here as an empty string
    // for TearDown.
    m_oldDataDir = std::getenv("TARN_DATA_DIR") != nullptr ? std::getenv("TARN_DATA_DIR") : "";
    // The last argument 1 overwrites any value already set.
    setenv("TARN_DATA_DIR", m_program.c_str(), 1);
    CResourceManager::Instance().SetResourcePath(m_program + "skin/");
  }
  // The window goes first, while the scratch data folder and the resources it may still use are in
  // place; only then are the variable and the resource manager reset.
  void TearDown() override {
    m_wnd.reset();
    setenv("TARN_DATA_DIR", m_oldDataDir.c_str(), 1);
    CResourceManager::Instance().Release();
  }
  // The assignment destroys any earlier window in m_wnd. The wait ends once CurrentLanguage
  // reports 0 or more, and a timeout is only recorded, so the window is returned either way.
  CLanguageWnd& OpenWindow() {
    m_wnd = std::make_unique<CLanguageWnd>();
    m_wnd->Create(nullptr, "Tarn", CWindowUI::kStyleFrameless);
    m_wnd->show();
    EXPECT_TRUE(test::WaitFor([this] { return m_wnd->CurrentLanguage() >= 0; }));
    return *m_wnd;
  }
  // Gives -1 when no id can be read, the same value the step table uses for "nothing written".
  static int StoredId() {
    int id = -1;
    return ReadStoredLanguageId(id) ? id : -1;
  }

  // Paths are built by appending to it with a plain +, as in m_program + "skin/".
  std::string m_program;
  std::string m_oldDataDir;
  // The first start follows the locale; these tests start in Chinese.
  test::FirstStartLanguage m_language{"zh_CN.UTF-8"};
  // Kept as a member so that OpenWindow can replace it and a test can reset it to simulate a
  // restart.
  std::unique_ptr<CLanguageWnd> m_wnd;
};

// By the table, switches among 1, 3, 4 and 14 keep the fonts, while any switch to or from 0, 2 or
// 15, or from -1 (nothing loaded yet), rebuilds them.
TEST(LanguageRules, FontsAreRebuiltAroundTheLanguagesWithOwnFaces) {
  struct Case {
    int from, to;
    bool rebuild;
  } cases[] = {{-1, 0, true}, {-1, 1, true}, {3, 4, false}, {3, 2, true}, {2, 3, true},
               {0, 1, true},  {1, 3, false}, {15, 1, true}, {1, 15, true}, {4, 14, false}};
  for (const Case& c : cases) EXPECT_EQ(LanguageSwitchRebuildsFonts(c.from, c.to), c.rebuild) << c.from << "→" << c.to;
}

// LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as unset. zh_CN
// and zh_SG give cn, zh_TW and zh_HK give tw whatever follows them, and anything else gives en,
// including bare zh and no locale at all.
TEST(LanguageRules, LocaleNamesTheFirstLanguage) {
  struct Case {
    const char *lcAll, *lcMessages, *lang;
    const char* name;
  } cases[] = {
      {nullptr, nullptr, nullptr, "en"},
      {nullptr, nullptr, "zh_CN.UTF-8", "cn"},
      {nullptr, nullptr, "zh_SG", "cn"},
      {nullptr, nullptr, "zh_TW.UTF-8", "tw"},
      {nullptr, nullptr, "zh_HK.Big5@stroke", "tw"},
      {nullptr, nullptr, "de_DE.UTF-8", "en"},
      {nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, "zh", "en"},
      {nullptr, "zh_TW.UTF-8", "zh_CN.UTF-8", "tw"},   // LC_MESSAGES before LANG
      {"en_US.UTF-8", "zh_TW.UTF-8", "zh_CN.UTF-8", "en"},  // LC_ALL before both
      {"", "", "zh_HK.UTF-8", "tw"},                    // empty means unset
  };
  // Null arguments are printed as - so that a failing case can be identified.
  for (const Case& c : cases)
    EXPECT_EQ(LocaleLanguageName(c.lcAll, c.lcMessages, c.lang), c.name)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

// Indices refer to kSixLanguages: zh_SG lands on index 0 like zh_CN, a stored 1033 beats the zh_TW
// locale, and a stored 5005 selects index 5, which exists only in this list.
TEST_F(LanguageTest, FirstStartFollowsTheLocaleAndAStoredChoiceWins) {
  struct Case {
    const char* locale;
    int storedId;  // 0: nothing stored
    int index;
  } cases[] = {{"zh_TW.UTF-8", 0, 2}, {"en_GB.UTF-8", 0, 1}, {"zh_SG.UTF-8", 0, 0}, {"zh_TW.UTF-8", 1033, 1},
               {"en_GB.UTF-8", 5005, 5}};
  for (const Case& c : cases) {
    test::FirstStartLanguage::Reset(c.locale);
    if (c.storedId != 0) {
      // Written before the window opens, so the start reads it as if an earlier run had left it.
      ASSERT_TRUE(StoreLanguageIdToFile(c.storedId));
    }
    CLanguageWnd& wnd = OpenWindow();
    EXPECT_EQ(wnd.CurrentLanguage(), c.index) << c.locale << " " << c.storedId;
    // Closing the window lets the next case open a new one under its own locale.
    m_wnd.reset();
  }
}

TEST_F(LanguageTest, SwitchTableStoresAndKeepsTheChoice) {
  // First start without a stored choice: index 0, fonts rebuilt, choice stored.
  CLanguageWnd& wnd = OpenWindow();
  EXPECT_EQ(wnd.CurrentLanguage(), 0);
  // The first load counts as one rebuild and stores the id of index 0 (2052), even though nothing
  // was chosen.
  EXPECT_EQ(wnd.FontRebuildCount(), 1);
  EXPECT_EQ(StoredId(), 2052);
  EXPECT_EQ(wnd.Translate("menu_exit"), "退出");

  // Indices 3 and 4 reuse the English and Traditional files, so the exit text follows the file
  // while the font rule follows the index: the switch 3→4 changes the text without a rebuild.
  struct Step {
    int to;
    bool rebuild;
    int storedId;  // -1: nothing written
    const char* exitText;
  } steps[] = {
      {3, true, 3003, "Exit"},   {4, false, 4004, "結束"}, {3, false, 3003, "Exit"},
      {2, true, 1028, "結束"},   {3, true, 3003, "Exit"},  {3, false, -1, "Exit"},  // same index: no write
  };
  for (const Step& s : steps) {
    // Counting from here makes the check per step, whatever earlier steps rebuilt.
    int rebuilds = wnd.FontRebuildCount();
    // Removing the stored file before the same-index switch means that any write would show up as
    // 3003 instead of -1.
    if (s.storedId < 0) fs::remove(LanguageSettingsPath());
    wnd.SwitchLanguage(s.to);
    EXPECT_EQ(wnd.CurrentLanguage(), s.to);
    EXPECT_EQ(wnd.FontRebuildCount() - rebuilds, s.rebuild ? 1 : 0) << "to " << s.to;
    EXPECT_EQ(StoredId(), s.storedId) << "to " << s.to;
    EXPECT_EQ(wnd.Translate("menu_exit"), s.exitText) << "to " << s.to;
  }

  // The choice outlives the program: the next start takes index 3 again.
  wnd.SwitchLanguage(4);
  m_wnd.reset();
  // The new window reads the stored 4004 and so starts at index 4.
  CLanguageWnd& again = OpenWindow();
  EXPECT_EQ(again.CurrentLanguage(), 4);
  EXPECT_EQ(again.Translate("menu_exit"), "結束");
  // Message 0xC11 switches too.
  ASSERT_TRUE(again.HandleMessage(kMsgLanguageChanged, 1, 0));
  EXPECT_EQ(again.CurrentLanguage(), 1);
  EXPECT_EQ(StoredId(), 1033);
}

// A stored value that is no number still counts as read and yields kUnreadableLanguageId; the
// window then starts at index 0.
TEST_F(LanguageTest, AStoredValueThatIsNoNumberLooksUpTheFallbackId) {
  CSettingsFile file(LanguageSettingsPath());
  file.Set(kLanguageSection, kLanguageKey, "English");
  ASSERT_TRUE(file.Save());
  int id = 0;
  ASSERT_TRUE(ReadStoredLanguageId(id));
  EXPECT_EQ(id, kUnreadableLanguageId);
  EXPECT_EQ(OpenWindow().CurrentLanguage(), 0);
}

TEST_F(LanguageTest, MissingLanguageListKeepsTheLoadedLanguageAndStoresNothing) {
  CLanguageWnd& wnd = OpenWindow();
  wnd.SwitchLanguage(1);
  ASSERT_EQ(StoredId(), 1033);
  // Without the list, the switch to 2 is refused: the window keeps index 1, its English texts and
  // the stored 1033.
  fs::remove(m_program + "DefaultData/Language.config");
  wnd.SwitchLanguage(2);
  EXPECT_EQ(wnd.CurrentLanguage(), 1);
  EXPECT_EQ(wnd.Translate("menu_exit"), "Exit");
  EXPECT_EQ(StoredId(), 1033);
  // An index past the list is refused the same way.
  test::WriteFile(m_program + "DefaultData/Language.config", kSixLanguages);
  // Index 9 lies past the six entries of the restored list.
  wnd.SwitchLanguage(9);
  EXPECT_EQ(wnd.CurrentLanguage(), 1);
  EXPECT_EQ(StoredId(), 1033);
}

// Every id the layouts, the data files and the code tables use.
std::set<std::string> TextIdsInUse() {
  std::set<std::string> ids;
  // Group 2 is the id, a value that starts with a letter and is made of letters, digits, _ and .,
  // so text="menu_exit" counts while a value beginning with a digit or a symbol is skipped.
  const std::regex attribute(R"re(\b(text|tooltip)="([A-Za-z][A-Za-z0-9_.]*)")re");
  for (const auto& entry : fs::recursive_directory_iterator(std::string(TARN_SOURCE_DIR) + "/skin")) {
    std::string name = entry.path().filename().string();
    // rfind from position 0 tests for the lan_ prefix; language files hold the texts, not their
    // uses.
    if (entry.path().extension() != ".xml" || name.rfind("lan_", 0) == 0) continue;
    std::ifstream in(entry.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator it(text.begin(), text.end(), attribute), end; it != end; ++it) ids.insert((*it)[2]);
  }
  Json::Value lights = ReadJsonFile(std::string(TARN_SOURCE_DIR) + "/DefaultData/default_light.json");
  // Recursing through objects and arrays finds every string LightName at any depth of the shipped
  // light data.
  std::function<void(const Json::Value&)> walk = [&](const Json::Value& value) {
    if (value.isObject()) {
      for (const std::string& key : value.getMemberNames()) {
        if (key == "LightName" && value[key].isString()) ids.insert(value[key].asString());
        walk(value[key]);
      }
    } else if (value.isArray()) {
      for (const Json::Value& item : value) walk(item);
    }
  };
  walk(lights);
  // Checked before the fixed ids are added, so a wrong path or a regex that matches almost nothing
  // fails here instead of passing with a near-empty set.
  EXPECT_GT(ids.size(), 30u);
  // The ids from here on come from code rather than from layouts, so the layout scan cannot find
  // them.
  ids.insert("correct_off_text");
  for (BatteryAlert alert : {BatteryAlert::Low15, BatteryAlert::Low5, BatteryAlert::Charged})
    ids.insert(BatteryAlertTextId(alert));
  ids.insert("battery_charging_text");
  // Each catalogue table row names its caption through nameId.
  for (const auto& row : kKeyboardKeyTable) ids.insert(row.nameId);
  for (const auto* table : {kMouseButtonTable.data(), kDpiTable.data(), kSystemTable.data()}) (void)table;
  for (const auto& row : kMouseButtonTable) ids.insert(row.nameId);
  for (const auto& row : kDpiTable) ids.insert(row.nameId);
  for (const auto& row : kMediaTable) ids.insert(row.nameId);
  for (const auto& row : kSystemTable) ids.insert(row.nameId);
  for (const auto& row : kOfficeShortcutTable) ids.insert(row.nameId);
  for (const auto& row : kOfficeFunctionTable) ids.insert(row.nameId);
  for (const auto& row : kMouseFunctionTable) ids.insert(row.nameId);
  for (const char* name : kRecoilPatternNames) ids.insert(name);
  for (const char* name : {kColorKeyNameId, kNameOff, kNameMoveLeft, kNameMoveRight, kNameWheelUp, kNameWheelDown,
                           kNameFireKey})
    ids.insert(name);
  // Message keys and the texts code looks up.
  for (const char* name : {"message_text_2", "message_text_4", "message_text_5", "message_text_6", "message_text_7",
                           "message_text_16", "message_text_22", "message_text_25", "software_rev_text",
                           "device_permission_hint", "Key_Set", "Repeat_Delay_Time", "Repeat_input_text",
                           "no_device_text"})
    ids.insert(name);
  return ids;
}

// Reads the source tree's own language list, not the scratch one, and loads each of its files in
// turn.
TEST(LanguageFiles, EveryIdInUseIsInEveryFile) {
  test::App();
  CResourceManager::Instance().SetResourcePath(std::string(TARN_SOURCE_DIR) + "/skin/");
  std::set<std::string> ids = TextIdsInUse();
  std::vector<LanguageEntry> languages;
  ASSERT_TRUE(ReadLanguageList(std::string(TARN_SOURCE_DIR) + "/DefaultData/Language.config", languages));
  ASSERT_GE(languages.size(), 2u);
  for (const LanguageEntry& language : languages) {
    // A file that will not load ends the test at once.
    ASSERT_TRUE(CResourceManager::Instance().LoadLanguage(language.file)) << language.file;
    for (const std::string& id : ids)
      EXPECT_TRUE(CResourceManager::Instance().FindText(id).has_value()) << language.file << ": " << id;
  }
  // Leaves the shared manager empty for the tests that run after this one.
  CResourceManager::Instance().Release();
}

// ---------------------------------------------------------------- skin

CControlUI* NthNamed(CWindowUI* window, const std::string& name, int n) {
  // n counts matches from zero in AllControls order, so n = 1 returns the second control of that
  // name.
  for (CControlUI* control : window->AllControls())
    if (control->GetName() == name && n-- == 0) return control;
  // Null when fewer than n+1 controls carry the name.
  return nullptr;
}

void ClickOn(CControlUI* control) {
  // A fatal check inside a helper returns only from the helper, so the calling test goes on after
  // a null control.
  ASSERT_NE(control, nullptr);
  // With no position given, QTest clicks at the centre of the widget.
  QTest::mouseClick(control->GetWidget(), Qt::LeftButton);
}

TEST_F(LanguageTest, SkinChooserRowsAndMainIni) {
  CLanguageWnd& wnd = OpenWindow();
  CControlUI* root = wnd.FindControl("root");
  CControlUI* anchor = wnd.FindControl("skinbtn");
  ClickOn(anchor);
  CSkinFrame* frame = nullptr;
  // The chooser is a separate top-level window; the last visible CSkinFrame found is the one
  // taken.
  ASSERT_TRUE(test::WaitFor([&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* found = dynamic_cast<CSkinFrame*>(widget); found != nullptr && found->isVisible()) frame = found;
    return frame != nullptr;
  }));
  // The guard turns null if the frame is deleted, so the closing check holds whether the frame is
  // hidden or destroyed.
  QPointer<CSkinFrame> alive(frame);
  // Reads FLAGS|IMAGE from the SKINIMAGE section, with - standing for a missing key.
  auto readIni = [] {
    CSettingsFile ini(SkinSettingsPath());
    ini.Load();
    return ini.GetString("SKINIMAGE", "FLAGS", "-") + "|" + ini.GetString("SKINIMAGE", "IMAGE", "-");
  };
  // Removing the file makes every later readIni show only what this test wrote.
  fs::remove(SkinSettingsPath());

  CControlUI* image = NthNamed(frame, "skin_image_btn", 1);
  ClickOn(image);
  // An image click puts the button's user data on the root as its background image and clears the
  // colour to 0; FLAGS becomes 1.
  EXPECT_EQ(root->GetBkImage(), image->GetUserData());
  EXPECT_EQ(root->GetBkColor(), 0u);
  EXPECT_EQ(readIni(), "1|" + image->GetUserData());

  // The third colour button: its colour replaces the image, and the ini keeps the image written
  // before.
  CControlUI* color = NthNamed(frame, "skin_color_btn", 2);
  ClickOn(color);
  EXPECT_EQ(root->GetBkColor(), color->GetBkColor());
  EXPECT_EQ(root->GetBkImage(), "");
  EXPECT_EQ(readIni(), "1|" + image->GetUserData());  // colours are not written

  auto* tab = frame->FindControlAs<CTabLayoutUI>("skin_tab");
  ASSERT_NE(tab, nullptr);
  // The two tab buttons select pages 1 and 0 of skin_tab.
  ClickOn(frame->FindControl("skin_color"));
  EXPECT_EQ(tab->GetCurSel(), 1);
  ClickOn(frame->FindControl("skin_image"));
  EXPECT_EQ(tab->GetCurSel(), 0);

  // A file that is no picture is refused with a message; a picture is shown.
  std::string own = m_program + "own.png";
  test::WriteFile(own, "not a picture");
  // The hook stands in for the file dialog and hands back own, and SetMessageBoxAutoAnswer(1)
  // answers the message box without a user.
  CSkinFrame::SetImageDialogHook([own] { return own; });
  SetMessageBoxAutoAnswer(1);
  const int shown = MessageBoxShownCount();
  const uint32_t colourBefore = root->GetBkColor();
  ClickOn(frame->FindControl("skin_Custom"));
  EXPECT_EQ(MessageBoxShownCount(), shown + 1);
  // The recorded text is the id message_text_32, and neither the background image nor the colour
  // changes.
  EXPECT_EQ(LastMessageBoxText(), "message_text_32");
  EXPECT_EQ(root->GetBkImage(), "");
  EXPECT_EQ(root->GetBkColor(), colourBefore) << "the chosen colour stays";
  // After own is overwritten with a real 8×8 PNG, the next click shows no message box and puts own
  // on the root, while the ini still names the earlier image.
  ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(own), "PNG"));
  ClickOn(frame->FindControl("skin_Custom"));
  SetMessageBoxAutoAnswer(-1);
  EXPECT_EQ(MessageBoxShownCount(), shown + 1);
  EXPECT_EQ(root->GetBkImage(), own);
  EXPECT_EQ(readIni(), "1|" + image->GetUserData());
  // An empty path means the dialog was cancelled, so the background stays own.
  CSkinFrame::SetImageDialogHook([] { return std::string(); });  // cancelled
  ClickOn(frame->FindControl("skin_Custom"));
  EXPECT_EQ(root->GetBkImage(), own);

  // Reset restores kDefaultBackground and writes FLAGS 0 along with it.
  ClickOn(frame->FindControl("skin_reset"));
  EXPECT_EQ(root->GetBkImage(), kDefaultBackground);
  EXPECT_EQ(readIni(), std::string("0|") + kDefaultBackground);
  CSkinFrame::SetImageDialogHook(nullptr);

  // A click outside the pop-up closes it.
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(-30, -30));
  EXPECT_TRUE(test::WaitFor([&] { return alive == nullptr || !alive->isVisible(); }));
}

}  // namespace
}  // namespace tarn
