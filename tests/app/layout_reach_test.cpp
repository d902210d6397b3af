// Every control a user operates can be reached: on each page of the main
// window, with the profile menu open, at 96 and 144 DPI, the centre of each
// shown button, option, combo, edit and slider lies inside the window and
// no other control lies over it. And every caption can be read whole, in
// each language.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QXmlStreamReader>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_messages.h"
#include "app/control_classes.h"
#include "app/panels/device_profile_ui.h"
#include "app/panels/profile_bar_panel.h"
#include "app/keyboard_page/keyboard_page_ui.h"
#include "app/main_wnd.h"
#include "app/pages/device_pages.h"
#include "emulator/virtual_bus.h"
#include "emulator/virtual_keyboard.h"
#include "tests/ui/caption_fit.h"
#include "tests/ui/ui_test_support.h"
#include "tests/app/app_test_setup.h"
#include "ui/basic_controls.h"
#include "ui/ui_string.h"

namespace tarn {
namespace {

class CTrayMainWnd : public CMainWnd {
 public:
  bool TrayAvailable() const override { return true; }
};

bool Operable(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr ||
         qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
         qobject_cast<const QAbstractSlider*>(widget) != nullptr;
}

std::string NameOf(const QWidget* widget) {
  std::string name = widget->objectName().toStdString();
  return name.empty() ? widget->metaObject()->className() : name;
}

// The shown controls whose centre is outside the window or under another.
std::vector<std::string> Unreachable(QWidget* window) {
  std::vector<std::string> out;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // Controls that let clicks through (LED buttons under the key caps) are
    // not meant to be clicked.
    if (!widget->isVisible() || !Operable(widget) || widget->testAttribute(Qt::WA_TransparentForMouseEvents))
      continue;
    if (widget->width() <= 0 || widget->height() <= 0) {
      out.push_back(NameOf(widget) + " has no size");
      continue;
    }
    const QPoint centre = widget->mapTo(window, widget->rect().center());
    if (!window->rect().contains(centre)) {
      out.push_back(NameOf(widget) + " lies outside the window");
      continue;
    }
    QWidget* hit = window->childAt(centre);
    if (hit != widget && (hit == nullptr || !widget->isAncestorOf(hit)))
      out.push_back(NameOf(widget) + " is covered by " + (hit != nullptr ? NameOf(hit) : std::string("nothing")));
  }
  return out;
}

class LayoutReachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    ASSERT_TRUE(test::LoadSourceSkin());
    RegisterControlClasses();
    RegisterToolMessages();
    keyboard.Plug(bus, emu::KeyboardLink::Cable, "kb-cable");
    wnd = std::make_unique<CTrayMainWnd>();
    wnd->Create(nullptr, "Tarn", CWindowUI::kStyleFrameless);
    wnd->show();
    ASSERT_TRUE(test::WaitFor([this] { return KeyboardPage() != nullptr && wnd->isVisible(); }, 8000));
  }
  CKeyboardPageUI* KeyboardPage() const {
    return wnd->Pages() != nullptr ? dynamic_cast<CKeyboardPageUI*>(wnd->Pages()->CurrentPage()) : nullptr;
  }
  // Every page of the keyboard, with the profile menu closed and open, at
  // 96 and 144 DPI: look is called once the window shows each.
  void ForEachView(const std::function<void(const std::string& where)>& look) {
    CKeyboardPageUI* page = KeyboardPage();
    CDeviceProfileUI* bar = page->ProfileBarPanel()->Bar();
    ASSERT_NE(bar, nullptr);
    for (int dpi : {96, 144}) {
      wnd->SetDPI(dpi);
      for (bool menu : {false, true}) {
        bar->ShowProfileMenu(menu);
        for (int function = 1; function <= 5; ++function) {
          page->SetFunctionPage(function);
          bar->SelectOpTab(function);
          test::Pump(50);
          look(std::to_string(dpi) + " DPI, page " + std::to_string(function) + ", profile menu " +
               (menu ? "open" : "closed"));
        }
      }
    }
  }
  void TearDown() override {
    wnd->SetDPI(96);
    wnd.reset();
    CResourceManager::Instance().Release();
  }

  emu::CVirtualBus bus;
  emu::CVirtualKeyboard keyboard;
  std::unique_ptr<CMainWnd> wnd;
};

TEST_F(LayoutReachTest, EveryShownControlOfEveryPageCanBeClicked) {
  ForEachView([this](const std::string& where) {
    for (const std::string& fault : Unreachable(wnd.get())) ADD_FAILURE() << fault << " (" << where << ")";
  });
}

TEST_F(LayoutReachTest, EveryShownCaptionCanBeReadWhole) {
  CResourceManager& resources = CResourceManager::Instance();
  for (const char* language : test::kLanguageFiles) {
    ASSERT_TRUE(resources.LoadLanguage(language));
    resources.ReloadText();
    ForEachView([this, language](const std::string& where) {
      for (const std::string& fault : test::CutOffCaptions(wnd.get()))
        ADD_FAILURE() << fault << " (" << language << ", " << where << ")";
    });
  }
  ASSERT_TRUE(resources.LoadLanguage("lan_en.xml"));
  resources.ReloadText();
}

// Calls look with each captionable control (button, option, check box) of
// every layout file and its attributes.
void ForEachLayoutButton(const std::function<void(const std::string& where, const QXmlStreamAttributes&)>& look) {
  QDirIterator files(QString(TARN_SOURCE_DIR) + "/skin", {"*.xml"}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    if (path.contains("/lan_")) continue;  // language files hold texts only
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      const QStringView tag = xml.name();
      if (tag != u"Button" && tag != u"Option" && tag != u"CheckBox") continue;
      const QXmlStreamAttributes attributes = xml.attributes();
      look(path.toStdString() + ": " + attributes.value("name").toString().toStdString(), attributes);
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
  }
}

// A button's tooltip names a language text and shows that text, in every
// language, also on buttons whose caption is a symbol kept out of the lookup.
TEST_F(LayoutReachTest, EveryLayoutTooltipShowsItsTextInEveryLanguage) {
  CResourceManager& resources = CResourceManager::Instance();
  for (const char* language : test::kLanguageFiles) {
    ASSERT_TRUE(resources.LoadLanguage(language));
    int tooltips = 0;
    ForEachLayoutButton([&](const std::string& where, const QXmlStreamAttributes& attributes) {
      const std::string id = attributes.value("tooltip").toString().toStdString();
      if (id.empty()) return;
      ++tooltips;
      const std::optional<std::string> text = resources.FindText(id);
      if (!text) {
        ADD_FAILURE() << where << ": tooltip " << id << " names no text (" << language << ")";
        return;
      }
      CButtonUI button;
      for (const QXmlStreamAttribute& attribute : attributes)
        button.SetAttribute(attribute.name().toString().toStdString(), attribute.value().toString().toStdString());
      EXPECT_EQ(button.GetWidget()->toolTip().toStdString(), *text) << where << " (" << language << ")";
    });
    EXPECT_GT(tooltips, 40);
  }
  ASSERT_TRUE(resources.LoadLanguage("lan_en.xml"));
}

// The style's own button face is light, and the layouts' captions are light
// on dark: a captioned button of any layout must bring its own ground (a
// colour or an image), or its caption cannot be read.
TEST(LayoutFilesTest, EveryButtonWithACaptionColourHasAGroundOfItsOwn) {
  int buttons = 0;
  ForEachLayoutButton([&buttons](const std::string& where, const QXmlStreamAttributes& attributes) {
    if (!attributes.hasAttribute("textcolor")) return;
    ++buttons;
    if (!attributes.hasAttribute("bkcolor") && !attributes.hasAttribute("normalimage") &&
        !attributes.hasAttribute("bkimage"))
      ADD_FAILURE() << where << " has a caption colour and no ground";
  });
  EXPECT_GT(buttons, 50);
}

// Relative luminance of an ARGB colour's RGB, as contrast ratios count it.
double Luminance(uint32_t argb) {
  auto channel = [](uint32_t value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((argb >> 16) & 0xFF) + 0.7152 * channel((argb >> 8) & 0xFF) + 0.0722 * channel(argb & 0xFF);
}

// A caption stands out from its ground by at least 3 to 1 (the least for
// large text and controls) in the normal, hot, pushed and selected looks.
// A disabled caption is dim on purpose.
TEST(LayoutFilesTest, EveryCaptionStandsOutFromItsGroundInEveryLook) {
  int checked = 0;
  ForEachLayoutButton([&checked](const std::string& where, const QXmlStreamAttributes& attributes) {
    auto colour = [&attributes](const std::string& key, uint32_t& argb) {
      const QString value = attributes.value(QString::fromStdString(key)).toString();
      return !value.isEmpty() && ParseColor(value.toStdString(), argb) && (argb >> 24) == 0xFF;
    };
    uint32_t normalText = 0, normalGround = 0;
    if (!colour("textcolor", normalText) || !colour("bkcolor", normalGround)) return;
    for (const char* look : {"", "hot", "pushed", "selected"}) {
      uint32_t text = normalText, ground = normalGround;
      colour(std::string(look) + "textcolor", text);
      colour(std::string(look) + "bkcolor", ground);
      const double lighter = std::max(Luminance(text), Luminance(ground));
      const double darker = std::min(Luminance(text), Luminance(ground));
      const double ratio = (lighter + 0.05) / (darker + 0.05);
      ++checked;
      if (ratio < 3.0)
        ADD_FAILURE() << where << ": caption " << (*look ? look : "normal") << " has a contrast of " << ratio
                      << " to 1";
    }
  });
  EXPECT_GT(checked, 200);
}

}  // namespace
}  // namespace tarn
