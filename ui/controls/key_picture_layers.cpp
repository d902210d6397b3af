#include "ui/controls/key_picture_layers.h"

#include <QTransform>

#include <cmath>

namespace tarn {

namespace {

// Whether whole pixels of the picture land on whole pixels of the device.
bool IsPixelAligned(const QTransform& transform) {
  auto whole = [](qreal value) { return value == std::floor(value); };
  return transform.type() <= QTransform::TxScale && transform.m11() == transform.m22() && whole(transform.m11()) &&
         whole(transform.dx()) && whole(transform.dy());
}

}  // namespace

bool CKeyPictureLayers::Split(const std::vector<CDeviceKeyButtonUI*>& keys) {
  m_parts.clear();
  m_lights.clear();
  for (CDeviceKeyButtonUI* key : keys) {
    if (key->isHidden()) continue;
    const Part part{key, key->geometry(), key->IsLightShown(), false};
    m_parts.push_back(part);
  }
  for (size_t j = 0; j < m_parts.size(); ++j) {
    Part& upper = m_parts[j];
    for (size_t i = 0; i < j && !upper.light && !upper.over; ++i)
      upper.over = m_parts[i].light && m_parts[i].area.intersects(upper.area);
  }
  // Drawn as under pixmap, overlays, over pixmap, each in stacking order: a
  // pair that overlaps must not be drawn the other way round.
  for (size_t j = 0; j < m_parts.size(); ++j) {
    const Part& upper = m_parts[j];
    for (size_t i = 0; i < j; ++i) {
      const Part& lower = m_parts[i];
      if (!lower.area.intersects(upper.area)) continue;
      if ((lower.over && !upper.over) || (lower.light && upper.light)) return false;
    }
  }
  for (const Part& part : m_parts)
    if (part.light) m_lights.push_back(&part);
  return true;
}

void CKeyPictureLayers::Build(QSize size, qreal ratio, std::optional<QColor> fill) {
  // A pixmap first filled with an opaque colour has no alpha channel, and
  // drawing it on the picture is a copy rather than a blend.
  auto layer = [size, ratio](const QColor& fill) {
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(fill);
    return pixmap;
  };
  m_under = layer(fill.value_or(Qt::transparent));
  m_over = layer(Qt::transparent);
  m_framed = layer(Qt::transparent);
  m_fill = fill;
  m_stale = QRegion();
  Redraw(QRect(QPoint(0, 0), size));
}

void CKeyPictureLayers::Redraw(const QRect& area) {
  {
    QPainter under(&m_under);
    QPainter over(&m_over);
    for (QPainter* painter : {&under, &over}) {
      painter->setClipRect(area);
      painter->setCompositionMode(QPainter::CompositionMode_Source);
      painter->fillRect(area, painter == &under && m_fill ? *m_fill : QColor(Qt::transparent));
      painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    for (const Part& part : m_parts) {
      if (!part.area.intersects(area)) continue;
      const QPoint origin = part.area.topLeft();
      QPainter& lower = part.over ? over : under;
      QPainter& upper = part.over || part.light ? over : under;
      part.key->PaintUnderLight(lower, origin);
      part.key->PaintOverLight(upper, origin);
    }
  }
  // Blending is associative: the upper pixmap on the lower one, drawn over
  // the picture, is the lower one and then the upper one drawn over it.
  QPainter framed(&m_framed);
  framed.setClipRect(area);
  framed.setCompositionMode(QPainter::CompositionMode_Source);
  framed.drawPixmap(QPoint(0, 0), m_under);
  for (const Part* light : m_lights) framed.fillRect(light->area & area, Qt::transparent);
  framed.setCompositionMode(QPainter::CompositionMode_SourceOver);
  framed.drawPixmap(QPoint(0, 0), m_over);
}

bool CKeyPictureLayers::Paint(QPainter& painter, const QRegion& region,
                              const std::vector<CDeviceKeyButtonUI*>& keys, QSize size,
                              std::optional<QColor> fill) {
  const qreal ratio = painter.device()->devicePixelRatioF();
  if (!m_bBuilt) {
    m_bSplits = Split(keys);
    m_bBuilt = true;
    m_under = QPixmap();
  }
  if (!m_bSplits) {
    m_stale = QRegion();
    return false;
  }
  if (m_under.isNull() || m_under.devicePixelRatio() != ratio || m_under.size() != size * ratio ||
      m_fill != fill) {
    Build(size, ratio, fill);
  }
  for (const QRect& area : m_stale) Redraw(area);
  m_stale = QRegion();

  // The painter is clipped to the region: only that much is drawn. The
  // framed pixmap holds what lies under the LEDs everywhere but on them:
  // when every LED covers its key, that is all that is needed, one pass over
  // the picture instead of two. A scale that puts the LEDs' edges between
  // pixmap pixels would show seams there, so it takes the two passes.
  bool covered = IsPixelAligned(painter.deviceTransform());
  for (const Part* light : m_lights)
    if (covered && region.intersects(light->area)) covered = light->key->LightCoversKey(painter.opacity());
  if (!covered) painter.drawPixmap(QPoint(0, 0), m_under);
  for (const Part* light : m_lights)
    if (region.intersects(light->area)) light->key->PaintLight(painter, light->area.topLeft());
  painter.drawPixmap(QPoint(0, 0), covered ? m_framed : m_over);
  return true;
}

}  // namespace tarn
