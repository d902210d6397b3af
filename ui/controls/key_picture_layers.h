#pragma once
// What a device picture keeps between frames: everything that lies under
// the keys' LED overlays in one pixmap, everything over them in another,
// and a third that is both together outside the LEDs and only the upper one
// on them. A frame that changes LED colours (a preview changes a hundred of
// them ten or thirty times a second) then draws the overlays and that third
// pixmap over them, instead of every key's layers, a few hundred draw calls.
// The lower pixmap is drawn first only while an LED lets what lies under it
// show through (a translucent or shaped overlay).
//
// The split keeps the stacking order only while no key must lie both over
// one LED and under another: overlapping LEDs, or a key over an LED with
// another key stacked above it that lies in the lower pixmap. Paint() says
// when the keys are so; the picture then draws key by key.
#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <optional>
#include <vector>

#include "ui/controls/device_key_button.h"

namespace tarn {

class CKeyPictureLayers {
 public:
  // The keys, their places, their order or which of them show an LED
  // changed: the layers are built again at the next paint.
  void Invalidate() { m_bBuilt = false; }
  // A key's own look (not its LED colour) changed inside area.
  void MarkStale(const QRect& area) { m_stale += area; }

  // Paints the keys (visible ones, in stacking order) inside region on a
  // picture of this size, over a picture filled with fill when it has one.
  // False, painting nothing, when the keys' order cannot be split.
  bool Paint(QPainter& painter, const QRegion& region, const std::vector<CDeviceKeyButtonUI*>& keys, QSize size,
             std::optional<QColor> fill);

 private:
  struct Part {
    CDeviceKeyButtonUI* key;
    QRect area;
    bool light;  // shows its LED overlay: its under look below, its over look above
    bool over;   // a key without an LED stacked over one it overlaps
  };
  // Sorts the keys into the two pixmaps; false when their order forbids it.
  bool Split(const std::vector<CDeviceKeyButtonUI*>& keys);
  void Build(QSize size, qreal ratio, std::optional<QColor> fill);
  void Redraw(const QRect& area);

  std::vector<Part> m_parts;  // in stacking order
  std::vector<const Part*> m_lights;
  QPixmap m_under;
  QPixmap m_over;
  QPixmap m_framed;  // m_over on m_under, with m_under left out on the LEDs
  QRegion m_stale;
  std::optional<QColor> m_fill;
  bool m_bBuilt = false;
  bool m_bSplits = false;
};

}  // namespace tarn
