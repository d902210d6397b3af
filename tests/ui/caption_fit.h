#pragma once
// Shared by the layout tests: the shown captions of a window that cannot be
// read whole, because their control is narrower than the text.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/controls/device_key_button.h"

namespace tarn::test {

// The language files whose texts every window must fit.
inline constexpr const char* kLanguageFiles[] = {"lan_en.xml", "lan_cn.xml", "lan_tw.xml"};

// The widest line of a caption in a font.
inline int CaptionWidth(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// One line for each shown button, label or combo of window (the window
// itself included) whose caption is wider than the room its control gives.
inline std::vector<std::string> CutOffCaptions(QWidget* window) {
  std::vector<std::string> out;
  auto check = [&out](const QWidget* widget, const QString& text, int room) {
    const int needed = CaptionWidth(text, widget->font());
    if (needed <= room) return;
    const std::string name = widget->objectName().isEmpty() ? widget->metaObject()->className()
                                                             : widget->objectName().toStdString();
    out.push_back(name + " \"" + text.toStdString() + "\" needs " + std::to_string(needed) + " px, has " +
                  std::to_string(room));
  };
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* widget : widgets) {
    if (!widget->isVisible()) continue;
    if (const auto* key = dynamic_cast<const CDeviceKeyButtonUI*>(widget); key != nullptr) {
      // A key cap draws its caption in a font fitted to it, within limits
      // that keep it readable.
      const QFont fitted = CDeviceKeyButtonUI::FittedCaptionFont(key->font(), key->text(), key->width());
      if (QFontMetrics(fitted).horizontalAdvance(key->text()) > key->width())
        out.push_back(key->objectName().toStdString() + " \"" + key->text().toStdString() +
                      "\" does not fit its cap even in the smallest font");
      continue;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button != nullptr && !button->text().isEmpty())
      check(widget, button->text(), button->width());
    else if (const auto* label = qobject_cast<const QLabel*>(widget);
             label != nullptr && !label->wordWrap() && !label->text().isEmpty() && label->textFormat() != Qt::RichText)
      check(widget, label->text(), label->contentsRect().width());
    else if (const auto* combo = qobject_cast<const QComboBox*>(widget); combo != nullptr)
      check(widget, combo->currentText(), combo->width());
  }
  return out;
}

}  // namespace tarn::test
