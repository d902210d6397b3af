#pragma once
// A key of a device picture: the button's own look, then an overlay in the
// key's LED colour, then a mark while the key does something other than its
// factory function. A drag on the surrounding select panel sets its band
// selection.
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStyle>

#include <cstdint>
#include <string>

#include "ui/basic_controls.h"
#include "ui/controls/image_description.h"

namespace tarn {

class CDeviceKeyButtonUI : public CButtonUI {
 public:
  static constexpr const char* kClassName = "DeviceKeyButton";
  // Red, the colour a fresh button's overlay has.
  static constexpr uint32_t kInitialLightColor = 0xFF0000;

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

  // 1: the key does its factory function (no mark). Repaints on a change.
  void SetDefaultFlag(int flag);
  int GetDefaultFlag() const { return m_nDefaultFlag; }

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
    bool operator==(const LookKey&) const = default;
  };
  // The button's look without its LED overlay, in two layers (what lies
  // under the overlay and what lies over it), drawn through the style only
  // when the look changes: an LED preview repaints every button many times
  // a second, and the styled background, bevel and caption cost far more
  // than two pixmaps.
  void DrawLayers(const LookKey& key);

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
  uint32_t m_dwNameTextColor = 0;
};

}  // namespace tarn
