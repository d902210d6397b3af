// A device picture draws its key buttons itself: the LEDs under the caps in
// stacking order, and every change of a key's look (caption, mark, press,
// style, overlay) reaches the picture as a repaint of that key, since Qt no
// longer repaints the key on its own.
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "tests/ui/ui_test_support.h"
#include "ui/controls/device_key_button.h"
#include "ui/controls/own_controls.h"
#include "ui/controls/select_panel.h"

namespace tarn {
namespace {

using test::App;

// An LED at 10-40 with a cap at 15-35 over it, and a second key far away.
constexpr const char* kLayout = R"(<Window size="200,100"><VerticalLayout>
  <SelectPanel name="panel" width="200" height="100" bkcolor="#FF102030">
    <DeviceKeyButton name="light_0" float="true" pos="10,10,40,40" mouse="false" bkcolor="#FF000000"/>
    <DeviceKeyButton name="key_0" float="true" pos="15,15,35,35" bkcolor="#FF404040" pushedbkcolor="#FF00A0A0"
                     keysetimage="file='mark.png'"/>
    <DeviceKeyButton name="key_1" float="true" pos="150,10,180,40" bkcolor="#FF404040"/>
  </SelectPanel></VerticalLayout></Window>)";

// Counts the picture's paints that cover a rectangle.
class PaintCounter : public QObject {
 public:
  // The area is in the panel's coordinates; a paint counts once its region overlaps the area even
  // partly, so one paint of the whole panel counts as well.
  explicit PaintCounter(QRect area) : m_area(area) {}
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Only paint events count, and only those whose region meets m_area; a paint of key_1's
    // rectangle at 150,10 does not count for key_0's rectangle at 15,15.
    if (event->type() == QEvent::Paint && static_cast<QPaintEvent*>(event)->region().intersects(m_area)) ++count;
    // Returning false lets the paint go on to the panel, so counting never stops the picture from
    // drawing.
    return false;
  }

 private:
  QRect m_area;
};

class KeyPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    RegisterOwnControls();
    const std::string layout = test::UseLayout("key_picture", kLayout);
    QImage mark(20, 20, QImage::Format_ARGB32);
    mark.fill(Qt::red);
    mark.save(QString::fromStdString(test::ScratchFolder("key_picture") + "mark.png"));
    // The image cache is freed after mark.png is written and before the window whose key_0 names
    // it is made.
    CResourceManager::Instance().FreeImageCache();
    m_window = std::make_unique<test::CRecordingWindow>(layout);
    m_window->Create(nullptr, "t");
    m_window->show();
    // The window must be exposed and the event queue pumped so the first full paints are over
    // before the keys are looked up or any paints are counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    test::Pump();
    m_panel = m_window->FindControlAs<CSelectPanelUI>("panel");
    m_led = m_window->FindControlAs<CDeviceKeyButtonUI>("light_0");
    m_cap = m_window->FindControlAs<CDeviceKeyButtonUI>("key_0");
    // All three must be found, since every test uses them without checking again.
    ASSERT_TRUE(m_panel && m_led && m_cap);
  }
  // Each grab paints the panel anew, so the pixel shows the picture as the panel draws it now,
  // keys included.
  QColor PanelPixel(int x, int y) { return m_panel->grab().toImage().pixelColor(x, y); }

  std::unique_ptr<test::CRecordingWindow> m_window;
  CSelectPanelUI* m_panel = nullptr;
  CDeviceKeyButtonUI* m_led = nullptr;
  CDeviceKeyButtonUI* m_cap = nullptr;
};

TEST_F(KeyPictureTest, PictureDrawsLedsUnderCapsAndQtPaintsNoKey) {
  // Both keys leave their painting to the panel and have updates turned off, so what shows in
  // their place comes only from the panel's own paint.
  for (auto* key : {m_led, m_cap}) {
    EXPECT_TRUE(key->IsDrawnByParent());
    EXPECT_FALSE(key->updatesEnabled());
  }
  m_led->SetLightOverlay(0x00FF00, 255, true);
  // The LED is set to opaque green and repainted; (12,12) lies inside the LED (10-40) but outside
  // the cap (15-35), so it shows the LED's colour.
  m_led->RepaintLook();
  EXPECT_EQ(PanelPixel(12, 12), QColor(0, 255, 0));     // the LED's ring
  // The cap over it, as the cap draws itself.
  const QColor cap = m_cap->grab().toImage().pixelColor(10, 10);
  // The cap starts at (15,15), so its own pixel (10,10) is the panel's (25,25).
  EXPECT_EQ(PanelPixel(25, 25), cap);
  // The stacking order is the picture's order.
  m_led->raise();
  EXPECT_EQ(PanelPixel(25, 25), QColor(0, 255, 0));
  m_cap->raise();
  EXPECT_EQ(PanelPixel(25, 25), cap);
  EXPECT_EQ(PanelPixel(100, 80), QColor(0x10, 0x20, 0x30));  // the picture itself
  // With the cap hidden, the LED under it shows at (25,25).
  m_cap->SetVisible(false);
  EXPECT_EQ(PanelPixel(25, 25), QColor(0, 255, 0));
}

TEST_F(KeyPictureTest, EveryChangeOfAKeysLookRepaintsItInThePicture) {
  struct Change {
    const char* what;
    std::function<void(CDeviceKeyButtonUI* cap, CDeviceKeyButtonUI* led)> apply;
    // When false, only the repaint is checked and not the pixel.
    bool capCornerChanges;  // the cap's top-left corner looks different afterwards
  } changes[] = {
      {"caption", [](CDeviceKeyButtonUI* cap, CDeviceKeyButtonUI*) { cap->SetText("Q"); }, false},
      {"reassigned key", [](CDeviceKeyButtonUI* cap, CDeviceKeyButtonUI*) { cap->SetDefaultFlag(0); }, true},
      {"style", [](CDeviceKeyButtonUI* cap, CDeviceKeyButtonUI*) { cap->SetAttribute("bkcolor", "#FF0000FF"); },
       true},
      {"pressed",
       [](CDeviceKeyButtonUI* cap, CDeviceKeyButtonUI*) { QTest::mousePress(cap, Qt::LeftButton, {}, {10, 10}); },
       true},
      {"disabled", [](CDeviceKeyButtonUI* cap, CDeviceKeyButtonUI*) { cap->SetEnabled(false); }, false},
      {"LED colour",
       [](CDeviceKeyButtonUI*, CDeviceKeyButtonUI* led) {
         led->SetLightOverlay(0xFF00FF, 255, true);
         led->RepaintLook();
       },
       false},
  };
  for (const Change& change : changes) {
    // SetUp runs again for each change, so a fresh window replaces the last one and no earlier
    // change, such as a press or a disabled key, carries over.
    SetUp();
    // For the cap at (15,15) this is (18,18).
    const QPoint corner = m_cap->geometry().topLeft() + QPoint(3, 3);
    // The grab paints the panel, so it must come before the counters are installed or it would be
    // counted.
    const QColor before = PanelPixel(corner.x(), corner.y());  // a grab paints: before the counting
    // One counter over key_0 must see a paint; the other, over key_1, must see none, so a change
    // repaints only the changed key's area.
    PaintCounter counter(m_cap->geometry());
    PaintCounter elsewhere(m_window->FindControlAs<CDeviceKeyButtonUI>("key_1")->geometry());
    m_panel->installEventFilter(&counter);
    m_panel->installEventFilter(&elsewhere);
    change.apply(m_cap, m_led);
    // Pumping delivers the queued paint to the filters before they are removed.
    test::Pump();
    m_panel->removeEventFilter(&counter);
    m_panel->removeEventFilter(&elsewhere);
    EXPECT_GT(counter.count, 0) << change.what;
    EXPECT_EQ(elsewhere.count, 0) << change.what << ": the rest of the picture stays as it is";
    if (change.capCornerChanges) {
      EXPECT_NE(PanelPixel(corner.x(), corner.y()), before) << change.what;
    }
    m_window.reset();
  }
}

// The picture keeps what lies under and over the LEDs between frames; after
// each change it must look as its keys drawn one by one in stacking order.
TEST_F(KeyPictureTest, KeptLayersLookAsTheKeysDrawnOneByOne) {
  auto* other = m_window->FindControlAs<CDeviceKeyButtonUI>("key_1");
  // The expected picture: the panel's colour, then each visible key's own look at its place, in
  // children() order; raise() moves a widget to the end of that list, so the order follows the
  // raises.
  auto keyByKey = [this] {
    QImage image(m_panel->size(), QImage::Format_RGB32);
    image.fill(QColor(0x10, 0x20, 0x30));
    QPainter painter(&image);
    for (QObject* child : m_panel->children())
      if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(child); key != nullptr && !key->isHidden())
        key->PaintLook(painter, key->geometry().topLeft());
    return image;
  };
  struct Step {
    const char* what;
    std::function<void()> apply;
  } steps[] = {
      {"translucent LED under its cap",
       [this] {
         m_led->SetLightOverlay(0x00FF00, 160, true);
         m_led->RepaintLook();
       }},
      {"another LED colour, as a preview frame sets it",
       [this] {
         m_led->SetLightOverlay(0x0000FF, 90, true);
         // Here only the LED's rectangle on the panel is marked for repaint, without RepaintLook.
         m_panel->update(m_led->geometry());
       }},
      {"opaque LED with a caption of its own, which blends over the LED's colour",
       [this] {
         m_led->SetText("Lit");
         m_led->SetLightOverlay(0x00FF00, 255, true);
         m_panel->update(m_led->geometry());
       }},
      {"the next frame's colour, filled without what lies under",
       [this] {
         m_led->SetLightOverlay(0xFFFF00, 255, true);
         m_panel->update(m_led->geometry());
       }},
      {"translucent again: what lies under shows through once more",
       [this] {
         m_led->SetLightOverlay(0x0000FF, 90, true);
         m_panel->update(m_led->geometry());
       }},
      {"cap pressed", [this] { QTest::mousePress(m_cap, Qt::LeftButton, {}, {10, 10}); }},
      {"cap released with a caption and a mark",
       [this] {
         QTest::mouseRelease(m_cap, Qt::LeftButton, {}, {10, 10});
         m_cap->SetText("Q");
         m_cap->SetDefaultFlag(0);
       }},
      {"LED raised over its cap", [this] { m_led->raise(); }},
      {"cap raised again", [this] { m_cap->raise(); }},
      {"a lit key over the lit LED, which the layers cannot split",
       [other] {
         other->SetLightOverlay(0xFF0000, 200, true);
         // key_1 is lit at opacity 200, moved over the LED and cap and raised on top of both.
         other->move(20, 20);
         other->raise();
       }},
      {"that key away again", [other] { other->move(150, 10); }},
      {"cap hidden", [this] { m_cap->SetVisible(false); }},
  };
  for (const Step& step : steps) {
    step.apply();
    test::Pump();
    // The grab is turned into RGB32 so it compares with keyByKey's RGB32 image, alpha aside.
    EXPECT_EQ(m_panel->grab().toImage().convertToFormat(QImage::Format_RGB32), keyByKey()) << step.what;
  }
}

}  // namespace
}  // namespace tarn
