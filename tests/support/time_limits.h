#pragma once
// Time limits of waits in tests. A limit only costs time when a test fails,
// so it stretches where everything runs several times slower: under the
// sanitizers, and by TARN_TEST_TIME_SCALE (a whole number) on a loaded machine.
#include <cstdlib>

namespace tarn::test {

inline int TimeScale() {
  int scale = 1;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  scale = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  scale = 4;
#endif
#endif
  if (const char* text = std::getenv("TARN_TEST_TIME_SCALE")) {
    const int asked = std::atoi(text);
    if (asked > 0 && asked <= 100) scale *= asked;
  }
  return scale;
}

inline int ScaledTimeout(int ms) { return ms * TimeScale(); }

}  // namespace tarn::test
