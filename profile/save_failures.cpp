/*
 * Keeps one process-wide record, under a mutex, of the listener and of which save kinds are in a
 * run of failures. Every failure is logged, but only the first of a run reaches the listener. The
 * listener is copied under the lock and called after the lock is released, so it can report or set
 * a listener again without deadlocking.
 */
#include "profile/save_failures.h"

#include <cstring>
#include <mutex>

#include "platform/debug_output.h"

namespace tarn {
namespace {

struct State {
  std::mutex mutex;
  SaveFailureListener listener;
  bool failing[3] = {false, false, false};
};

State& Shared() {
  static State state;
  return state;
}

}  // namespace

void SetSaveFailureListener(SaveFailureListener listener) {
  State& state = Shared();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.listener = std::move(listener);
  for (bool& failing : state.failing) failing = false;
}

void ReportSave(SaveKind kind, const std::string& path, bool ok, int error) {
  State& state = Shared();
  SaveFailureListener listener;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    bool& failing = state.failing[static_cast<int>(kind)];
    if (ok) {
      failing = false;
      return;
    }
    DebugOutputF("save of %s failed: %s", path.c_str(), std::strerror(error));
    if (failing) return;
    failing = true;
    listener = state.listener;
  }
  if (listener) listener(SaveFailure{kind, path, error});
}

std::string SaveFailureReason(const SaveFailure& failure) {
  // An error of 0 falls back to EIO, so the reason never reads as the success message.
  return std::string(std::strerror(failure.error != 0 ? failure.error : EIO)) + ": " + failure.path;
}

}  // namespace tarn
