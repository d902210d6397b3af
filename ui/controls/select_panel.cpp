/*
 * Paints the device picture's key buttons itself and turns a left-button drag over the panel into
 * a band selection. Each paint first offers the keys to the cached layers of CKeyPictureLayers,
 * and draws each key's look in stacking order when the layers refuse. The key list is collected
 * from the children again only after a child is added or removed. A press records the start point,
 * each move while pressed updates the normalised rectangle, and a release marks each key that
 * overlaps it and then notifies.
 */
#include "ui/controls/select_panel.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace tarn {

// Example: (0,0,10,10) and (10,0,20,10) touch at x 10, and max 10 is not below min 10, so false;
// (0,0,10,10) and (9,9,20,20) share one pixel, so true.
bool RectanglesOverlap(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2) {
  return std::max(l1, l2) < std::min(r1, r2) && std::max(t1, t2) < std::min(b1, b2);
}

bool CSelectPanelUI::event(QEvent* event) {
  const bool handled = CVerticalLayoutUI::event(event);
  // KeyButtonsChanged marks the key list for collecting again and drops the built layers.
  if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) KeyButtonsChanged();
  if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
    // A panel of one opaque colour fills itself, so a repaint of its keys
    // starts at the panel instead of at the window and every container
    // between them.
    setAttribute(Qt::WA_OpaquePaintEvent, HasPlainOpaqueBackground());
  }
  return handled;
}

void CSelectPanelUI::paintEvent(QPaintEvent* event) {
  CVerticalLayoutUI::paintEvent(event);
  QPainter painter(this);
  painter.setClipRegion(event->region());
  std::optional<QColor> fill;
  // Only the RGB channels are taken: the attribute is set only for a plain opaque background, so
  // the fill is fully opaque.
  if (testAttribute(Qt::WA_OpaquePaintEvent)) {
    const uint32_t argb = GetBkColor();
    fill = QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
  }
  if (m_bKeysChanged) {
    m_keys.clear();
    for (QObject* child : children())
      if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(child); key != nullptr && key->IsDrawnByParent())
        m_keys.push_back(key);
    m_bKeysChanged = false;
  }
  // When the layers paint nothing, the panel fills itself, since it claimed an opaque paint, and
  // then draws key by key.
  if (m_layers.Paint(painter, event->region(), m_keys, size(), fill)) return;
  if (fill) painter.fillRect(event->rect(), *fill);
  PaintKeyByKey(painter, event->region());
}

void CSelectPanelUI::PaintKeyByKey(QPainter& painter, const QRegion& region) {
  // In stacking order, so a key cap lies over its LED.
  for (CDeviceKeyButtonUI* key : m_keys) {
    if (key->isHidden()) continue;
    const QRect area = key->geometry();
    if (region.intersects(area)) key->PaintLook(painter, area.topLeft());
  }
}

void CSelectPanelUI::mousePressEvent(QMouseEvent* event) {
  CVerticalLayoutUI::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  m_bPressed = true;
  m_ptStart = event->position().toPoint();
  m_ptCurrent = m_ptStart;
  event->accept();
}

void CSelectPanelUI::FollowMouse(const QPoint& point) {
  m_ptCurrent = point;
  // Kept with exclusive right and bottom, as the children's rectangles are
  // compared below.
  int left = std::min(m_ptStart.x(), m_ptCurrent.x());
  int top = std::min(m_ptStart.y(), m_ptCurrent.y());
  int right = std::max(m_ptStart.x(), m_ptCurrent.x());
  int bottom = std::max(m_ptStart.y(), m_ptCurrent.y());
  m_rcSelect = QRect(left, top, right - left, bottom - top);
}

void CSelectPanelUI::mouseMoveEvent(QMouseEvent* event) {
  CVerticalLayoutUI::mouseMoveEvent(event);
  if (!m_bPressed) return;
  m_bDragging = true;
  FollowMouse(event->position().toPoint());
  event->accept();
}

void CSelectPanelUI::mouseReleaseEvent(QMouseEvent* event) {
  CVerticalLayoutUI::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  m_bPressed = false;
  m_ptStart = m_ptCurrent;
  if (!m_bDragging) return;
  m_bDragging = false;
  const int l = m_rcSelect.x(), t = m_rcSelect.y();
  // Back to exclusive right and bottom edges, as RectanglesOverlap takes them.
  const int r = l + m_rcSelect.width(), b = t + m_rcSelect.height();
  for (CControlUI* item : m_items) {
    auto* key = dynamic_cast<CDeviceKeyButtonUI*>(item);
    if (key == nullptr) continue;
    QRect g = key->geometry();
    key->SetBandSelected(RectanglesOverlap(l, t, r, b, g.x(), g.y(), g.x() + g.width(), g.y() + g.height()));
  }
  event->accept();
  SendNotify("click_select_end");
}

}  // namespace tarn
