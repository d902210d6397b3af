#pragma once
// Saves of the user's files must not fail silently. Every save of a profile,
// a profile list or the macro files reports its outcome here; the first
// failure of a kind reaches the listener (the window shows one message with
// the reason), later failures of the same kind stay quiet until a save of
// that kind succeeds again. Any thread may report; the listener runs on the
// reporting thread.
#include <functional>
#include <string>

namespace tarn {

enum class SaveKind { Profile, ProfileList, Macro };

struct SaveFailure {
  SaveKind kind;
  std::string path;
  int error;  // errno value
};

using SaveFailureListener = std::function<void(const SaveFailure&)>;
// An empty function removes the listener.
void SetSaveFailureListener(SaveFailureListener listener);

// ok false: error is the errno value of the failure.
void ReportSave(SaveKind kind, const std::string& path, bool ok, int error);

// The reason shown to the user, in words of the system ("No space left on device").
std::string SaveFailureReason(const SaveFailure& failure);

}  // namespace tarn
