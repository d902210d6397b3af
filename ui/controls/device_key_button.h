#pragma once
// A key of a device picture: the button's own look, then an overlay in the
// key's LED colour, then a mark while the key does something other than its
// factory function. A drag on the surrounding select panel sets its band
// selection.
//
// Inside a parent that is an IKeyButtonHost the parent draws the button
// (PaintLook) and Qt paints nothing of it: a preview that changes a hundred
// LEDs thirty times a second then costs one widget's paint, not two hundred.
#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QPixmap>
#include <QString>
#include <QStyle>

#include <cstdint>
#include <string>

#include "ui/basic_controls.h"
#include "ui/controls/image_description.h"

namespace tarn {

// A parent that draws the key buttons among its children itself, in their
// stacking order, from its own paint event.
class IKeyButtonHost {
 public:
  virtual ~IKeyButtonHost() = default;
  // A key button joined, left, moved, was shown or hidden, changed its
  // place in the stacking order, or showed or hid its LED overlay.
  virtual void KeyButtonsChanged() = 0;
  // The look of the key button at area changed (not its LED colour).
  virtual void KeyLookChanged(const QRect& area) = 0;
};

class CDeviceKeyButtonUI : public CButtonUI {
 public:
  static constexpr const char* kClassName = "DeviceKeyButton";
  // Red, the colour a fresh button's overlay has.
  static constexpr uint32_t kInitialLightColor = 0xFF0000;
  // The outline of the selected key, in the layouts' colour for what is chosen.
  static constexpr uint32_t kSelectedOutline = 0xFF1E8CE6;

  CDeviceKeyButtonUI();
  std::string GetClass() const override { return kClassName; }
  bool SetAttribute(const std::string& name, const std::string& value) override;

  const std::string& GetLightImage() const { return m_sLightImage; }
  const std::string& GetKeySetImage() const { return m_sKeySetImage; }

  // Colour 0xRRGGBB, opacity 0-255. No repaint: the caller repaints the
  // buttons it changed, so a whole frame of LEDs costs one pass. True when
  // the overlay looks different now.
  bool SetLightOverlay(uint32_t color, int opacity, bool shown);
  uint32_t GetLightColor() const { return m_dwLightColor; }
  int GetLightOpacity() const { return m_nLightOpacity; }
  bool IsLightShown() const { return m_bLightShown; }

  // Draws the button's whole look with its top-left corner at origin.
  void PaintLook(QPainter& painter, const QPoint& origin);
  // The same look in three parts, for a host that keeps what lies under
  // and over the LED overlays between frames: the look under the overlay,
  // the overlay, and the look over it. Under and over without the overlay
  // between them make the whole look of a button without a shown LED.
  void PaintUnderLight(QPainter& painter, const QPoint& origin);
  void PaintLight(QPainter& painter, const QPoint& origin) const;
  void PaintOverLight(QPainter& painter, const QPoint& origin);
  // True when the overlay, drawn by a painter of this opacity, paints every
  // pixel of the button opaquely: what lies under it need not be drawn.
  bool LightCoversKey(qreal painterOpacity) const;
  // True inside an IKeyButtonHost, which then draws the button.
  bool IsDrawnByParent() const { return m_bDrawnByParent; }
  // Asks for the button to be drawn again, from its host if it has one.
  void RepaintLook();

  // 1: the key does its factory function (no mark). Repaints on a change.
  void SetDefaultFlag(int flag);
  int GetDefaultFlag() const { return m_nDefaultFlag; }

  // The key the key setting panel shows: outlined, so the user sees which
  // key a change will go to. Repaints on a change.
  void SetKeySelected(bool selected);
  bool IsKeySelected() const { return m_bKeySelected; }

  void SetBandSelected(bool selected) { m_nBandSelected = selected ? 1 : 0; }
  bool IsBandSelected() const { return m_nBandSelected != 0; }

  uint32_t GetNameTextColor() const { return m_dwNameTextColor; }

  // The font a caption is drawn with on a cap this wide: the given one when
  // the caption fits, else a smaller one (never below a readable size).
  static QFont FittedCaptionFont(const QFont& font, const QString& text, int width);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool HandleDoubleClick(QMouseEvent* event) override;
  void ShowText(const std::string& text) override;

 private:
  // What the cached layers were drawn for; any difference redraws them.
  struct LookKey {
    QSize size;
    qreal pixelRatio = 0;
    QStyle::State state;
    QString text;
    QFont font;
    int defaultFlag = 0;
    uint64_t styleGeneration = 0;
    bool overlay = false;  // the LED overlay lies between the layers
    bool selected = false;
    bool operator==(const LookKey&) const = default;
  };
  // The button's look without its LED overlay, in two layers (what lies
  // under the overlay and what lies over it), drawn through the style only
  // when the look changes: an LED preview repaints every button many times
  // a second, and the styled background, bevel and caption cost far more
  // than two pixmaps.
  void DrawLayers(const LookKey& key);
  LookKey CurrentLookKey(qreal pixelRatio) const;
  // Draws the layers again when the look changed since, for painting at ratio.
  void UpdateLayers(qreal ratio);
  // The parent that draws the button, or null.
  IKeyButtonHost* Host() const;
  // Follows the parent: a host draws the button, so Qt's own painting of it
  // is switched off (updates disabled), and every change of its look is
  // sent to the host as a repaint of the button's rectangle.
  void FollowParent();

  LookKey m_layersKey;
  QPixmap m_underLayer;
  QPixmap m_overLayer;
  uint64_t m_nStyleGeneration = 0;
  std::string m_sLightImage;
  std::string m_sKeySetImage;
  // Parsed when set: the LED overlay repaints many times a second.
  ImageDescription m_lightImage;
  ImageDescription m_keySetImage;
  int m_nDefaultFlag = 1;
  bool m_bLightShown = false;
  uint32_t m_dwLightColor = kInitialLightColor;
  int m_nLightOpacity = 200;
  int m_nBandSelected = 0;
  bool m_bKeySelected = false;
  bool m_bDrawnByParent = false;
  // Something the look depends on may have changed since the layers were
  // last checked: a preview paints every button many times a second, and
  // reading its whole state for each paint costs more than the pixmaps.
  bool m_bLookChanged = true;
  uint32_t m_dwNameTextColor = 0;
};

}  // namespace tarn
