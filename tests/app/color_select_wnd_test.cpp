// The colour picker driven by its controls on the offscreen platform, with
// its options file in the test's own user folder.
#include "app/color_select_wnd.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "lighting/colour_options_file.h"
#include "platform/debug_output.h"
#include "profile/json_file.h"
#include "tests/ui/caption_fit.h"
#include "tests/ui/ui_test_support.h"
#include "ui/basic_controls.h"
#include "ui/color_palette.h"
#include "ui/input_controls.h"
#include "ui/resource_manager.h"
#include "tests/app/app_test_setup.h"

namespace tarn {
namespace {

// Each test starts with a leftover quit cleared, the source skin and English strings loaded, and
// no options file. The picker therefore begins from its built-in presets and empty favourites.
class ColourPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    test::ClearLeftoverQuit();
    ASSERT_TRUE(test::LoadSourceSkin());
    ASSERT_TRUE(CResourceManager::Instance().LoadLanguage("lan_en.xml"));
    std::filesystem::remove(CColorSelectWnd::OptionsFilePath());
  }
  void TearDown() override {
    // The window is destroyed before the resources it was built from are released.
    m_wnd.reset();
    CResourceManager::Instance().Release();
  }
  // A picker shown without its modal loop, its start done.
  CColorSelectWnd& Open(uint32_t start = 0xFF102030) {
    m_wnd = std::make_unique<CColorSelectWnd>();
    m_wnd->Create(nullptr, "PalletDialog", CWindowUI::kStyleFrameless | CWindowUI::kStyleTool);
    m_wnd->SetColour(start);
    m_wnd->show();
    // The picker is taken as started once no favourite slot is being filled (-1).
    EXPECT_TRUE(test::WaitFor([this] { return m_wnd->FavouriteSlot() == -1; }));
    return *m_wnd;
  }
  void Type(const char* edit, const std::string& text) {
    CControlUI* control = m_wnd->FindControl(edit);
    ASSERT_NE(control, nullptr);
    control->SetText(text);
    // Setting the text alone does not apply it; the killfocus notification makes the picker read,
    // clamp and rewrite the value, as leaving the edit would.
    control->SendNotify("killfocus");
  }
  void Choose(const std::string& option) {
    auto* control = m_wnd->FindControlAs<COptionUI>(option);
    ASSERT_NE(control, nullptr) << option;
    QTest::mouseClick(control->GetWidget(), Qt::LeftButton);
  }
  std::string Text(const char* name) { return m_wnd->FindControl(name)->GetText(); }

  std::unique_ptr<CColorSelectWnd> m_wnd;
};

// The start 0xFF102030 shows red as 16. Typing 300 for green clamps to 255, giving 0xFF10FF30;
// typing -1 for red clamps to 0, and the alpha stays FF.
TEST_F(ColourPickerTest, TypedComponentsClampBothWays) {
  Open();
  EXPECT_EQ(Text("color_edit_r"), "16");
  Type("color_edit_g", "300");
  EXPECT_EQ(Text("color_edit_g"), "255");
  EXPECT_EQ(m_wnd->GetColour(), 0xFF10FF30u);
  Type("color_edit_r", "-1");
  EXPECT_EQ(Text("color_edit_r"), "0");
  EXPECT_EQ(m_wnd->GetColour(), 0xFF00FF30u) << "nothing carried into the alpha byte";
  // An empty edit reads as 0, so the palette selection becomes 0xFF00FF00.
  Type("color_edit_b", "");
  EXPECT_EQ(Text("color_edit_b"), "0");
  EXPECT_EQ(m_wnd->FindControlAs<CColorPaletteUI>("Pallet")->GetSelectColor(), 0xFF00FF00u);
}

TEST_F(ColourPickerTest, PresetsAndFavouritesPersist) {
  Open();
  // An empty favourite slot becomes the one to fill; the preset fills it.
  Choose("collect_color_option_2");
  EXPECT_EQ(m_wnd->FavouriteSlot(), 2);
  Choose("color_option_7");
  const uint32_t preset = m_wnd->FindControl("color_option_7")->GetBkColor();
  EXPECT_EQ(m_wnd->GetColour(), preset);
  EXPECT_EQ(m_wnd->PresetSlot(), 7);

  const Json::Value file = ReadJsonFile(CColorSelectWnd::OptionsFilePath());
  EXPECT_EQ(lighting::ReadPresetSelection(file), 7);
  const Json::Value& presets = file["coloroptioninfo"]["palletDialogcoloroption"];
  // The file holds all 20 presets, each colour as eight hex digits, so alpha is stored as well.
  ASSERT_EQ(presets.size(), 20u);
  for (const Json::Value& p : presets) EXPECT_EQ(p["color"].asString().size(), 8u);
  EXPECT_EQ(presets[7]["color"].asString(), lighting::FormatColourHex(preset));
  // ReadFavourites gives optional slots; slot 2 must be present and hold a colour.
  auto favourites = lighting::ReadFavourites(file);
  ASSERT_TRUE(favourites[2]);
  EXPECT_TRUE(favourites[2]->HoldsColour());
  EXPECT_EQ(favourites[2]->colour, preset);

  // Reopened: the slot shows the colour, none is being filled, and choosing
  // it takes its colour.
  Open(0xFF000000);
  EXPECT_EQ(m_wnd->FindControl("collect_color_option_2")->GetBkColor(), preset);
  // Slot 3 was never filled, so it shows white.
  EXPECT_EQ(m_wnd->FindControl("collect_color_option_3")->GetBkColor(), 0xFFFFFFFFu);
  EXPECT_EQ(m_wnd->PresetSlot(), 7);
  Choose("collect_color_option_2");
  EXPECT_EQ(m_wnd->GetColour(), preset);
  EXPECT_EQ(m_wnd->FindControl("color_show_btn")->GetBkColor(), preset);
}

TEST_F(ColourPickerTest, ResultsScaleAndOnePickerAtATime) {
  std::string lines;
  // Debug output is captured so the message for the refused DPI can be checked.
  SetDebugSink([&](const std::string& line) { lines += line + "\n"; });
  CColorSelectWnd probe;
  // A DPI of 100 is refused and leaves 96 with a logged error, while 144 is accepted.
  probe.SetDpi(100);
  EXPECT_EQ(probe.GetDPI(), 96);
  EXPECT_NE(lines.find("SET_WND DPI SET ERROR"), std::string::npos);
  probe.SetDpi(144);
  EXPECT_EQ(probe.GetDPI(), 144);
  SetDebugSink({});

  // Accepting without a change gives back the colour as the opener gave it.
  int second = -1;
  // The picker's modal loop blocks the call below, so these steps run from a timer 50 ms into that
  // loop. They try a second picker while the first is showing, then click OK.
  QTimer::singleShot(50, [&] {
    CColorSelectWnd* open = OpenColourPickerWnd();
    ASSERT_NE(open, nullptr);
    uint32_t unused = 0;
    second = OpenColourPicker(nullptr, 96, 0xFF00FF00, unused);
    QTest::mouseClick(open->FindControl("okbtn")->GetWidget(), Qt::LeftButton);
  });
  uint32_t chosen = 0;
  // OK without edits returns the start colour unchanged, even with an alpha of 0x12.
  EXPECT_EQ(OpenColourPicker(nullptr, 96, 0x12345678, chosen), CColorSelectWnd::kResultChosen);
  EXPECT_EQ(chosen, 0x12345678u);
  EXPECT_EQ(second, CColorSelectWnd::kResultClosed) << "a second picker does not open";

  QTimer::singleShot(50, [] { QTest::mouseClick(OpenColourPickerWnd()->FindControl("closebtn")->GetWidget(), Qt::LeftButton); });
  chosen = 7;
  // Closing leaves the caller's colour at 7 and leaves no open picker.
  EXPECT_EQ(OpenColourPicker(nullptr, 96, 0xFF0000FF, chosen), CColorSelectWnd::kResultClosed);
  EXPECT_EQ(chosen, 7u);
  EXPECT_EQ(OpenColourPickerWnd(), nullptr);
}

TEST_F(ColourPickerTest, ABrokenOptionsFileLosesOnlyWhatIsBroken) {
  // The preset selection is a string and the first favourite has an unreadable colour; the rest of
  // the file is valid.
  test::WriteFile(CColorSelectWnd::OptionsFilePath(),
                  R"({"coloroptioninfo": {"palletDialogcoloroption_selectitem": "x",
                      "palletDialogcollectcoloroption": [{"color": "nothex", "UserData": "1"},
                                                          {"color": "FF0A0B0C", "UserData": "1"}]}})");
  Open();
  // The unreadable selection falls back to preset 4.
  EXPECT_EQ(m_wnd->PresetSlot(), 4);
  // The bad favourite shows as empty (white), while its neighbour keeps 0xFF0A0B0C.
  EXPECT_EQ(m_wnd->FindControl("collect_color_option_0")->GetBkColor(), 0xFFFFFFFFu);
  EXPECT_EQ(m_wnd->FindControl("collect_color_option_1")->GetBkColor(), 0xFF0A0B0Cu);
  // The seven-colour choice is off and hidden unless asked for.
  m_wnd->ShowSevenColourChoice(false);
  EXPECT_FALSE(m_wnd->FindControl("7color_layout")->IsVisible());
  // Seven-colour mode shows an image on the preview instead of a colour. Typing a component leaves
  // that mode and clears the image.
  m_wnd->SetSevenColour(true);
  EXPECT_EQ(m_wnd->FindControl("color_show_btn")->GetBkImage(), "common/base1.png");
  Type("color_edit_r", "1");
  EXPECT_FALSE(m_wnd->GetSevenColour());
  EXPECT_EQ(m_wnd->FindControl("color_show_btn")->GetBkImage(), "");
}

TEST_F(ColourPickerTest, EveryCaptionCanBeReadWholeInEachLanguage) {
  // The picker is reopened under each language so captions are measured with that language's
  // strings. It is destroyed before the next language loads.
  for (const char* language : test::kLanguageFiles) {
    ASSERT_TRUE(CResourceManager::Instance().LoadLanguage(language));
    Open();
    for (const std::string& fault : test::CutOffCaptions(m_wnd.get()))
      ADD_FAILURE() << "colour picker: " << fault << " (" << language << ")";
    m_wnd.reset();
  }
}

}  // namespace
}  // namespace tarn
