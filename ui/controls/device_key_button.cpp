#include "ui/controls/device_key_button.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOption>
#include <QStyleOptionButton>

#include <algorithm>

#include "ui/ui_string.h"

namespace tarn {

CDeviceKeyButtonUI::CDeviceKeyButtonUI() = default;

bool CDeviceKeyButtonUI::SetAttribute(const std::string& name, const std::string& value) {
  std::string key = MakeLower(name);
  if (key == "lightimage") {
    m_sLightImage = value;
    m_lightImage = ParseImageDescription(value);
  } else if (key == "keysetimage") {
    m_sKeySetImage = value;
    m_keySetImage = ParseImageDescription(value);
  } else if (key == "mouse") {
    // mouse="false": clicks pass through to what lies below (light buttons
    // under the key caps).
    setAttribute(Qt::WA_TransparentForMouseEvents, !ToBool(value));
    CControlUI::SetAttribute(name, value);
    return true;
  } else if (key == "gmnametextcolor") {
    std::string text = value;
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    m_dwNameTextColor = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
    CControlUI::SetAttribute(name, value);
    return true;
  } else {
    return CButtonUI::SetAttribute(name, value);
  }
  CControlUI::SetAttribute(name, value);
  RepaintLook();
  return true;
}

bool CDeviceKeyButtonUI::SetLightOverlay(uint32_t color, int opacity, bool shown) {
  color &= 0xFFFFFF;
  const bool looksSame = shown == m_bLightShown && (!shown || (color == m_dwLightColor && opacity == m_nLightOpacity));
  const bool split = shown != m_bLightShown;  // the layers split around the overlay
  m_dwLightColor = color;
  m_nLightOpacity = opacity;
  m_bLightShown = shown;
  if (split) {
    m_bLookChanged = true;
    if (IKeyButtonHost* host = Host()) host->KeyButtonsChanged();
  }
  return !looksSame;
}

void CDeviceKeyButtonUI::SetKeySelected(bool selected) {
  if (selected == m_bKeySelected) return;
  m_bKeySelected = selected;
  RepaintLook();
}

void CDeviceKeyButtonUI::SetDefaultFlag(int flag) {
  if (flag == m_nDefaultFlag) return;
  m_nDefaultFlag = flag;
  RepaintLook();
}

void CDeviceKeyButtonUI::ShowText(const std::string& text) {
  CButtonUI::ShowText(text);
  RepaintLook();
}

void CDeviceKeyButtonUI::RepaintLook() {
  m_bLookChanged = true;
  QWidget* parent = parentWidget();
  if (m_bDrawnByParent && parent != nullptr) {
    if (IKeyButtonHost* host = Host()) host->KeyLookChanged(geometry());
    parent->update(geometry());
  } else {
    update();
  }
}

IKeyButtonHost* CDeviceKeyButtonUI::Host() const {
  return m_bDrawnByParent ? dynamic_cast<IKeyButtonHost*>(parentWidget()) : nullptr;
}

void CDeviceKeyButtonUI::FollowParent() {
  auto* host = dynamic_cast<IKeyButtonHost*>(parentWidget());
  if ((host != nullptr) == m_bDrawnByParent) return;
  m_bDrawnByParent = host != nullptr;
  setUpdatesEnabled(!m_bDrawnByParent);
  if (host != nullptr) host->KeyButtonsChanged();
  RepaintLook();
}

bool CDeviceKeyButtonUI::event(QEvent* event) {
  const bool handled = CButtonUI::event(event);
  if (event->type() != QEvent::Paint) m_bLookChanged = true;
  switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
      // The style sheet marks the button for a styled background, which Qt
      // would paint before every paint event; the cached layer holds it.
      setAttribute(Qt::WA_StyledBackground, false);
      ++m_nStyleGeneration;
      break;
    default:
      break;
  }
  if (event->type() == QEvent::ParentChange) FollowParent();
  if (m_bDrawnByParent && event->type() != QEvent::Paint) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ZOrderChange:
        // Where the button was and where it is now: the whole picture,
        // which happens only when the page is laid out or scaled.
        if (IKeyButtonHost* host = Host()) host->KeyButtonsChanged();
        if (QWidget* parent = parentWidget()) parent->update();
        break;
      default:
        // Hover, press, focus, enabled, style and window activation all
        // arrive as events, and Qt's own repaint of the button is off.
        if (!(CurrentLookKey(devicePixelRatioF()) == m_layersKey)) RepaintLook();
        break;
    }
  }
  return handled;
}

void CDeviceKeyButtonUI::DrawLayers(const LookKey& key) {
  QStyleOptionButton option;
  initStyleOption(&option);
  auto layer = [&key] {
    QPixmap pixmap(key.size * key.pixelRatio);
    pixmap.setDevicePixelRatio(key.pixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
  };
  // Under the overlay: the styled background and the status look.
  m_underLayer = layer();
  {
    QPainter painter(&m_underLayer);
    QStyleOption background;
    background.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &background, &painter, this);
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
  }
  // Over it: the mark of a reassigned key and the caption. Without an
  // overlay both go into one layer; an LED without caption has no upper one.
  const bool mark = m_nDefaultFlag == 0 && !m_keySetImage.file.empty();
  m_overLayer = QPixmap();
  if (mark || !option.text.isEmpty() || key.selected) {
    if (key.overlay) m_overLayer = layer();
    QPainter painter(key.overlay ? &m_overLayer : &m_underLayer);
    painter.setFont(font());
    if (mark) DrawImageDescription(painter, rect(), m_keySetImage);
    const QFont caption = FittedCaptionFont(font(), option.text, width());
    if (caption != font()) {
      painter.setFont(caption);
      option.fontMetrics = QFontMetrics(caption);
    }
    style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, this);
    if (key.selected) {
      // Inside the cap's edge, over its LED and caption alike.
      constexpr int kOutline = 2;
      painter.setPen(QPen(QColor(kSelectedOutline), kOutline));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRectF(rect()).adjusted(kOutline / 2.0, kOutline / 2.0, -kOutline / 2.0, -kOutline / 2.0));
    }
  }
  m_layersKey = key;
}

CDeviceKeyButtonUI::LookKey CDeviceKeyButtonUI::CurrentLookKey(qreal pixelRatio) const {
  // The states the style draws differently, read without building a style
  // option (which asks the style sheet for metrics on every call).
  QStyle::State state = QStyle::State_None;
  if (isEnabled()) state |= QStyle::State_Enabled;
  if (isDown()) state |= QStyle::State_Sunken;
  if (isChecked()) state |= QStyle::State_On;
  if (underMouse()) state |= QStyle::State_MouseOver;
  if (hasFocus()) state |= QStyle::State_HasFocus;
  if (isActiveWindow()) state |= QStyle::State_Active;
  return LookKey{size(), pixelRatio, state, text(), font(), m_nDefaultFlag, m_nStyleGeneration,
                 m_bLightShown, m_bKeySelected};
}

void CDeviceKeyButtonUI::UpdateLayers(qreal ratio) {
  if (m_bLookChanged || ratio != m_layersKey.pixelRatio || m_underLayer.isNull()) {
    const LookKey key = CurrentLookKey(ratio);
    if (!(key == m_layersKey) || m_underLayer.isNull()) DrawLayers(key);
    m_bLookChanged = false;
  }
}

void CDeviceKeyButtonUI::PaintLook(QPainter& painter, const QPoint& origin) {
  // The ratio of what is painted on: the widget's own would look for its
  // screen through every parent, for each of a few hundred keys a frame.
  UpdateLayers(painter.device()->devicePixelRatioF());
  // An opaque overlay without a light image fills the whole button: what
  // lies under it would be drawn for nothing, a third of a preview frame.
  if (!LightCoversKey(painter.opacity())) painter.drawPixmap(origin, m_underLayer);
  PaintLight(painter, origin);
  if (!m_overLayer.isNull()) painter.drawPixmap(origin, m_overLayer);
}

bool CDeviceKeyButtonUI::LightCoversKey(qreal painterOpacity) const {
  // Without a light image the overlay is a fill of the whole button.
  return m_bLightShown && m_nLightOpacity >= 255 && m_lightImage.file.empty() && painterOpacity >= 1.0;
}

void CDeviceKeyButtonUI::PaintUnderLight(QPainter& painter, const QPoint& origin) {
  UpdateLayers(painter.device()->devicePixelRatioF());
  painter.drawPixmap(origin, m_underLayer);
}

void CDeviceKeyButtonUI::PaintLight(QPainter& painter, const QPoint& origin) const {
  if (m_bLightShown)
    DrawTintedImage(painter, QRect(origin, size()), m_lightImage, m_dwLightColor, m_nLightOpacity);
}

void CDeviceKeyButtonUI::PaintOverLight(QPainter& painter, const QPoint& origin) {
  UpdateLayers(painter.device()->devicePixelRatioF());
  if (!m_overLayer.isNull()) painter.drawPixmap(origin, m_overLayer);
}

void CDeviceKeyButtonUI::paintEvent(QPaintEvent*) {
  // Painting itself is rare (outside a picture): the state is read whole.
  m_bLookChanged = true;
  QPainter painter(this);
  PaintLook(painter, QPoint(0, 0));
}

QFont CDeviceKeyButtonUI::FittedCaptionFont(const QFont& font, const QString& text, int width) {
  // Caps are narrow and captions like "PrtSc" or "Lang2" would be cut off:
  // such a caption gets a smaller font, down to a size still readable.
  constexpr int kPadding = 4;
  constexpr qreal kSmallestPoints = 6.0;
  constexpr int kSmallestPixels = 8;
  constexpr int kNarrowestStretch = 50;
  const int room = width - kPadding;
  auto advance = [&text](const QFont& f) { return QFontMetrics(f).horizontalAdvance(text); };
  const int needed = advance(font);
  if (room <= 0 || needed <= room) return font;
  QFont fitted = font;
  const qreal scale = static_cast<qreal>(room) / needed;
  // Glyph widths do not scale exactly with the size: step down until it fits.
  if (font.pointSizeF() > 0) {
    for (qreal size = font.pointSizeF() * scale; size >= kSmallestPoints; size -= 0.5) {
      fitted.setPointSizeF(size);
      if (advance(fitted) <= room) return fitted;
    }
    fitted.setPointSizeF(kSmallestPoints);
  } else if (font.pixelSize() > 0) {
    for (int size = static_cast<int>(font.pixelSize() * scale); size >= kSmallestPixels; --size) {
      fitted.setPixelSize(size);
      if (advance(fitted) <= room) return fitted;
    }
    fitted.setPixelSize(kSmallestPixels);
  }
  // Still too wide at the smallest readable size (a five-letter caption on
  // the narrowest cap): the letters are narrowed instead, as far as half.
  const int smallest = advance(fitted);
  if (smallest > room) fitted.setStretch(std::max(kNarrowestStretch, QFont::Unstretched * room / smallest));
  return fitted;
}

bool CDeviceKeyButtonUI::HandleDoubleClick(QMouseEvent* event) {
  if (!isEnabled() || !rect().contains(event->position().toPoint())) return false;
  setDown(true);
  SendNotify("dbclick", event->position().toPoint().x(), event->position().toPoint().y());
  RepaintLook();
  return true;
}

}  // namespace tarn
