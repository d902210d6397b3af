/*
 * Turns the image strings from layouts into ImageDescription values and draws them. Text without
 * "='" is taken whole, trimmed, as the file name. Other text is scanned as key='value' pairs, and
 * unknown keys are skipped. Drawing loads the file through the resource manager. A "dest" is
 * placed relative to the target's top-left corner, and a "source" is clipped to the pixmap.
 */
#include "ui/controls/image_description.h"

#include <QPixmap>

#include <algorithm>

#include "ui/resource_manager.h"
#include "ui/ui_string.h"

namespace tarn {

bool ParseLtrb(const std::string& text, QRect& rect) {
  std::vector<std::string> parts = SplitList(text);
  if (parts.size() != 4) return false;
  int l = ToInt(parts[0]), t = ToInt(parts[1]), r = ToInt(parts[2]), b = ToInt(parts[3]);
  // QRect's corner form is inclusive, so "0,0,40,40" becomes (0,0)-(39,39), which is 40 pixels
  // wide.
  rect = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
  return true;
}

ImageDescription ParseImageDescription(const std::string& text) {
  ImageDescription image;
  if (text.find("='") == std::string::npos) {
    image.file = Trim(text);
    return image;
  }
  size_t at = 0;
  while (at < text.size()) {
    size_t eq = text.find("='", at);
    // Text after the last pair is ignored.
    if (eq == std::string::npos) break;
    std::string key = MakeLower(Trim(std::string_view(text).substr(at, eq - at)));
    size_t start = eq + 2;
    size_t end = text.find('\'', start);
    // A value without a closing quote ends the scan, and the keys read before it are kept.
    if (end == std::string::npos) break;
    std::string value = text.substr(start, end - start);
    at = end + 1;
    QRect rect;
    // "file" and "res" fill the same field, and whichever comes later wins.
    if (key == "file" || key == "res") {
      image.file = value;
    } else if (key == "restype") {
      image.resType = value;
    } else if (key == "dest") {
      if (ParseLtrb(value, rect)) image.dest = rect;
    } else if (key == "source") {
      if (ParseLtrb(value, rect)) image.source = rect;
    } else if (key == "corner") {
      if (ParseLtrb(value, rect)) image.corner = rect;
    } else if (key == "mask") {
      std::string hex = value;
      if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
      image.mask = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
    } else if (key == "fade") {
      // Out-of-range values are clamped, so 300 gives 255 and -5 gives 0.
      image.fade = std::clamp(ToInt(value), 0, 255);
    } else if (key == "hole") {
      image.hole = EqualsNoCase(value, "true");
    } else if (key == "xtiled") {
      image.xtiled = EqualsNoCase(value, "true");
    } else if (key == "ytiled") {
      image.ytiled = EqualsNoCase(value, "true");
    } else if (key == "hsl") {
      image.hsl = value;
    }
  }
  return image;
}

bool DrawImageDescription(QPainter& painter, const QRect& rect, const ImageDescription& image) {
  if (image.file.empty()) return false;
  QPixmap pixmap = CResourceManager::Instance().GetImage(image.file);
  if (pixmap.isNull()) return false;
  QRect target = rect;
  if (image.dest) target = image.dest->translated(rect.topLeft());
  QRect source = pixmap.rect();
  if (image.source) source = image.source->intersected(pixmap.rect());
  // A source lying wholly outside the pixmap draws nothing and reports failure.
  if (source.isEmpty()) return false;
  painter.save();
  // A fade of 128 under opacity 1.0 draws at about 0.5. Saving and restoring keeps this opacity
  // from reaching later drawing.
  painter.setOpacity(painter.opacity() * image.fade / 255.0);
  painter.drawPixmap(target, pixmap, source);
  painter.restore();
  return true;
}

void DrawTintedImage(QPainter& painter, const QRect& rect, const ImageDescription& image, uint32_t rgb, int opacity) {
  const QColor colour(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                      static_cast<int>(rgb & 0xFF), std::clamp(opacity, 0, 255));
  // Without a file, or when the tinted lookup returns a null pixmap, the plain colour fill below
  // is used.
  QPixmap tinted = image.file.empty() ? QPixmap() : CResourceManager::Instance().GetTintedImage(image.file, rgb);
  if (tinted.isNull()) {
    // The opacity as the colour's alpha, which the painter's own opacity
    // scales: no state to save and restore for each of a hundred LEDs a frame.
    painter.fillRect(rect, colour);
    return;
  }
  painter.save();
  painter.setOpacity(painter.opacity() * colour.alphaF());
  // The image gives the shape (its alpha); the colour comes from the LED.
  QRect source = image.source ? image.source->intersected(tinted.rect()) : tinted.rect();
  painter.drawPixmap(image.dest ? image.dest->translated(rect.topLeft()) : rect, tinted, source);
  painter.restore();
}

}  // namespace tarn
