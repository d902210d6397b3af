// A label with endellipsis shortens a text too wide for it to end in "…",
// shows the whole text as its tool-tip meanwhile, and gives the text back
// whole once there is room.
#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/basic_controls.h"

namespace tarn {
namespace {

TEST(LabelTest, EndEllipsisShortensWhatDoesNotFitAndTellsTheWholeText) {
  test::App();
  const QString whole = "A device with a rather long name";
  struct Case {
    const char* what;
    bool ellipsis;
    int width;
    const char* ownTip;
    bool shortened;
    QString tip;
  } cases[] = {
      {"too narrow: shortened, the whole text as tool-tip", true, 60, "", true, whole},
      {"room enough: whole, no tool-tip", true, 600, "", false, QString()},
      {"a tool-tip of its own stays", true, 60, "device name", false, "device name"},
      {"without the attribute: the text as set", false, 60, "", false, QString()},
  };
  for (const Case& c : cases) {
    CLabelUI label;
    label.SetResourceText(false);
    if (c.ellipsis) label.SetAttribute("endellipsis", "true");
    label.SetToolTip(c.ownTip);
    label.resize(c.width, 20);
    label.SetText(whole.toStdString());
    if (c.shortened) {
      EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << c.what << ": " << label.text().toStdString();
      EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), c.width) << c.what;
    } else if (c.ownTip[0] == '\0') {
      EXPECT_EQ(label.text(), whole) << c.what;
    }
    EXPECT_EQ(label.toolTip(), c.tip) << c.what;
    EXPECT_EQ(label.GetText(), whole.toStdString()) << c.what << ": the control's text stays whole";
  }

  // Widened after it was shortened, and narrowed again, while shown.
  CLabelUI label;
  label.SetResourceText(false);
  label.SetAttribute("endellipsis", "true");
  label.resize(60, 20);
  label.show();
  label.SetText(whole.toStdString());
  EXPECT_NE(label.text(), whole);
  label.resize(600, 20);
  EXPECT_EQ(label.text(), whole);
  EXPECT_TRUE(label.toolTip().isEmpty());
  label.resize(60, 20);
  EXPECT_NE(label.text(), whole);
  EXPECT_EQ(label.toolTip(), whole);
}

}  // namespace
}  // namespace tarn
