#pragma once
// CPU time for benches that report a share of one core.
#include <sys/types.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tarn::bench {

// This process, all its threads.
inline double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Another process's threads, from the scheduler's counts in /proc
// (nanoseconds, where utime and stime count whole clock ticks); 0 once it
// is gone.
inline double ProcessCpuSeconds(pid_t pid) {
  double total = 0.0;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "schedstat");
    double ns = 0.0;
    if (stat >> ns) total += ns / 1e9;
  }
  return total;
}

}  // namespace tarn::bench
