#pragma once
// Turns mono samples into sound frames: a Hann window of about 21 ms (the
// power of two nearest to it at the source's rate), zero-padded to four
// times its length so that narrow low bands read the spectrum between bins.
#include <cstddef>
#include <memory>
#include <vector>

#include "audio/band_layout.h"
#include "audio/sound_frame.h"
#include "audio/sound_levels.h"

namespace tarn::audio {

constexpr double kWindowSeconds = 0.0213;
constexpr unsigned kZeroPadding = 4;

unsigned WindowSizeFor(unsigned sampleRate);

class CSoundAnalyzer {
 public:
  explicit CSoundAnalyzer(unsigned sampleRate);
  ~CSoundAnalyzer();
  CSoundAnalyzer(const CSoundAnalyzer&) = delete;
  CSoundAnalyzer& operator=(const CSoundAnalyzer&) = delete;

  unsigned SampleRate() const { return m_nRate; }
  unsigned WindowSize() const { return m_nWindow; }
  const CBandLayout& Bands() const { return m_bands; }

  // Keeps the newest WindowSize() samples; the window starts as silence.
  void Push(const float* samples, size_t count);
  // The frame of the newest window.
  SoundFrame Analyse(const Tint& tint);

 private:
  struct Fft;
  // Magnitude at a fractional bin position, read between the two bins.
  float MagnitudeAt(double bin) const;

  unsigned m_nRate;
  unsigned m_nWindow;
  unsigned m_nFftSize;
  CBandLayout m_bands;
  std::vector<float> m_history;  // oldest first
  std::vector<float> m_hann;
  std::vector<float> m_magnitude;  // per bin, 1.0 for a full-scale sine
  float m_fNormal = 1.0f;
  std::unique_ptr<Fft> m_pFft;
};

}  // namespace tarn::audio
