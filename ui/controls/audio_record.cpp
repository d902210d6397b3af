/*
 * Keeps a rolling window of level values and paints them as bars. AddValue appends and drops the
 * oldest so that at most kMaxBars remain, then schedules a repaint. paintEvent walks the values
 * from oldest to newest, one bar every two pixels, with each height scaled by BarHeight.
 */
#include "ui/controls/audio_record.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "ui/render_engine.h"

namespace tarn {

CAudioRecordUI::CAudioRecordUI() {
  for (size_t k = 0; k < kMaxBars; ++k) m_values.push_back(k < 256 ? static_cast<int>(k) : 0);
}

int CAudioRecordUI::BarHeight(int value, int controlHeight) {
  // In 64 bits: a large value times the height would overflow an int.
  const long long level = std::min<long long>(std::llabs(static_cast<long long>(value)), kFullScale);
  // The magnitude is capped at kFullScale, so a height of 100 gives -4096 → 50 pixels and 20000 →
  // 100 pixels.
  return static_cast<int>(std::clamp<long long>(level * controlHeight / kFullScale, 0, controlHeight));
}

void CAudioRecordUI::AddValue(int value) {
  m_values.push_back(value);
  while (m_values.size() > kMaxBars) m_values.pop_front();
  update();
}

void CAudioRecordUI::Clear() {
  m_values.assign(kMaxBars, 0);
  update();
}

void CAudioRecordUI::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (GetBkColor() != 0) painter.fillRect(rect(), CRenderEngine::ToQColor(GetBkColor()));
  // A text colour of 0 counts as unset and becomes opaque black.
  const QColor colour = CRenderEngine::ToQColor(GetTextColor() != 0 ? GetTextColor() : 0xFF000000);
  int x = 0;
  for (int value : m_values) {
    // Only the first width/2 values fit, so a 300-pixel control shows 150 bars.
    if (x >= width()) break;
    const int h = BarHeight(value, height());
    if (h > 0) painter.fillRect(QRect(x, height() - h, 1, h), colour);
    x += 2;
  }
}

}  // namespace tarn
