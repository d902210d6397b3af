#pragma once
// Where the spectrum's bands lie: kSpectrumBands bands on a logarithmic
// scale from 40 Hz to 16 kHz (or just below the Nyquist frequency of slower
// sources), so that each of the main window's 25 groups of five holds an
// equal share of octaves and bass, voice and cymbals all move the lighting.
#include <array>

#include "audio/sound_frame.h"

namespace tarn::audio {

constexpr double kLowestBandHz = 40.0;
constexpr double kHighestBandHz = 16000.0;

class CBandLayout {
 public:
  explicit CBandLayout(unsigned sampleRate);
  // Lower edge of band b; Edge(kSpectrumBands) is the upper edge of the last.
  double Edge(unsigned b) const { return m_edges[b]; }
  // The band holding a frequency; -1 outside the covered range.
  int BandOf(double hz) const;

 private:
  std::array<double, kSpectrumBands + 1> m_edges{};
};

}  // namespace tarn::audio
