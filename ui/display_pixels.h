#pragma once
// Widgets are measured in the toolkit's screen coordinates, which a scaled
// screen divides by its device pixel ratio. The display server counts its
// own pixels (X's root window), and so do the input captures: a point or a
// widget's rectangle compared with a captured point is turned into those.
// Both kinds of coordinates share each screen's top-left corner.
#include <QPoint>
#include <QRect>

namespace tarn {

QPoint ToDisplayPixels(const QPoint& point);
QRect ToDisplayPixels(const QRect& rect);

}  // namespace tarn
