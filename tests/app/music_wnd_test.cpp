// The sound-light style window driven by its controls on the offscreen
// platform.
#include "app/music_wnd.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/debug_output.h"
#include "tests/ui/caption_fit.h"
#include "tests/ui/ui_test_support.h"
#include "ui/basic_controls.h"
#include "ui/input_controls.h"
#include "ui/resource_manager.h"
#include "tests/app/app_test_setup.h"

namespace tarn {
namespace {

// Four styles with style 1 current and the third name empty. Colour (s, c) is s*2+c, so style 1
// reads 2,3,4 and style 3 reads 6,7,8; the largest value, 9, is never set.
lighting::AudioStyleInfo SampleStyles() {
  lighting::AudioStyleInfo info;
  info.style = 1;
  info.names = {"calm", "party", "", "night"};
  for (unsigned s = 0; s < 4; ++s)
    for (unsigned c = 0; c < 3; ++c) info.SetColour(s, c, static_cast<int>(s * 2 + c));
  return info;
}

class MusicWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    ASSERT_TRUE(test::LoadSourceSkin());
    ASSERT_TRUE(CResourceManager::Instance().LoadLanguage("lan_en.xml"));
  }
  // The window is reset before the resource manager is released.
  void TearDown() override {
    m_wnd.reset();
    CResourceManager::Instance().Release();
  }
  // A window shown without its modal loop, its start done.
  MusicWnd& Open(const lighting::AudioStyleInfo& info) {
    m_wnd = std::make_unique<MusicWnd>();
    m_wnd->SetStyleInfo(info);
    m_wnd->Create(nullptr, "  ", CWindowUI::kStyleFrameless | CWindowUI::kStyleTool);
    m_wnd->show();
    // The green slider's maximum reaching 9 is what this helper waits for. If it never does, the
    // failure is recorded but the window is still returned.
    EXPECT_TRUE(test::WaitFor([this] { return Slider("audio_g_slider")->GetMaxValue() == 9; }));
    test::Pump();
    return *m_wnd;
  }
  CSliderUI* Slider(const char* name) { return m_wnd->FindControlAs<CSliderUI>(name); }
  // Red, green and blue in that order, so a style's three levels compare as one array.
  std::array<int, 3> Shown() {
    return {Slider("audio_r_slider")->GetValue(), Slider("audio_g_slider")->GetValue(),
            Slider("audio_b_slider")->GetValue()};
  }
  void Click(const std::string& name) {
    CControlUI* control = m_wnd->FindControl(name);
    // ASSERT_NE in a void helper returns from Click only; the test itself goes on.
    ASSERT_NE(control, nullptr) << name;
    QTest::mouseClick(control->GetWidget(), Qt::LeftButton);
  }

  std::unique_ptr<MusicWnd> m_wnd;
};

TEST_F(MusicWndTest, StylesShowTheirLevelsAndTakeTheUsersChanges) {
  Open(SampleStyles());
  // Tabs are numbered from 1, so style 1 selects tab 2.
  EXPECT_TRUE(m_wnd->FindControlAs<COptionUI>("audio_select_tab2")->IsSelected());
  EXPECT_EQ(Shown(), (std::array<int, 3>{2, 3, 4}));
  // Name edits are numbered from 1 too: edit 1 shows names[0].
  EXPECT_EQ(m_wnd->FindControl("audio_edit_name1")->GetText(), "calm");
  EXPECT_EQ(Slider("audio_b_slider")->GetMinValue(), 0);

  Click("audio_select_tab4");
  EXPECT_EQ(m_wnd->CurrentStyle(), 3u);
  EXPECT_EQ(Shown(), (std::array<int, 3>{6, 7, 8}));
  // A slider changed by the user: the current style's level.
  Slider("audio_g_slider")->setFocus();
  // End moves the slider to its maximum, 9. This changes channel 1 of style 3 only; style 1 keeps
  // 3, and the record's style follows the tab to 3.
  QTest::keyClick(Slider("audio_g_slider"), Qt::Key_End);
  EXPECT_EQ(m_wnd->GetStyleInfo().Colour(3, 1), 9);
  EXPECT_EQ(m_wnd->GetStyleInfo().Colour(1, 1), 3);
  EXPECT_EQ(m_wnd->GetStyleInfo().style, 3);

  // An emptied name comes back as the style's default name.
  for (const char* edit : {"audio_edit_name3", "audio_edit_name1"}) {
    CControlUI* control = m_wnd->FindControl(edit);
    control->SetText("");
    control->SendNotify("killfocus");
  }
  EXPECT_EQ(m_wnd->FindControl("audio_edit_name3")->GetText(), "第三组");
  EXPECT_EQ(m_wnd->GetStyleInfo().names[2], "第三组");
  EXPECT_EQ(m_wnd->GetStyleInfo().names[0], "第一组");
  // A non-empty name is kept exactly as typed.
  m_wnd->FindControl("audio_edit_name2")->SetText("loud");
  m_wnd->FindControl("audio_edit_name2")->SendNotify("killfocus");
  EXPECT_EQ(m_wnd->GetStyleInfo().names[1], "loud");
}

TEST_F(MusicWndTest, OkHandsTheRecordBackAndOnlyOneWindowOpens) {
  std::string lines;
  SetDebugSink([&](const std::string& line) { lines += line + "\n"; });
  int second = -1;
  // The timer fires while OpenMusicWnd below blocks in its modal loop, so the lambda acts on the
  // open window. A second open attempt meanwhile returns at once as closed.
  QTimer::singleShot(50, [&] {
    MusicWnd* open = OpenMusicWndNow();
    ASSERT_NE(open, nullptr);
    lighting::AudioStyleInfo other;
    second = OpenMusicWnd(nullptr, 96, other);
    // Tab 3 is style 2, which OK then writes back into info.
    QTest::mouseClick(open->FindControl("audio_select_tab3")->GetWidget(), Qt::LeftButton);
    QTest::mouseClick(open->FindControl("okbtn")->GetWidget(), Qt::LeftButton);
  });
  lighting::AudioStyleInfo info = SampleStyles();
  EXPECT_EQ(OpenMusicWnd(nullptr, 100, info), MusicWnd::kResultAccepted);
  EXPECT_EQ(info.style, 2);
  EXPECT_EQ(info.names[3], "night");
  EXPECT_EQ(second, MusicWnd::kResultClosed);
  // The log must contain this line by the end of the run.
  EXPECT_NE(lines.find("SET_WND DPI SET ERROR"), std::string::npos);
  SetDebugSink({});

  // Closing returns the record untouched, and no window stays open afterwards.
  QTimer::singleShot(50, [] { QTest::mouseClick(OpenMusicWndNow()->FindControl("closebtn")->GetWidget(), Qt::LeftButton); });
  lighting::AudioStyleInfo kept = SampleStyles();
  EXPECT_EQ(OpenMusicWnd(nullptr, 96, kept), MusicWnd::kResultClosed);
  EXPECT_EQ(kept, SampleStyles());
  EXPECT_EQ(OpenMusicWndNow(), nullptr);
}

TEST_F(MusicWndTest, MissingControlsAreReportedNotFollowed) {
  const std::string folder = test::ScratchFolder("music_wnd_missing");
  // A skin with three tabs and the sliders only: no name edits, no fourth tab, no OK button.
  test::WriteFile(folder + "music.xml", R"(<Window size="369,276"><VerticalLayout>
    <Option name="audio_select_tab1" group="s"/><Option name="audio_select_tab2" group="s"/>
    <Option name="audio_select_tab3" group="s"/>
    <Slider name="audio_r_slider"/><Slider name="audio_g_slider"/><Slider name="audio_b_slider"/>
  </VerticalLayout></Window>)");
  CResourceManager::Instance().SetResourcePath(folder);
  std::string lines;
  SetDebugSink([&](const std::string& line) { lines += line + "\n"; });
  m_wnd = std::make_unique<MusicWnd>();
  m_wnd->SetStyleInfo(SampleStyles());
  m_wnd->Create(nullptr, "  ", CWindowUI::kStyleFrameless | CWindowUI::kStyleTool);
  m_wnd->show();
  // A fixed pump rather than WaitFor, since this start never fills the sliders.
  test::Pump(50);
  EXPECT_FALSE(m_wnd->CurrentStyle().has_value());
  EXPECT_NE(lines.find("GetAudioLightInfo control is NULL"), std::string::npos);
  const lighting::AudioStyleInfo before = m_wnd->GetStyleInfo();
  // A slider change with no current style leaves the record as it was.
  m_wnd->FindControl("audio_r_slider")->SendNotify("valuechanged");
  EXPECT_EQ(m_wnd->GetStyleInfo(), before);
  SetDebugSink({});
}

TEST_F(MusicWndTest, EveryCaptionCanBeReadWholeInEachLanguage) {
  for (const char* language : test::kLanguageFiles) {
    ASSERT_TRUE(CResourceManager::Instance().LoadLanguage(language));
    Open(SampleStyles());
    for (const std::string& fault : test::CutOffCaptions(m_wnd.get()))
      ADD_FAILURE() << "sound light styles: " << fault << " (" << language << ")";
    // Reset so that each language opens a fresh window; the last language stays loaded until
    // TearDown.
    m_wnd.reset();
  }
}

}  // namespace
}  // namespace tarn
