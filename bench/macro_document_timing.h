#pragma once
// For the benches that compare with the macro documents themselves: one open
// macro read again and written, round after round, in milliseconds.
#include <chrono>
#include <vector>

#include "macro/macro_editor.h"

namespace tarn::bench {

struct DocumentTimings {
  std::vector<double> loads;
  std::vector<double> saves;
};

inline DocumentTimings TimeReloadAndSave(CMacroEditor& editor, int rounds) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  DocumentTimings timings;
  for (int i = 0; i < rounds; ++i) {
    Clock::time_point start = Clock::now();
    editor.Reload();
    timings.loads.push_back(ms(Clock::now() - start));
    start = Clock::now();
    editor.Save();
    timings.saves.push_back(ms(Clock::now() - start));
  }
  return timings;
}

}  // namespace tarn::bench
