/*
 * Turns a sliding window of mono samples into a SoundFrame. The constructor sizes the window from
 * the sample rate, builds the Hann weights and their normalising factor, and creates an FFTW plan
 * four times the window long. Push keeps the newest window in m_history. Analyse weights that
 * window, transforms it, takes each band's magnitude from the bins between the CBandLayout edges,
 * and passes the loudest magnitude of the bass, middle and treble ranges to FillLevels.
 */
#include "audio/sound_analyzer.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace tarn::audio {
namespace {

// FFTW's planner is not thread-safe; execution of a plan is.
std::mutex g_plannerMutex;

int32_t SpectrumValue(float magnitude) {
  // The negated test also maps NaN to 0; a magnitude of 1.0 (a full-scale sine) is 0 dB.
  if (!(magnitude > 0.0f)) return 0;
  const double db = 20.0 * std::log10(static_cast<double>(magnitude));
  const double value = (db - kSpectrumFloorDb) * kSpectrumUnitsPerDb;
  if (value <= 0.0) return 0;
  return static_cast<int32_t>(std::lround(std::min<double>(value, kSpectrumFullScale)));
}

// Silence becomes minus infinity, which is what FillLevels receives for an empty range.
double ToDb(float magnitude) { return magnitude > 0.0f ? 20.0 * std::log10(static_cast<double>(magnitude)) : -INFINITY; }

}  // namespace

struct CSoundAnalyzer::Fft {
  float* input = nullptr;
  fftwf_complex* output = nullptr;
  fftwf_plan plan = nullptr;

  explicit Fft(unsigned size) {
    std::lock_guard<std::mutex> lock(g_plannerMutex);
    input = fftwf_alloc_real(size);
    output = fftwf_alloc_complex(size / 2 + 1);
    // An r2c transform of size n writes n/2+1 complex bins. FFTW_ESTIMATE plans without running
    // trial transforms on the buffers.
    plan = fftwf_plan_dft_r2c_1d(static_cast<int>(size), input, output, FFTW_ESTIMATE);
  }
  ~Fft() {
    std::lock_guard<std::mutex> lock(g_plannerMutex);
    fftwf_destroy_plan(plan);
    fftwf_free(output);
    fftwf_free(input);
  }
};

// At 48000 Hz the wanted length is 1022.4; the loop stops at 512, and since 1024 is 1.6 away
// against 510.4, it returns 1024. At 44100 Hz (939.3) it also picks 1024.
unsigned WindowSizeFor(unsigned sampleRate) {
  const double wanted = std::max(64.0, sampleRate * kWindowSeconds);
  unsigned size = 64;
  while (size * 2 <= wanted) size *= 2;
  // The nearer of the two powers of two around the wanted length.
  return (wanted - size < size * 2 - wanted) ? size : size * 2;
}

// The members are initialised in declaration order, so each size is built from the one before: at
// 48000 Hz the window is 1024, the FFT 4096 and there are 2049 bins. Rates below 8000 are raised
// to 8000.
CSoundAnalyzer::CSoundAnalyzer(unsigned sampleRate)
    : m_nRate(std::max(8000u, sampleRate)),
      m_nWindow(WindowSizeFor(m_nRate)),
      m_nFftSize(m_nWindow * kZeroPadding),
      m_bands(m_nRate),
      m_history(m_nWindow, 0.0f),
      m_hann(m_nWindow),
      m_magnitude(m_nFftSize / 2 + 1, 0.0f),
      m_pFft(std::make_unique<Fft>(m_nFftSize)) {
  double sum = 0.0;
  for (unsigned i = 0; i < m_nWindow; ++i) {
    m_hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / m_nWindow));
    sum += m_hann[i];
  }
  // A full-scale sine's peak then reads 1.0.
  m_fNormal = static_cast<float>(2.0 / sum);
  // Analyse writes only the first m_nWindow inputs, so the rest, zeroed here once, stays as the
  // zero padding.
  std::fill(m_pFft->input, m_pFft->input + m_nFftSize, 0.0f);
}

CSoundAnalyzer::~CSoundAnalyzer() = default;

void CSoundAnalyzer::Push(const float* samples, size_t count) {
  // A push of at least a whole window keeps only its last m_nWindow samples. A smaller one shifts
  // the history left and appends: 800 samples into 1024 keep the newest 224 old ones in front.
  if (count >= m_nWindow) {
    std::copy(samples + (count - m_nWindow), samples + count, m_history.begin());
    return;
  }
  std::move(m_history.begin() + static_cast<std::ptrdiff_t>(count), m_history.end(), m_history.begin());
  std::copy(samples, samples + count, m_history.end() - static_cast<std::ptrdiff_t>(count));
}

float CSoundAnalyzer::MagnitudeAt(double bin) const {
  const auto low = static_cast<size_t>(bin);
  // Past the second-to-last bin, the last bin is returned.
  if (low + 1 >= m_magnitude.size()) return m_magnitude.back();
  const auto part = static_cast<float>(bin - static_cast<double>(low));
  return m_magnitude[low] * (1.0f - part) + m_magnitude[low + 1] * part;
}

SoundFrame CSoundAnalyzer::Analyse(const Tint& tint) {
  // Non-finite input (a broken source) counts as silence.
  for (unsigned i = 0; i < m_nWindow; ++i) {
    const float sample = std::isfinite(m_history[i]) ? m_history[i] : 0.0f;
    m_pFft->input[i] = sample * m_hann[i];
  }
  fftwf_execute(m_pFft->plan);
  for (size_t k = 0; k < m_magnitude.size(); ++k) {
    const float re = m_pFft->output[k][0];
    const float im = m_pFft->output[k][1];
    m_magnitude[k] = std::sqrt(re * re + im * im) * m_fNormal;
  }

  SoundFrame frame;
  std::array<float, 3> peak{};  // bass, middle, treble
  // At 48000 Hz with a 4096-point FFT, 1 Hz is about 0.085 bins, so bins are about 11.7 Hz apart.
  const double binsPerHz = static_cast<double>(m_nFftSize) / m_nRate;
  for (unsigned b = 0; b < kSpectrumBands; ++b) {
    const double low = m_bands.Edge(b) * binsPerHz;
    const double high = m_bands.Edge(b + 1) * binsPerHz;
    // The loudest bin inside the band, or the spectrum read at its middle
    // when the band is narrower than a bin.
    float magnitude = 0.0f;
    // Takes the bins k with low <= k < high. A band from 40 to 45 Hz spans 3.41 to 3.84 bins,
    // which holds none, so it reads between bins 3 and 4 at their geometric mean of 3.62.
    const auto first = static_cast<size_t>(std::ceil(low));
    const auto end = std::min(static_cast<size_t>(std::ceil(high)), m_magnitude.size());
    if (first < end)
      magnitude = *std::max_element(m_magnitude.begin() + static_cast<std::ptrdiff_t>(first),
                                    m_magnitude.begin() + static_cast<std::ptrdiff_t>(end));
    else
      magnitude = MagnitudeAt(std::sqrt(low * high));
    frame.spectrum[b] = SpectrumValue(magnitude);
    const double centreHz = std::sqrt(m_bands.Edge(b) * m_bands.Edge(b + 1));
    // The band's geometric centre decides which of the three ranges its magnitude can raise.
    const size_t range = centreHz < kBassTopHz ? 0 : (centreHz < kMiddleTopHz ? 1 : 2);
    peak[range] = std::max(peak[range], magnitude);
  }
  FillLevels({ToDb(peak[0]), ToDb(peak[1]), ToDb(peak[2])}, tint, frame.levels);
  return frame;
}

}  // namespace tarn::audio
