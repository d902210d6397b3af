#pragma once
// Shared by the layout tests: the shown captions of a window that cannot be
// read whole, because their control is narrower than the text or lies partly
// beyond the edge of a container that holds it.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRect>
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

// The part of a widget that the containers around it leave visible, in the
// window's coordinates. A scroll area's view clips nothing: what lies beyond
// it is scrolled into sight.
inline QRect VisiblePart(const QWidget* widget, const QWidget* window) {
  QRect visible(widget->mapTo(window, QPoint(0, 0)), widget->size());
  for (const QWidget* holder = widget->parentWidget(); holder != nullptr && holder != window;
       holder = holder->parentWidget()) {
    const auto* scroll = qobject_cast<const QAbstractScrollArea*>(holder->parentWidget());
    if (scroll != nullptr && scroll->viewport() == holder) return visible;
    visible &= QRect(holder->mapTo(window, QPoint(0, 0)), holder->size());
  }
  return visible & window->rect();
}

// One line for each shown button, label or combo of window (the window
// itself included) whose caption is wider than the room its control gives,
// or whose letters a container cuts off at its edge.
inline std::vector<std::string> CutOffCaptions(QWidget* window) {
  std::vector<std::string> out;
  auto check = [&out, window](const QWidget* widget, const QString& text, int room) {
    const std::string name = widget->objectName().isEmpty() ? widget->metaObject()->className()
                                                             : widget->objectName().toStdString();
    const std::string quoted = name + " \"" + text.toStdString() + "\"";
    const int needed = CaptionWidth(text, widget->font());
    const QRect visible = VisiblePart(widget, window);
    const int shownWidth = std::min(room, visible.width());
    if (needed > shownWidth) {
      out.push_back(quoted + " needs " + std::to_string(needed) + " px, has " + std::to_string(shownWidth));
      return;
    }
    // Letters drawn in the middle of the control must stay inside what its
    // containers show of it.
    const int ink = QFontMetrics(widget->font()).tightBoundingRect(text).height();
    const int shownHeight = std::min(widget->height(), visible.height());
    if (ink > shownHeight)
      out.push_back(quoted + " needs " + std::to_string(ink) + " px of height, " + std::to_string(shownHeight) +
                    " are shown");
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
