// The keyboard settings controls, clicked for real: each reaches its byte of
// the keyboard's settings block in one transaction and lands in the profile
// file; the repeat controls are stored only.
#include "profile/json_file.h"
#include "profile/keyboard_profile.h"
#include "tests/app/keyboard_page/page_fixture.h"
#include "ui/basic_controls.h"
#include "ui/input_controls.h"

namespace tarn {
namespace {

using test::KeyboardPageFixture;

// Each test starts on a freshly built page with the virtual keyboard plugged in on the cable and
// the settings page shown, so every click can reach the firmware.
class KeyboardSettingsTest : public KeyboardPageFixture {
 protected:
  void SetUp() override {
    KeyboardPageFixture::SetUp();
    BuildPage();
    Plug();
    m_page->SetFunctionPage(4);  // the settings page is the one shown
    test::Pump();
  }
  // Firmware settles the device's worker before reading, so a click's posted write has already
  // landed in the active settings block when this returns.
  uint8_t SettingsByte(size_t byte) {
    return Firmware([&](emu::CKeyboardFirmware& f) { return f.SettingsBlock(f.ActiveBlock())[byte]; });
  }
  // Reads the profile back from disk rather than from the device, using the same profile and
  // default profile paths the device uses. It copies the three stage words into a KeyboardStages
  // so that its accessors decode the fields the same way the device does.
  keyboard::KeyboardStages StoredStages() {
    CKeyboardProfiledata stored;
    stored.SetProfilePath(Device().GetProfilePath());
    stored.SetDefaultProfilePath(Device().Profile().GetDefaultProfilePath());
    stored.Load();
    StageWords words = stored.GetKeyboardStages();
    keyboard::KeyboardStages stages;
    for (int i = 0; i < 3; ++i) stages.words[i] = words[static_cast<size_t>(i)];
    return stages;
  }
};

// Each case names a control, the settings byte it writes, the value expected there, and the
// accessor that decodes the same field from the stages. All cases run in order on one page, so a
// flag clicked twice toggles: winlockflag_option gives 1 the first time and 0 later, and
// 6flag_option goes 1 and then 0.
TEST_F(KeyboardSettingsTest, EachSentControlReachesItsSettingsByte) {
  struct Case {
    const char* control;
    size_t byte;
    uint8_t value;
    int (*stored)(const keyboard::KeyboardStages&);
  } cases[] = {
      {"polling_rate_option_2", 22, 2, [](const keyboard::KeyboardStages& s) -> int { return s.PollingRate(); }},
      {"polling_rate_option_3", 22, 3, [](const keyboard::KeyboardStages& s) -> int { return s.PollingRate(); }},
      {"polling_rate_option_0", 22, 0, [](const keyboard::KeyboardStages& s) -> int { return s.PollingRate(); }},
      {"winlockflag_option", 21, 1, [](const keyboard::KeyboardStages& s) -> int { return s.WinFlag(); }},
      {"wflag_option", 19, 1, [](const keyboard::KeyboardStages& s) -> int { return s.WFlag(); }},
      {"6flag_option", 20, 1, [](const keyboard::KeyboardStages& s) -> int { return s.Key6Flag(); }},
      {"6flag_option", 20, 0, [](const keyboard::KeyboardStages& s) -> int { return s.Key6Flag(); }},
      {"winlockflag_option", 21, 0, [](const keyboard::KeyboardStages& s) -> int { return s.WinFlag(); }},
  };
  for (const Case& c : cases) {
    ClearLog();
    Click(c.control);
    // Commands collapses runs of the same command byte, so {0x01, 0x06, 0x02} means a single
    // transaction with the 0x06 writes between 0x01 and 0x02, however many packets each held.
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{0x01, 0x06, 0x02})) << c.control;
    EXPECT_EQ(SettingsByte(c.byte), c.value) << c.control;
    // The value is checked in both the saved profile file and the device's in-memory stages, so a
    // change that reached only one of them fails.
    EXPECT_EQ(c.stored(StoredStages()), c.value) << c.control;
    EXPECT_EQ(c.stored(Device().Stages()), c.value) << c.control;
  }
}

TEST_F(KeyboardSettingsTest, RepeatControlsAreStoredAndNothingIsSent) {
  auto* slider = Control<CSliderUI>("repeat_rate_slider");
  ASSERT_NE(slider, nullptr);
  slider->setFocus();
  ClearLog();
  int before = slider->GetValue();
  // Three Right-arrow presses move the slider; the assertion after them guards against a slider
  // that could not move, which would make the stored-value check prove nothing.
  for (int i = 0; i < 3; ++i) QTest::keyClick(slider, Qt::Key_Right);
  ASSERT_NE(slider->GetValue(), before);
  Click("repeat_delay_check_2");
  // The log was cleared before the slider moved, so an empty log shows that neither repeat control
  // sent anything.
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(StoredStages().Repeat(), slider->GetValue());
  EXPECT_EQ(StoredStages().RepeatDelay(), 2);
  EXPECT_EQ(Settings().Shown(StageField::RepeatDelay), 2);
  // The label is the translation key followed by the delay, and delay option 2 reads 750ms.
  EXPECT_EQ(Control<CLabelUI>("repeat_delay_time_label1")->GetText(), "Repeat_Delay_Time750ms");

  // Reset returns both to the default profile's values, shown and saved.
  CKeyboardProfiledata defaults;
  // The default profile is loaded separately so the test knows what reset should give: the repeat
  // rate is StageLow of word 0 and the repeat delay is StageHigh of word 0.
  defaults.SetProfilePath(Device().Profile().GetDefaultProfilePath());
  defaults.Load();
  StageWords words = defaults.GetKeyboardStages();
  // If the default rate already equalled the slider, reset would be indistinguishable from doing
  // nothing.
  ASSERT_NE(StageLow(words[0]), slider->GetValue()) << "the test needs a changed repeat rate";
  Click("reset_repeat_btn");
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(slider->GetValue(), StageLow(words[0]));
  // A default delay above 3 is expected to show and store as 0. For example, a high half of 5
  // gives 0, while 2 stays 2.
  EXPECT_EQ(Settings().Shown(StageField::RepeatDelay), StageHigh(words[0]) <= 3 ? StageHigh(words[0]) : 0);
  EXPECT_EQ(StoredStages().Repeat(), StageLow(words[0]));
  EXPECT_EQ(StoredStages().RepeatDelay(), StageHigh(words[0]) <= 3 ? StageHigh(words[0]) : 0);
}

TEST_F(KeyboardSettingsTest, RefreshShowsTheStoredStages) {
  keyboard::KeyboardStages stages;
  stages.SetRepeat(7);
  stages.SetRepeatDelay(3);
  stages.SetPollingRate(1);
  stages.SetWinFlag(1);
  stages.SetWFlag(0);
  stages.SetKey6Flag(1);
  // SetStages already writes the profile file, as the next check shows; the panels only show the
  // new values after RefreshPanels.
  m_page->SetStages(stages.words[0], stages.words[1], stages.words[2]);
  EXPECT_EQ(StoredStages().Repeat(), 7);
  m_page->RefreshPanels();
  EXPECT_EQ(Settings().Shown(StageField::Repeat), 7);
  EXPECT_EQ(Settings().Shown(StageField::RepeatDelay), 3);
  EXPECT_EQ(Settings().Shown(StageField::PollingRate), 1);
  EXPECT_TRUE(Settings().Shown(StageField::WinFlag));
  EXPECT_FALSE(Settings().Shown(StageField::WFlag));
  EXPECT_TRUE(Settings().Shown(StageField::Key6Flag));
  auto* edit = Control<CEditUI>("repeat_input_richedit");
  // The repeat input stays empty and shows only its placeholder key after a refresh.
  EXPECT_EQ(edit->GetText(), "");
  EXPECT_EQ(edit->placeholderText().toStdString(), "Repeat_input_text");
  EXPECT_EQ(m_page->GetStages()[0], stages.words[0]);
}

}  // namespace
}  // namespace tarn
