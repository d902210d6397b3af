// Key buttons as they are drawn: the LED overlay in its colour and opacity
// over the button's look, the key-set mark only while the key does
// something else, and the double click.
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/ui/ui_test_support.h"
#include "ui/controls/device_key_button.h"
#include "ui/controls/own_controls.h"

namespace tarn {
namespace {

using test::App;

class KeyButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    RegisterOwnControls();
    m_folder = test::ScratchFolder("key_button");
    // A key-cap shaped light image (opaque) and a red key-set mark in the
    // top-left quarter only.
    QImage light(20, 20, QImage::Format_ARGB32);
    light.fill(Qt::white);
    light.save(QString::fromStdString(m_folder + "light.png"));
    QImage mark(20, 20, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) mark.setPixelColor(x, y, Qt::red);
    mark.save(QString::fromStdString(m_folder + "mark.png"));
    CResourceManager::Instance().SetResourcePath(m_folder);
    CResourceManager::Instance().FreeImageCache();
  }
  CDeviceKeyButtonUI* Make() {
    auto* button = new CDeviceKeyButtonUI();
    m_owner.reset(button);
    button->SetAttribute("bkcolor", "#FF000000");
    button->SetAttribute("lightimage", "light.png");
    button->SetAttribute("keysetimage", "file='mark.png'");
    button->resize(40, 40);
    return button;
  }
  static QColor Pixel(QWidget* w, int x, int y) { return w->grab().toImage().pixelColor(x, y); }

  std::string m_folder;
  std::unique_ptr<QWidget> m_owner;
};

TEST_F(KeyButtonTest, FreshButtonShowsNoOverlayAndNoMark) {
  CDeviceKeyButtonUI* button = Make();
  EXPECT_EQ(button->GetClass(), "DeviceKeyButton");
  EXPECT_EQ(button->GetDefaultFlag(), 1);
  EXPECT_FALSE(button->IsLightShown());
  EXPECT_EQ(button->GetLightOpacity(), 200);
  EXPECT_EQ(Pixel(button, 5, 5), QColor(0, 0, 0));
  EXPECT_EQ(Pixel(button, 30, 30), QColor(0, 0, 0));
}

TEST_F(KeyButtonTest, OverlayTakesColourAtOpacityThenMarkOnTop) {
  struct Case {
    uint32_t color;
    int opacity;
    bool shown;
    int defaultFlag;
    QColor expectedCorner;  // (5,5): under the mark when it is drawn
    QColor expectedMiddle;  // (30,30): overlay only
  } cases[] = {
      {0x00FF00, 255, true, 1, QColor(0, 255, 0), QColor(0, 255, 0)},
      {0x0000FF, 128, true, 1, QColor(0, 0, 128), QColor(0, 0, 128)},
      {0x00FF00, 255, false, 1, QColor(0, 0, 0), QColor(0, 0, 0)},
      {0x00FF00, 255, true, 0, QColor(255, 0, 0), QColor(0, 255, 0)},
      {0xFFFFFF, 0, true, 0, QColor(255, 0, 0), QColor(0, 0, 0)},
  };
  for (const Case& c : cases) {
    CDeviceKeyButtonUI* button = Make();
    button->SetLightOverlay(c.color, c.opacity, c.shown);
    button->SetDefaultFlag(c.defaultFlag);
    QColor corner = Pixel(button, 5, 5), middle = Pixel(button, 30, 30);
    EXPECT_NEAR(corner.red(), c.expectedCorner.red(), 2) << c.color << " " << c.opacity;
    EXPECT_NEAR(corner.green(), c.expectedCorner.green(), 2);
    EXPECT_NEAR(corner.blue(), c.expectedCorner.blue(), 2);
    EXPECT_NEAR(middle.red(), c.expectedMiddle.red(), 2);
    EXPECT_NEAR(middle.green(), c.expectedMiddle.green(), 2);
    EXPECT_NEAR(middle.blue(), c.expectedMiddle.blue(), 2) << c.color << " " << c.opacity;
  }
}

TEST_F(KeyButtonTest, OverlayReportsOnlyChangesThatShow) {
  CDeviceKeyButtonUI* button = Make();
  struct Step {
    uint32_t color;
    int opacity;
    bool shown;
    bool changed;
  } steps[] = {
      {0x00FF00, 255, true, true},    // first shown
      {0x00FF00, 255, true, false},   // same again
      {0xFF00FF00, 255, true, false},  // only the unused top byte differs
      {0x00FF00, 128, true, true},
      {0x0000FF, 128, true, true},
      {0x0000FF, 128, false, true},   // hidden
      {0x123456, 7, false, false},    // hidden stays hidden: nothing to repaint
      {0x123456, 7, true, true},
  };
  for (const Step& step : steps)
    EXPECT_EQ(button->SetLightOverlay(step.color, step.opacity, step.shown), step.changed)
        << std::hex << step.color << " " << std::dec << step.opacity << " " << step.shown;
}

// A button keeps its look between paints; after each change it must look
// exactly like a fresh button made in the final state.
TEST_F(KeyButtonTest, CachedLookFollowsEveryChange) {
  struct Change {
    const char* what;
    std::function<void(CDeviceKeyButtonUI*)> apply;
  } changes[] = {
      {"background colour", [](CDeviceKeyButtonUI* b) { b->SetAttribute("bkcolor", "#FF204060"); }},
      {"caption", [](CDeviceKeyButtonUI* b) { b->SetText("Esc"); }},
      {"caption colour", [](CDeviceKeyButtonUI* b) {
         b->SetText("Q");
         b->SetAttribute("textcolor", "#FFFF8000");
       }},
      {"reassigned key", [](CDeviceKeyButtonUI* b) { b->SetDefaultFlag(0); }},
      {"disabled", [](CDeviceKeyButtonUI* b) {
         b->SetAttribute("disabledbkcolor", "#FF808080");
         b->SetEnabled(false);
       }},
      {"pressed", [](CDeviceKeyButtonUI* b) {
         b->SetAttribute("pushedbkcolor", "#FF00A0A0");
         b->setDown(true);
       }},
      {"size", [](CDeviceKeyButtonUI* b) { b->resize(50, 30); }},
      {"font", [](CDeviceKeyButtonUI* b) {
         b->SetText("W");
         QFont big = b->font();
         big.setPixelSize(24);
         b->setFont(big);
       }},
      {"overlay on", [](CDeviceKeyButtonUI* b) { b->SetLightOverlay(0x00FF00, 160, true); }},
  };
  for (const Change& change : changes) {
    CDeviceKeyButtonUI* used = Make();
    std::unique_ptr<QWidget> keepUsed = std::move(m_owner);
    used->SetText("1");
    used->SetLightOverlay(0x0000FF, 255, false);
    (void)used->grab();  // its look is cached now
    change.apply(used);
    const QImage after = used->grab().toImage();

    CDeviceKeyButtonUI* fresh = Make();
    fresh->SetText("1");
    change.apply(fresh);
    EXPECT_EQ(after, fresh->grab().toImage()) << change.what;
  }
}

TEST_F(KeyButtonTest, TintedImagesAreMadeOncePerColour) {
  // A cap whose right half is transparent keeps that shape in every colour.
  QImage half(20, 20, QImage::Format_ARGB32);
  half.fill(Qt::transparent);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) half.setPixelColor(x, y, Qt::white);
  half.save(QString::fromStdString(m_folder + "half.png"));
  CResourceManager& resources = CResourceManager::Instance();
  QPixmap green = resources.GetTintedImage("half.png", 0x00FF00);
  ASSERT_FALSE(green.isNull());
  EXPECT_EQ(green.toImage().pixelColor(2, 2), QColor(0, 255, 0));
  EXPECT_EQ(green.toImage().pixelColor(15, 2).alpha(), 0);
  // The same colour again is the cached pixmap, not a new one.
  EXPECT_EQ(resources.GetTintedImage("half.png", 0x00FF00).cacheKey(), green.cacheKey());
  EXPECT_EQ(resources.GetTintedImage("half.png", 0xFF00FF00).cacheKey(), green.cacheKey());
  QPixmap blue = resources.GetTintedImage("half.png", 0x0000FF);
  EXPECT_NE(blue.cacheKey(), green.cacheKey());
  EXPECT_EQ(blue.toImage().pixelColor(2, 2), QColor(0, 0, 255));
  EXPECT_TRUE(resources.GetTintedImage("missing.png", 0x00FF00).isNull());
  // Far more colours than the cache keeps: the oldest go, the newest stay.
  for (uint32_t c = 1; c <= 2 * CResourceManager::kTintedImagesKept; ++c) resources.GetTintedImage("half.png", c);
  QPixmap last = resources.GetTintedImage("half.png", 2 * CResourceManager::kTintedImagesKept);
  EXPECT_EQ(resources.GetTintedImage("half.png", 2 * CResourceManager::kTintedImagesKept).cacheKey(), last.cacheKey());
  EXPECT_NE(resources.GetTintedImage("half.png", 0x00FF00).cacheKey(), green.cacheKey());
}

TEST_F(KeyButtonTest, LongCaptionsShrinkToFitTheCapAndShortOnesKeepTheirFont) {
  QFont points;
  points.setPointSizeF(9);
  QFont pixels;
  pixels.setPixelSize(13);
  for (const QFont& font : {points, pixels}) {
    EXPECT_EQ(CDeviceKeyButtonUI::FittedCaptionFont(font, "F1", 34), font) << "a caption that fits";
    const QFont fitted = CDeviceKeyButtonUI::FittedCaptionFont(font, "PrtSc", 34);
    EXPECT_LE(QFontMetrics(fitted).horizontalAdvance("PrtSc"), 34 - 4) << font.toString().toStdString();
    // A cap far too narrow keeps a readable size instead of vanishing.
    const QFont smallest = CDeviceKeyButtonUI::FittedCaptionFont(font, "Media Play Pause", 20);
    EXPECT_GE(smallest.pointSizeF() > 0 ? smallest.pointSizeF() : smallest.pixelSize(), 6.0);
    // Where the smallest size is still too wide, the letters are narrowed
    // until the caption fits, but not past half their width.
    const QFont narrowed = CDeviceKeyButtonUI::FittedCaptionFont(font, "Muhen", 22);
    EXPECT_LT(narrowed.stretch(), QFont::Unstretched);
    EXPECT_LE(QFontMetrics(narrowed).horizontalAdvance("Muhen"), 22 - 4) << font.toString().toStdString();
    EXPECT_EQ(smallest.stretch(), 50);
  }
}

TEST_F(KeyButtonTest, DoubleClickRaisesDbclickOnlyWhenEnabled) {
  std::string layout = test::UseLayout("key_button_dbl", R"(<Window size="100,100"><VerticalLayout>
      <DeviceKeyButton name="key_3" width="40" height="40" mouse="true"/>
      <DeviceKeyButton name="light_3" width="40" height="40" mouse="false"/>
    </VerticalLayout></Window>)");
  test::CRecordingWindow window(layout);
  window.Create(nullptr, "t");
  window.show();
  auto* key = window.FindControlAs<CDeviceKeyButtonUI>("key_3");
  auto* light = window.FindControlAs<CDeviceKeyButtonUI>("light_3");
  ASSERT_NE(key, nullptr);
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(light->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(key->testAttribute(Qt::WA_TransparentForMouseEvents));
  QTest::mouseDClick(key, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_EQ(window.Of("dbclick").size(), 1u);
  EXPECT_EQ(window.Of("dbclick")[0].sender, "key_3");
  key->SetEnabled(false);
  QTest::mouseDClick(key, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(window.Of("dbclick").size(), 1u);
}

}  // namespace
}  // namespace tarn
