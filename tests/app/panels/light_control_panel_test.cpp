// The light panel on the keyboard page as the program builds it, through the
// router as the main window routes, to the emulated keyboard's firmware
// model and the profile file; and on a page of the base class with a device
// class of its own, which it reaches only through the light capabilities.
#include <optional>

#include "app/panels/light_control_panel.h"
#include "device/light_panel_device.h"
#include "device/light_state_device.h"
#include "profile/keyboard_profile.h"
#include "tests/app/keyboard_page/page_fixture.h"
#include "ui/basic_controls.h"
#include "ui/color_palette.h"
#include "ui/container.h"
#include "ui/controls/device_key_button.h"
#include "ui/input_controls.h"

namespace tarn {
namespace {

// Sections in the order of their golden letters: E M C P L S F.
const char* const kSections[] = {"lighteffect_layout", "deng_7color_check", "deng_color_layout",
                                 "colorpallet_layout", "deng_light_layout", "deng_speed_layout",
                                 "deng_fx_layout"};

// Per mode: the sections enabled, then after "/" what else changes: s the
// sync button may show, c "light_color_layout" disabled, h speed hidden,
// z the ZZCC combo shown, u the custom groups shown, a the sound section
// shown with the sound colour tab, d other direction texts.
const char* const kKeyboardGolden[] = {
    "1000000",     "1111111",   "1111111",   "1111111/d", "1000110/cs",  "1111110/s",  "1111100/s",  "1111110",
    "1111110",     "1111110",   "1111110",   "1000110/c", "1000111/d",   "1111110",    "1111110",    "1111110",
    "1111100",     "1000110/hzc", "1000101/cd", "1000000", "1000000/s",  "1111111/d",  "1111110",    "1111110/s",
    "1111111/d",   "1111110",   "1000110/c", "1000110",   "1011100/uh",  "1111101/ha", "1000100/c",  "1000000"};
// Same letter format as the keyboard table, for 12 mouse modes; only the seven section letters and
// 's' are checked for kinds other than the keyboard. "1000110/s" enables E, L and S only and lets
// the sync button show.
const char* const kMouseGolden[] = {"1111111",   "1000110/s", "1111110/s", "1011100/s", "1111110/s", "1111111",
                                    "1111110/s", "1000110",   "1000110",   "1000000/s", "1000000",   "1000000"};
// Shared by device kinds 3 and 7 in the test below.
const char* const kPadGolden[] = {"1111111",   "1000110/s", "1111110/s", "1011100/s", "1111110/s", "1000000",
                                  "1000000",   "1000000",   "1000000/s", "1000000",   "1000000",   "1000000"};

// For one keyboard mode: the translation keys expected on the left (deng_FXL_check) and right
// (deng_FXR_check) direction check boxes.
struct DirectionCase {
  int mode;
  const char* left;
  const char* right;
};
// Mode 1's golden entry has no 'd'; its left text is the same default the loop expects for every
// mode without 'd', so this entry adds the right-hand text for it.
const DirectionCase kDirections[] = {
    {1, "light_set_right_to_left_text", "light_set_left_to_right_text"},
    {3, "light_set_clockwise_text", "light_set_anticlockwise_text"},
    {12, "light_set_down_to_up_text", "light_set_up_to_down_text"},
    {18, "light_set_outside_to_inside_text", "light_set_inside_to_outside_text"},
    {21, "light_set_up_to_down_text", "light_set_down_to_up_text"},
    {24, "light_set_clockwise_text", "light_set_anticlockwise_text"},
};

// SetUp pumps events after plugging so the page has the device's state, then registers the page's
// routes on m_router; Route then dispatches as the main window does.
class LightPanelTest : public test::KeyboardPageFixture {
 protected:
  void SetUp() override {
    KeyboardPageFixture::SetUp();
    BuildPage();
    Plug();
    test::Pump();
    m_host->AddRoutes(m_router);
  }
  // Dereferenced without a check: the keyboard page must hold a light panel.
  CLightControlUI& Panel() { return *m_host->FindPanel<CLightControlUI>(); }
  CControlUI* Find(const std::string& name) { return m_host->FindSubControl(name); }
  // Returns false for a null sender without calling the router, so a misspelled control name fails
  // the caller's ASSERT instead of routing a message with no sender.
  bool Route(const std::string& type, CControlUI* sender, int64_t wParam = 0) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    msg.wParam = wParam;
    return sender != nullptr && m_router.Route(msg);
  }
  bool Route(const std::string& type, const std::string& name, int64_t wParam = 0) {
    return Route(type, Find(name), wParam);
  }
  // The control's own switches, whatever its containers say.
  bool OwnEnabled(const std::string& name) { return !Find(name)->GetWidget()->testAttribute(Qt::WA_Disabled); }
  // Visibility counts the containers too, unlike OwnEnabled.
  bool Shown(const std::string& name) { return Find(name)->IsVisible(); }
  // Copies the first 29 bytes of the active settings block inside the firmware accessor; the
  // offsets in the edit cases index this array, and the span must hold at least 29 bytes.
  std::array<uint8_t, 29> Block() {
    return Firmware([](emu::CKeyboardFirmware& f) {
      std::array<uint8_t, 29> block{};
      auto span = f.SettingsBlock(f.ActiveBlock());
      std::copy_n(span.begin(), block.size(), block.begin());
      return block;
    });
  }
  // The profile file as written.
  std::unique_ptr<CKeyboardProfiledata> StoredProfile() {
    // A fresh object loaded from the file, so comparisons see what was written rather than the
    // device's in-memory profile.
    auto stored = std::make_unique<CKeyboardProfiledata>();
    stored->SetProfilePath(Device().GetProfilePath());
    stored->SetDefaultProfilePath(Device().Profile().GetDefaultProfilePath());
    stored->Load();
    return stored;
  }
  // The panel reads an edit when it hears killfocus, so the text must be set before the route; the
  // ASSERT ends only this helper on failure.
  void Type(const std::string& edit, const std::string& text) {
    dynamic_cast<CEditUI*>(Find(edit))->SetText(text);
    ASSERT_TRUE(Route("killfocus", edit));
  }
  // Changes the box without raising anything; callers route selectchanged themselves when the
  // panel must hear of it.
  void SetCheck(const std::string& name, bool on) { dynamic_cast<COptionUI*>(Find(name))->setChecked(on); }
  bool Checked(const std::string& name) { return dynamic_cast<COptionUI*>(Find(name))->IsSelected(); }

  // Filled by AddRoutes in SetUp; each Route goes through it.
  CNotifyRouter m_router;
};

TEST_F(LightPanelTest, EveryModeOfEveryKindShowsItsSections) {
  struct Kind {
    int kind;
    const char* const* golden;
    int count;
  };
  // Each count must match its table's length; kinds 3 and 7 both check against the pad table.
  const Kind kinds[] = {{1, kKeyboardGolden, 32}, {2, kMouseGolden, 12}, {3, kPadGolden, 12}, {7, kPadGolden, 12}};
  for (const Kind& kind : kinds) {
    Panel().SetDeviceType(kind.kind);
    for (bool allowed : {false, true}) {
      // Every mode is checked with the sync button both forbidden and allowed; it may show only
      // when allowed and the golden entry has 's'.
      Panel().SetSameModeAllowed(allowed);
      for (int mode = 0; mode < kind.count; ++mode) {
        Panel().ShowMode(mode);
        const std::string golden = kind.golden[mode];
        // Seven section letters, a '/' at index 7, extras from index 8: "1000110/hzc" gives "hzc",
        // while a bare "1111111" has size 7 and no extras.
        const std::string extra = golden.size() > 8 ? golden.substr(8) : "";
        auto has = [&](char c) { return extra.find(c) != std::string::npos; };
        SCOPED_TRACE(testing::Message() << "kind " << kind.kind << " mode " << mode << " allowed " << allowed);
        // OwnEnabled is used so a disabled parent section cannot make a child look disabled.
        for (int s = 0; s < 7; ++s) EXPECT_EQ(OwnEnabled(kSections[s]), golden[s] == '1') << kSections[s];
        EXPECT_EQ(Shown("deng_same_mode"), allowed && has('s'));
        // Only the keyboard page has the colour, speed-hiding, fixed-colour, custom and sound
        // controls these checks read.
        if (kind.kind != 1) continue;
        EXPECT_EQ(OwnEnabled("light_color_layout"), !has('c'));
        EXPECT_EQ(Shown("deng_speed_layout"), !has('h'));
        EXPECT_EQ(Shown("light_combo_ZZCCmodeSelectLayout"), has('z'));
        EXPECT_EQ(Shown("lightcustom_layout"), has('u'));
        EXPECT_EQ(Shown("light_combo_AudiomodeSelectLayout"), has('a'));
        // Tab 1 is the sound colour tab, shown together with the sound section; tab 0 otherwise.
        EXPECT_EQ(dynamic_cast<CTabLayoutUI*>(Find("light_color_tablayout"))->GetCurSel(), has('a') ? 1 : 0);
        // Modes with other direction texts are checked separately in the direction pass below.
        if (!has('d')) {
          EXPECT_EQ(Find("deng_FXL_check")->GetText(), m_page->Translate("light_set_right_to_left_text"));
        }
      }
    }
  }
  Panel().SetDeviceType(1);
  for (const DirectionCase& c : kDirections) {
    Panel().ShowMode(c.mode);
    EXPECT_EQ(Find("deng_FXL_check")->GetText(), m_page->Translate(c.left)) << c.mode;
    EXPECT_EQ(Find("deng_FXR_check")->GetText(), m_page->Translate(c.right)) << c.mode;
  }
}

// Cases run in order on one device and each builds on what the previous left; after each act the
// test checks settings block bytes, the sync flag, an edit's text and that device, profile file
// and keyboard agree.
TEST_F(LightPanelTest, EditsReachTheKeyboardAndTheProfile) {
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::pair<int, uint8_t>> block;  // settings block offset -> byte
    bool leavesSync;
    const char* edit = nullptr;  // an edit and the text it shows afterwards
    const char* shows = nullptr;
  };
  // Each helper returns a closure, so a case's action runs only inside the loop, after the sync
  // flag is set.
  auto slider = [this](const char* name, int value) {
    return [this, name, value] {
      dynamic_cast<CSliderUI*>(Find(name))->SetValue(value);
      ASSERT_TRUE(Route("valuechanged", name));
    };
  };
  auto check = [this](const char* name) {
    return [this, name] {
      SetCheck(name, true);
      ASSERT_TRUE(Route("selectchanged", name));
    };
  };
  auto type = [this](const char* edit, const char* text) { return [this, edit, text] { Type(edit, text); }; };
  // Edits clamp to 0..255: "300" stores 255, "-5" and "" store 0, and 24 nines store 255 with no
  // overflow. Byte 5 is 0 in "green above 255" because typing a colour clears the multicolour
  // check the previous case set.
  const Case cases[] = {
      {"mode", [this] { ASSERT_TRUE(Route("itemselect", "light_combo_modeSelect", 6)); }, {{1, 6}}, true},
      {"brightness", slider("deng_light_slider", 2), {{2, 2}}, true},
      {"speed", slider("deng_speed_slider", 1), {{3, 3}}, true},
      {"direction", check("deng_FXL_check"), {{4, 1}}, true},
      {"multicolour", check("deng_7color_check"), {{5, 1}}, true},
      {"green above 255", type("deng_edit_G", "300"), {{5, 0}, {7, 255}}, true, "deng_edit_G", "255"},
      {"red below 0", type("deng_edit_R", "-5"), {{6, 0}}, true, "deng_edit_R", "0"},
      {"empty blue", type("deng_edit_B", ""), {{8, 0}}, true, "deng_edit_B", "0"},
      {"long digits", type("deng_edit_R", "999999999999999999999999"), {{6, 255}}, true, "deng_edit_R", "255"},
      {"palette",
       [this] {
         // 0xFF102030 lands as red 0x10, green 0x20, blue 0x30 in bytes 6 to 8, and the blue edit
         // shows 0x30 as "48".
         dynamic_cast<CColorPaletteUI*>(Find("deng_Color_Pallet"))->SetSelectColor(0xFF102030);
         ASSERT_TRUE(Route("colorchanged", "deng_Color_Pallet"));
       },
       {{6, 0x10}, {7, 0x20}, {8, 0x30}}, true, "deng_edit_B", "48"},
      {"preset",
       [this] {
         // Multicolour is checked first so the case proves a preset clears it (byte 5 back to 0);
         // a preset is one of the acts that leave the sync flag set.
         SetCheck("deng_7color_check", true);
         ASSERT_TRUE(Route("click", "color_option_3"));
       },
       {{5, 0}, {6, 0}, {7, 255}, {8, 0}}, false, "deng_edit_G", "255"},
      {"fixed colour", [this] { ASSERT_TRUE(Route("itemselect", "light_combo_ZZCCmodeSelect", 2)); }, {{18, 2}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before each act so leavesSync tells whether that act cleared it.
    Device().m_cmdChannel.m_bSyncLight = 1;
    c.act();
    const std::array<uint8_t, 29> block = Block();
    for (const auto& [offset, value] : c.block) EXPECT_EQ(block[offset], value) << "byte " << offset;
    EXPECT_EQ(Device().m_cmdChannel.m_bSyncLight == 0, c.leavesSync);
    if (c.edit != nullptr) {
      EXPECT_EQ(Find(c.edit)->GetText(), c.shows);
    }
    // The device, its profile file and the keyboard hold the same lighting.
    const LightState light = Device().GetLightState();
    // The profile is reloaded from the file each time, so this checks the file was written after
    // every edit.
    EXPECT_EQ(StoredProfile()->GetLightInfo(), light);
    EXPECT_EQ(block[6], light.red);
    EXPECT_EQ(block[7], light.green);
    EXPECT_EQ(block[8], light.blue);
    // A colour chosen in any way leaves the multicolour choice.
    if (block[5] == 0) {
      EXPECT_FALSE(Checked("deng_7color_check"));
    }
  }
  // The preset case stored red 0, green 255, blue 0 and the fixed colour case leaves them, so
  // palette and colour button show opaque 0xFF00FF00.
  EXPECT_EQ(Panel().GetPaletteColour(), 0xFF00FF00u);
  EXPECT_EQ(Find("deng_colordp_btn")->GetBkColor(), 0xFF00FF00u);
}

TEST_F(LightPanelTest, SoundColoursAreKeptButNotSent) {
  // Empties the firmware's command log so the count at the end covers only this test's actions.
  ClearLog();
  // The background colour: buttons, palette, edits.
  SetCheck("audio_BkColor_check", true);
  SetCheck("audio_FgColor_check", false);
  ASSERT_TRUE(Route("selectchanged", "audio_BkColor_check"));
  ASSERT_TRUE(Route("click", "audiocolor_option_1"));
  EXPECT_EQ(Device().CurrentAudioLightState().bkColorG, 0x80);
  // The sound edits clamp like the light edits: 300 is shown and kept as 255.
  Type("deng_audioedit_B", "300");
  EXPECT_EQ(Find("deng_audioedit_B")->GetText(), "255");
  EXPECT_EQ(Device().CurrentAudioLightState().bkColorB, 255);
  ASSERT_TRUE(Route("click", "Close_bkColor_btn"));
  AudioLightState audio = Device().CurrentAudioLightState();
  // The close button clears the whole background colour, so its three components sum to 0.
  EXPECT_EQ(audio.bkColorR + audio.bkColorG + audio.bkColorB, 0);
  // The foreground option makes the colour controls edit the foreground.
  SetCheck("audio_BkColor_check", false);
  SetCheck("audio_FgColor_check", true);
  ASSERT_TRUE(Route("selectchanged", "audio_FgColor_check"));
  // Turning the foreground option on alone makes the colour type 1.
  EXPECT_EQ(Device().CurrentAudioLightState().colorTypeFlags, 1);
  // 0xFF405060 becomes foreground red 0x40, green 0x50, blue 0x60; the green edit shows 0x50 as
  // "80", and the background red cleared earlier stays 0.
  dynamic_cast<CColorPaletteUI*>(Find("deng_audioColor_Pallet"))->SetSelectColor(0xFF405060);
  ASSERT_TRUE(Route("colorchanged", "deng_audioColor_Pallet"));
  audio = Device().CurrentAudioLightState();
  EXPECT_EQ(audio.fgColorR, 0x40);
  EXPECT_EQ(audio.fgColorB, 0x60);
  EXPECT_EQ(audio.bkColorR, 0);
  EXPECT_EQ(Find("deng_audioedit_G")->GetText(), "80");
  // The sound mode: kept with the colour button's colour.
  dynamic_cast<CComboUI*>(Find("light_combo_audiomodeSelect"))->SelectItem(3);
  ASSERT_TRUE(Route("itemselect", "light_combo_audiomodeSelect", 3));
  audio = Device().CurrentAudioLightState();
  EXPECT_EQ(audio.audioMode, 3);
  // Changing the sound mode keeps the foreground colour set from the palette.
  EXPECT_EQ(audio.fgColorG, 0x50);
  EXPECT_FALSE(OwnEnabled("light_audiocolor_layout"));
  EXPECT_FALSE(OwnEnabled("audiocolorpallet_layout"));

  EXPECT_EQ(StoredProfile()->GetAudioLightInfo(), audio);
  EXPECT_EQ(Firmware([](emu::CKeyboardFirmware& f) { return f.CommandCount(0x06); }), 0u);
}

TEST_F(LightPanelTest, ColourTypeFollowsTheTwoOptions) {
  struct Case {
    uint8_t before;
    bool back;
    bool fore;
    uint8_t after;
  };
  // One option on decides the type; neither gives 1; both flip the previous type, 0 to 1 and 1 to
  // 0.
  const Case cases[] = {{0, true, false, 0}, {0, false, true, 1}, {0, true, true, 1}, {0, false, false, 1},
                        {1, true, false, 0}, {1, false, true, 1}, {1, true, true, 0}, {1, false, false, 1}};
  for (const Case& c : cases) {
    // Returns true only when the sound controls exist, as they do on the keyboard page.
    ASSERT_TRUE(Panel().ShowAudioLightState(0x30201000u, 0x01605040u, c.before));
    SetCheck("audio_BkColor_check", c.back);
    SetCheck("audio_FgColor_check", c.fore);
    std::optional<AudioLightState> state = Panel().GetAudioLightState(true);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->colorTypeFlags, c.after) << int(c.before) << c.back << c.fore;
    // The colour button's colour (the one shown before) lands in the colour
    // the new type edits.
    const uint32_t shown = c.before ? 0xFF405060u : 0xFF102030u;
    // The colour the button showed before the options changed is carried into whichever colour the
    // new type edits.
    EXPECT_EQ(lighting::AudioEditedColour(*state), shown);
  }
}

// The combo offers each custom table the keyboard holds, up to the last.
TEST_F(LightPanelTest, EveryCustomGroupOfTheKeyboardCanBeChosen) {
  // One combo item per custom group the firmware model has.
  auto* combo = dynamic_cast<CComboUI*>(Find("light_combo_custommodeSelect"));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->GetCount(), static_cast<int>(emu::kCustomGroupCount));
  // Mode 28 is the custom mode: its golden entry carries 'u'.
  ASSERT_TRUE(Route("itemselect", "light_combo_modeSelect", 28));
  const int last = combo->GetCount() - 1;
  combo->SelectItem(last);
  ASSERT_TRUE(Route("itemselect", combo, last));
  Type("deng_edit_R", "77");
  // Settings byte 25 holds the chosen custom group, here the last index.
  EXPECT_EQ(Block()[25], last);
  dynamic_cast<CDeviceKeyButtonUI*>(m_host->KeyButton(3))->SetBandSelected(1);
  ASSERT_TRUE(Route("click_select_end", "keyboard_device_key_light"));
  // keyLed maps a key to its slot in a group's table, whose entries are three bytes, red first.
  const unsigned slot = Device().Maps().keyLed[3];
  const uint8_t red =
      Firmware([&](emu::CKeyboardFirmware& f) { return f.CustomLightGroup(static_cast<size_t>(last))[3 * slot]; });
  EXPECT_EQ(red, 77) << "the last group's table reached the keyboard";
}

// Keys 3 and 9 and one light button are band-selected, then the drag end colours all three in
// custom group 1.
TEST_F(LightPanelTest, ADraggedSelectionColoursThoseKeysInTheCustomMode) {
  ASSERT_TRUE(Route("itemselect", "light_combo_modeSelect", 28));
  ASSERT_TRUE(Route("itemselect", "light_combo_custommodeSelect", 1));
  Type("deng_edit_R", "12");
  Type("deng_edit_G", "34");
  Type("deng_edit_B", "56");
  EXPECT_EQ(Block()[25], 1);
  const std::vector<uint8_t> before = Firmware([](emu::CKeyboardFirmware& f) {
    auto g = f.CustomLightGroup(1);
    return std::vector<uint8_t>(g.begin(), g.end());
  });
  ClearLog();
  const std::vector<int> keys = {3, 9};
  // The light button must differ from both keys so three distinct slots are checked.
  const int light = m_page->LightButtonIndices().at(12);
  ASSERT_NE(light, 3);
  ASSERT_NE(light, 9);
  for (int key : keys) dynamic_cast<CDeviceKeyButtonUI*>(m_host->KeyButton(key))->SetBandSelected(1);
  dynamic_cast<CDeviceKeyButtonUI*>(m_host->LightButton(light))->SetBandSelected(1);
  ASSERT_TRUE(Route("click_select_end", "keyboard_device_key_light"));

  const keyboard::KeyMaps maps = Device().Maps();
  const std::vector<uint8_t> table = Firmware([](emu::CKeyboardFirmware& f) {
    auto g = f.CustomLightGroup(1);
    return std::vector<uint8_t>(g.begin(), g.end());
  });
  // For each selected LED the slot's three bytes hold the typed red 12, green 34 and blue 56.
  for (int led : {3, 9, light}) {
    const unsigned slot = maps.keyLed[static_cast<size_t>(led)];
    ASSERT_LT(3 * slot + 2, table.size()) << led;
    EXPECT_EQ(table[3 * slot], 12) << led;
    EXPECT_EQ(table[3 * slot + 1], 34) << led;
    EXPECT_EQ(table[3 * slot + 2], 56) << led;
  }
  // Key 40 was not selected, so its slot keeps the table's earlier bytes.
  const unsigned other = maps.keyLed[40];
  EXPECT_EQ(table[3 * other], before[3 * other]);
  // The colours are kept in the group of the profile.
  const std::vector<LightColor> kept = StoredProfile()->GetCustomLightColors(1, 170);
  EXPECT_EQ(kept[9].green, 34);

  // On the key setting page a pick chooses keys, not colours.
  Device().SetFunctionPage(2);
  ClearLog();
  ASSERT_TRUE(Route("click", m_host->KeyButton(40)));
  EXPECT_EQ(Firmware([](emu::CKeyboardFirmware& f) { return f.CommandCount(0x0B); }), 0u);
}

// A device class of its own with software lighting: the panel reaches it
// through the base and the two light capabilities only.
class CStandInLightDevice : public CVantorUSBDevice, public ILightStateDevice, public ILightPanelDevice {
 public:
  // Keeps light state in memory; the panel reaches it only through the base class and the two
  // light capability interfaces.
  LightState GetLightState() const override { return light; }
  // Modes 0 to 9 count as present.
  bool HasLightMode(unsigned mode) const override { return mode < 10; }
  void SetLightState(uint32_t a, uint32_t b, uint32_t c, uint16_t d) override {
    light = lighting::UnpackLightState({a, b, c, d});
  }
  // Each settings write increments and returns the counter the test reads once the device is no
  // longer busy.
  int WriteSettingsRecord(const uint8_t*, int, int, int, int) override { return ++writes; }
  // The slider check below expects a speed maximum of 7 from this mode list.
  ModeList LightModes() const override { return {{"light_mode_breathing", "light_mode_static"}, {1, 0}, 9, 7}; }
  AudioLightState GetAudioLight() const override { return audio; }
  void KeepAudioLight(const AudioLightState& a) override { audio = a; }
  LightState light;
  AudioLightState audio;
  std::atomic<int> writes{0};
};

class LightPanelStandInTest : public test::KeyboardPageFixture {};

// Builds a page with only the mode combo, brightness, speed and effect sections, so every sound
// control and colour control is missing.
TEST_F(LightPanelStandInTest, AnotherDeviceClassWithoutTheSoundSectionFailsSoftly) {
  test::KeyboardPageFixture& fixture = *this;
  fixture.m_skin = test::ScratchFolder("light_panel_stand_in");
  test::WriteFile(fixture.m_skin + "page.xml", R"(<Window><KeyboardDevice><HorizontalLayout>
    <Combo name="light_combo_modeSelect"/>
    <HorizontalLayout name="deng_light_layout"><Slider name="deng_light_slider"/></HorizontalLayout>
    <HorizontalLayout name="deng_speed_layout"><Slider name="deng_speed_slider"/></HorizontalLayout>
    <HorizontalLayout name="deng_fx_layout"/>
    <Label name="text_test" visible="false"/>
  </HorizontalLayout></KeyboardDevice></Window>)");
  auto owned = std::make_unique<CStandInLightDevice>();
  CStandInLightDevice* device = owned.get();
  // The mouse category makes the panel apply the mouse table: kMouseGolden[1] is "1000110/s",
  // whose seventh letter 0 disables deng_fx_layout for mode 1.
  owned->m_nCategory = kCategoryMouse;
  owned->m_strFolder = "mouse";
  fixture.BuildHostPage("page.xml", std::move(owned), true);
  CLightControlUI& panel = *fixture.m_host->FindPanel<CLightControlUI>();
  fixture.m_host->RefreshPanels();

  auto* combo = dynamic_cast<CComboUI*>(fixture.m_host->FindSubControl("light_combo_modeSelect"));
  // Both of LightModes' names become items, but only item 0 is visible.
  ASSERT_EQ(combo->GetCount(), 2);
  EXPECT_TRUE(combo->IsItemVisible(0));
  EXPECT_FALSE(combo->IsItemVisible(1));
  EXPECT_EQ(dynamic_cast<CSliderUI*>(fixture.m_host->FindSubControl("deng_speed_slider"))->GetMaxValue(), 7);

  CNotifyRouter router;
  fixture.m_host->AddRoutes(router);
  TNotifyUI msg;
  msg.sType = "itemselect";
  msg.pSender = combo;
  msg.wParam = 1;
  // Routing the mode choice writes the settings once and sets the device's selectItem to 1.
  ASSERT_TRUE(router.Route(msg));
  EXPECT_TRUE(test::WaitFor([&] { return !device->IsBusy(); }));
  EXPECT_EQ(device->light.selectItem, 1);
  EXPECT_EQ(device->writes, 1);
  // Mouse mode 1 uses brightness and speed only.
  EXPECT_TRUE(fixture.m_host->FindSubControl("deng_fx_layout")->GetWidget()->testAttribute(Qt::WA_Disabled));

  // Missing sound controls: failures, not errors.
  EXPECT_FALSE(panel.ShowAudioLightState(1, 2, 0));
  EXPECT_FALSE(panel.GetAudioLightState(true).has_value());
  EXPECT_EQ(panel.GetAudioOptionColour(3), 0u);
  EXPECT_EQ(panel.GetAudioPaletteColour(), 0xFF000000u);
  EXPECT_EQ(panel.GetCustomGroup(), -1);
  EXPECT_EQ(panel.GetPaletteColour(), 0xFF000000u);
  EXPECT_EQ(panel.GetOptionColour(0), 0u);
}

}  // namespace
}  // namespace tarn
