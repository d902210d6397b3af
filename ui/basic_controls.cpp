/*
 * Implements labels, buttons and options on top of CControlImpl. A label keeps its whole text in
 * m_sWholeText and shows either that text or a copy cut to its width. It fits the text again when
 * it is resized or its font changes, and offers the whole text as the tool-tip when the shown text
 * is shorter. A button turns Qt's clicked signal into a "click" notification. An option makes
 * every state change itself in OnUserClick, and unselects the other options of its group by
 * scanning the window's controls.
 */
#include "ui/basic_controls.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>

#include "ui/ui_string.h"
#include "ui/window.h"

namespace tarn {

CLabelUI::CLabelUI() { setAlignment(Qt::AlignLeft | Qt::AlignVCenter); }

// Each attribute handled here returns true. It is also passed to CControlUI::SetAttribute, which
// ignores the name but keeps the value, so GetAttribute can return it.
bool CLabelUI::SetAttribute(const std::string& name, const std::string& value) {
  if (EqualsNoCase(name, "wordwrap")) {
    setWordWrap(ToBool(value));
  } else if (EqualsNoCase(name, "endellipsis")) {
    m_bEndEllipsis = ToBool(value);
    ShowFitted();
    ShowToolTip(GetToolTip());  // also when switched off
  } else {
    return CControlUI::SetAttribute(name, value);
  }
  CControlUI::SetAttribute(name, value);
  return true;
}

void CLabelUI::ShowText(const std::string& text) {
  m_sWholeText = QString::fromStdString(text);
  ShowFitted();
}

// The text is shortened only when endellipsis is on and word wrap is off, to the width of the
// contents rectangle. The tool-tip is refreshed afterwards because ShowToolTip compares the shown
// text with the whole text.
void CLabelUI::ShowFitted() {
  const bool shorten = m_bEndEllipsis && !wordWrap();
  const QString shown =
      shorten ? fontMetrics().elidedText(m_sWholeText, Qt::ElideRight, contentsRect().width()) : m_sWholeText;
  if (shown != text()) setText(shown);
  if (m_bEndEllipsis) ShowToolTip(GetToolTip());
}

// The whole text replaces the tool-tip only when the control has no tool-tip of its own and the
// text really was shortened. Otherwise the given tip is used, even an empty one.
void CLabelUI::ShowToolTip(const std::string& tip) {
  // A shortened text can still be read whole by pointing at it.
  if (m_bEndEllipsis && tip.empty() && text() != m_sWholeText)
    setToolTip(m_sWholeText);
  else
    CControlImpl<QLabel>::ShowToolTip(tip);
}

void CLabelUI::resizeEvent(QResizeEvent* event) {
  CControlImpl<QLabel>::resizeEvent(event);
  if (m_bEndEllipsis) ShowFitted();
}

void CLabelUI::changeEvent(QEvent* event) {
  CControlImpl<QLabel>::changeEvent(event);
  if (m_bEndEllipsis && event->type() == QEvent::FontChange) ShowFitted();
}

CButtonUI::CButtonUI() {
  setCursor(Qt::PointingHandCursor);
  // clicked() fires for a user's click (and click()), never for a state
  // change made by code.
  QObject::connect(this, &QPushButton::clicked, this, [this]() { OnUserClick(); });
}

void CButtonUI::ApplyAlignment(Qt::Alignment alignment) {
  // Left wins over right when both are set; with neither, the text is centred.
  const char* align = (alignment & Qt::AlignLeft) ? "left" : (alignment & Qt::AlignRight) ? "right" : "center";
  SetExtraStyle(std::string("text-align:") + align + ";");
}

void CButtonUI::OnUserClick() { SendNotify("click"); }

COptionUI::COptionUI() { setCheckable(true); }

// This path sends no notification. Selecting an option still unselects the rest of its group.
void COptionUI::Selected(bool selected) {
  setChecked(selected);
  if (selected) UnselectGroup();
}

// Does nothing for an option without a group or outside a window. Group names are compared
// ignoring case, and setChecked from code raises no "click".
void COptionUI::UnselectGroup() {
  if (m_sGroup.empty()) return;
  CWindowUI* window = GetWindow();
  if (window == nullptr) return;
  for (CControlUI* control : window->AllControls()) {
    auto* option = dynamic_cast<COptionUI*>(control);
    if (option != nullptr && option != this && EqualsNoCase(option->m_sGroup, m_sGroup)) option->setChecked(false);
  }
}

// An option without a group toggles. A grouped option always ends up selected. Example: clicking
// the already selected option of a group gives wasSelected = nowSelected = true, so only "click"
// is sent.
void COptionUI::OnUserClick() {
  bool wasSelected = isChecked();
  bool nowSelected = m_sGroup.empty() ? !wasSelected : true;
  setChecked(nowSelected);
  if (nowSelected) UnselectGroup();
  SendNotify("click");
  if (nowSelected != wasSelected) SendNotify("selectchanged", nowSelected ? 1 : 0, 0);
}

// If "selected" is set before "group", the group is still empty at that point, so no other option
// is unselected.
bool COptionUI::SetAttribute(const std::string& name, const std::string& value) {
  std::string key = MakeLower(name);
  if (key == "group") {
    m_sGroup = value;
  } else if (key == "selected") {
    Selected(ToBool(value));
  } else {
    return CButtonUI::SetAttribute(name, value);
  }
  CControlUI::SetAttribute(name, value);
  return true;
}

}  // namespace tarn
