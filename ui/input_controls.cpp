/*
 * Binds the toolkit's line edit, combo box, slider and progress bar to the framework's attributes
 * and notifications. Each SetAttribute handles its own lower-cased keys, passes those names to
 * CControlUI::SetAttribute as well, and returns the base's answer for any other name. Changes made
 * from code run under a quiet flag, so the signal handlers still record state but send nothing.
 * Only the user's own edits, choices and drags reach SendNotify.
 */
#include "ui/input_controls.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <algorithm>

#include "ui/resource_manager.h"
#include "ui/ui_string.h"

namespace tarn {

// ---- edit ----

CEditUI::CEditUI() {
  SetResourceText(false);
  // textEdited, unlike textChanged, fires only for the user's editing.
  QObject::connect(this, &QLineEdit::textEdited, this, [this](const QString&) { SendNotify("textchanged"); });
  // Clamped before the notification, so a handler that reads the text sees the value in range.
  QObject::connect(this, &QLineEdit::returnPressed, this, [this]() {
    ClampToRange();
    SendNotify("return");
  });
}

void CEditUI::ShowText(const std::string& text) { setText(QString::fromStdString(text)); }

// Zero or a negative count restores the line edit's default limit of 32767 characters.
void CEditUI::SetMaxChar(int maxChars) { setMaxLength(maxChars > 0 ? maxChars : 32767); }

void CEditUI::SetNumberOnly(bool on) {
  m_bNumberOnly = on;
  if (on) {
    // The validator, parented to the edit, accepts only digits and the empty text, so no sign can
    // be typed.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
  } else {
    setValidator(nullptr);
  }
}

void CEditUI::ClampToRange() {
  // Nothing is done outside number-only mode, without any bound, or on an empty text, which stays
  // empty.
  if (!m_bNumberOnly || (!m_minValue && !m_maxValue) || text().isEmpty()) return;
  int value = ToInt(text().toStdString());
  int clamped = value;
  if (m_minValue && clamped < *m_minValue) clamped = *m_minValue;
  if (m_maxValue && clamped > *m_maxValue) clamped = *m_maxValue;
  // Example: range 1 to 10 and text 25 becomes 10. A text whose digits differ from the number's
  // plain form is rewritten even when in range.
  if (clamped != value || text() != QString::number(value)) setText(QString::number(clamped));
}

bool CEditUI::SetAttribute(const std::string& name, const std::string& value) {
  std::string key = MakeLower(name);
  if (key == "maxchar") {
    SetMaxChar(ToInt(value));
  } else if (key == "numberonly") {
    SetNumberOnly(ToBool(value));
  } else if (key == "minvalue") {
    SetMinValue(ToInt(value));
  } else if (key == "maxvalue") {
    SetMaxValue(ToInt(value));
  } else if (key == "readonly") {
    setReadOnly(ToBool(value));
  } else if (key == "password") {
    setEchoMode(ToBool(value) ? QLineEdit::Password : QLineEdit::Normal);
  } else {
    return CControlUI::SetAttribute(name, value);
  }
  // Known keys also reach the base, whose result is ignored here.
  CControlUI::SetAttribute(name, value);
  return true;
}

// ---- combo ----

CComboUI::CComboUI() {
  // m_nLastSel follows quiet changes too, so the old index sent with the next user choice is the
  // one really shown before it.
  QObject::connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    int old = m_nLastSel;
    m_nLastSel = index;
    if (!m_bQuiet && index != old) SendNotify("itemselect", index, old);
  });
}

bool CComboUI::SetAttribute(const std::string& name, const std::string& value) {
  const bool handled = CControlUI::SetAttribute(name, value);
  // The drop-down list is a window of its own: without the combo's colours
  // it shows the combo's light text on the platform's light background.
  const uint32_t bkColor = StyleColor("bkcolor");
  const uint32_t textColor = StyleColor("textcolor");
  // Applied after every attribute, because either colour may arrive at any point; with both
  // colours zero the list keeps the platform look.
  if (bkColor != 0 || textColor != 0) view()->setStyleSheet(QString::fromStdString(RuleBody({}, bkColor, textColor)));
  return handled;
}

int CComboUI::AddItem(const std::string& text, const std::string& userData) {
  m_items.push_back({text, userData});
  std::string shown = IsResourceText() ? CResourceManager::Instance().GetText(text, GetClass()) : text;
  // The first item added to an empty combo becomes current, which would otherwise raise
  // itemselect.
  m_bQuiet = true;
  addItem(QString::fromStdString(shown));
  m_bQuiet = false;
  return count() - 1;
}

bool CComboUI::RemoveItem(int index) {
  if (index < 0 || index >= count()) return false;
  m_bQuiet = true;
  removeItem(index);
  m_bQuiet = false;
  // m_items stays index for index with the combo's rows, so it is erased at the same place.
  m_items.erase(m_items.begin() + index);
  return true;
}

void CComboUI::RemoveAll() {
  m_bQuiet = true;
  clear();
  m_bQuiet = false;
  m_items.clear();
  m_nLastSel = -1;
}

bool CComboUI::SelectItem(int index) {
  // Minus one is accepted and clears the selection.
  if (index < -1 || index >= count()) return false;
  m_bQuiet = true;
  setCurrentIndex(index);
  m_bQuiet = false;
  return true;
}

std::string CComboUI::GetItemText(int index) const {
  if (index < 0 || index >= count()) return {};
  return itemText(index).toStdString();
}

std::string CComboUI::GetItemUserData(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return {};
  return m_items[static_cast<size_t>(index)].userData;
}

void CComboUI::SetItemLook(int index, int height, const std::string& toolTip, bool visible) {
  if (index < 0 || index >= count()) return;
  setItemData(index, QSize(0, height), Qt::SizeHintRole);
  setItemData(index, QString::fromStdString(toolTip), Qt::ToolTipRole);
  // Hiding a row needs a list view; with another view, only the height and tool-tip are set.
  if (auto* list = qobject_cast<QListView*>(view())) list->setRowHidden(index, !visible);
}

bool CComboUI::IsItemVisible(int index) const {
  if (index < 0 || index >= count()) return false;
  auto* list = qobject_cast<QListView*>(view());
  // Without a list view every row counts as listed.
  return list == nullptr || !list->isRowHidden(index);
}

void CComboUI::ReloadText() {
  CControlUI::ReloadText();
  // Each shown text is looked up again from its kept raw text, stopping at the shorter of the two
  // lists.
  for (int i = 0; i < count() && i < static_cast<int>(m_items.size()); ++i) {
    const std::string& raw = m_items[static_cast<size_t>(i)].raw;
    std::string shown = IsResourceText() ? CResourceManager::Instance().GetText(raw, GetClass()) : raw;
    setItemText(i, QString::fromStdString(shown));
  }
}

// ---- slider ----

CSliderUI::CSliderUI() {
  setOrientation(Qt::Horizontal);
  setRange(0, 100);
  // With a page step of one, clicks on the groove and the Page keys move the value by a single
  // unit.
  setPageStep(1);
  // The value at press lets the release tell whether the drag changed anything; a press and
  // release without a change sends nothing.
  QObject::connect(this, &QSlider::sliderPressed, this, [this]() { m_nPressValue = value(); });
  QObject::connect(this, &QSlider::valueChanged, this, [this](int v) {
    if (m_bQuiet) return;
    SendNotify(isSliderDown() ? "movevaluechanged" : "valuechanged", v, 0);
  });
  // A drag ends with its last value; valueChanged above came while the
  // slider was down, so the final value is announced here.
  QObject::connect(this, &QSlider::sliderReleased, this, [this]() {
    if (value() != m_nPressValue) SendNotify("valuechanged", value(), 0);
  });
}

void CSliderUI::SetValue(int v) {
  m_bQuiet = true;
  setValue(v);
  m_bQuiet = false;
}

void CSliderUI::SetMinValue(int v) {
  // Narrowing the range can move the value, and the quiet flag keeps that from raising
  // valuechanged.
  m_bQuiet = true;
  setMinimum(v);
  m_bQuiet = false;
}

void CSliderUI::SetMaxValue(int v) {
  m_bQuiet = true;
  setMaximum(v);
  m_bQuiet = false;
}

bool CSliderUI::SetAttribute(const std::string& name, const std::string& value) {
  std::string key = MakeLower(name);
  if (key == "min") {
    SetMinValue(ToInt(value));
  } else if (key == "max") {
    SetMaxValue(ToInt(value));
  } else if (key == "value") {
    SetValue(ToInt(value));
  } else if (key == "step") {
    // A step below one is raised to one.
    setSingleStep(std::max(1, ToInt(value)));
  } else if (key == "hor") {
    setOrientation(ToBool(value) ? Qt::Horizontal : Qt::Vertical);
  } else {
    return CControlUI::SetAttribute(name, value);
  }
  CControlUI::SetAttribute(name, value);
  return true;
}

// ---- progress ----

CProgressUI::CProgressUI() {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
}

// Example: range 0 to 100 shows 150 as 100 and -5 as 0.
void CProgressUI::SetValue(int v) { setValue(std::clamp(v, minimum(), maximum())); }

void CProgressUI::paintEvent(QPaintEvent* event) {
  // Without either colour, the style draws the bar.
  if (m_dwChunkColor == 0 && m_dwGrooveColor == 0) {
    QProgressBar::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF whole = rect();
  // Example: a 200 by 8 bar gets corners of radius 2.
  const qreal radius = std::min(whole.width(), whole.height()) / 4.0;
  painter.setBrush(QColor::fromRgba(m_dwGrooveColor));
  painter.drawRoundedRect(whole, radius, radius);
  const int span = maximum() - minimum();
  if (span <= 0 || value() <= minimum()) return;
  // Example: range 0 to 100, value 25 and width 200 give a chunk 50 wide.
  const qreal share = static_cast<qreal>(value() - minimum()) / span;
  const bool horizontal = orientation() == Qt::Horizontal;
  const qreal length = (horizontal ? whole.width() : whole.height()) * share;
  // Horizontal bars fill from the left, vertical ones from the bottom;
  // inverted ones from the other end.
  QRectF chunk = whole;
  if (horizontal) {
    chunk.setWidth(length);
    if (invertedAppearance()) chunk.moveRight(whole.right());
  } else {
    chunk.setHeight(length);
    if (!invertedAppearance()) chunk.moveBottom(whole.bottom());
  }
  painter.setBrush(QColor::fromRgba(m_dwChunkColor));
  // The whole rounded bar is drawn through the chunk's clip, so only the bar's own ends are
  // rounded, never the chunk's cut edge.
  painter.setClipRect(chunk);
  painter.drawRoundedRect(whole, radius, radius);
}

bool CProgressUI::SetAttribute(const std::string& name, const std::string& value) {
  std::string key = MakeLower(name);
  if (key == "min") {
    setMinimum(ToInt(value));
  } else if (key == "max") {
    setMaximum(ToInt(value));
  } else if (key == "value") {
    SetValue(ToInt(value));
  } else if (key == "hor") {
    setOrientation(ToBool(value) ? Qt::Horizontal : Qt::Vertical);
  } else if (key == "inverted") {
    setInvertedAppearance(ToBool(value));  // the value fills from the far end
  } else if (key == "chunkcolor" || key == "groovecolor") {
    uint32_t argb = 0;
    // A colour that does not parse fails the attribute without reaching the base.
    if (!ParseColor(value, argb)) return false;
    (key == "chunkcolor" ? m_dwChunkColor : m_dwGrooveColor) = argb;
    update();
  } else {
    return CControlUI::SetAttribute(name, value);
  }
  CControlUI::SetAttribute(name, value);
  return true;
}

}  // namespace tarn
