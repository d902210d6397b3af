#pragma once
// The container of a device picture: dragging a rectangle over its free
// area band-selects the key buttons it overlaps, then "click_select_end".
// It draws its key buttons itself (see IKeyButtonHost).
#include <QPoint>
#include <QRect>

#include <string>
#include <vector>

#include "ui/container.h"
#include "ui/controls/device_key_button.h"
#include "ui/controls/key_picture_layers.h"

namespace tarn {

class CSelectPanelUI : public CVerticalLayoutUI, public IKeyButtonHost {
 public:
  static constexpr const char* kClassName = "SelectPanel";
  std::string GetClass() const override { return kClassName; }

  void KeyButtonsChanged() override {
    m_bKeysChanged = true;
    m_layers.Invalidate();
  }
  void KeyLookChanged(const QRect& area) override { m_layers.MarkStale(area); }

  bool IsPressed() const { return m_bPressed; }
  bool IsDragging() const { return m_bDragging; }
  // The last drag's rectangle, normalised (right and bottom exclusive).
  QRect GetSelectionRect() const { return m_rcSelect; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void FollowMouse(const QPoint& point);
  void PaintKeyByKey(QPainter& painter, const QRegion& region);

  // The key buttons among the children, in stacking order, found again
  // after a change rather than on each of thirty paints a second.
  std::vector<CDeviceKeyButtonUI*> m_keys;
  bool m_bKeysChanged = true;
  CKeyPictureLayers m_layers;
  bool m_bPressed = false;
  bool m_bDragging = false;
  QPoint m_ptStart;
  QPoint m_ptCurrent;
  QRect m_rcSelect;
};

// Whether two rectangles (right and bottom exclusive) share at least one
// pixel; touching edges do not count.
bool RectanglesOverlap(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2);

}  // namespace tarn
