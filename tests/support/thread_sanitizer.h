#pragma once
// Tests that start a program through QProcess are skipped under
// ThreadSanitizer and run in the other builds: Qt starts the child with a
// bare clone(), and this ThreadSanitizer runtime aborts in a child made that
// way ("CHECK failed ... thr->slot"). fork() and posix_spawn(), which the
// other tests and the program use, are fine under it.
#include <gtest/gtest.h>

namespace tarn::test {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

}  // namespace tarn::test

#define TARN_SKIP_QPROCESS_UNDER_TSAN()                                                                    \
  do {                                                                                                     \
    if (::tarn::test::kThreadSanitizer)                                                                    \
      GTEST_SKIP() << "starts a program through QProcess, whose clone() ThreadSanitizer cannot follow"; \
  } while (0)
