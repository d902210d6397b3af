/*
 * Computes kSpectrumBands + 1 geometric edges once and finds a frequency's band by binary search
 * over them.
 */
#include "audio/band_layout.h"

#include <algorithm>
#include <cmath>

namespace tarn::audio {

CBandLayout::CBandLayout(unsigned sampleRate) {
  // At 22050 Hz the top is 9922.5 Hz rather than 16 kHz.
  const double top = std::min(kHighestBandHz, 0.45 * sampleRate);
  const double ratio = top / kLowestBandHz;
  for (unsigned b = 0; b <= kSpectrumBands; ++b)
    m_edges[b] = kLowestBandHz * std::pow(ratio, static_cast<double>(b) / kSpectrumBands);
}

int CBandLayout::BandOf(double hz) const {
  if (hz < m_edges.front() || hz >= m_edges.back()) return -1;
  const auto above = std::upper_bound(m_edges.begin(), m_edges.end(), hz);
  // upper_bound gives the first edge above hz; the band is the one just before it.
  return static_cast<int>(above - m_edges.begin()) - 1;
}

}  // namespace tarn::audio
