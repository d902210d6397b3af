#pragma once
// A device whose settings block carries the stage words of the settings
// page (repeat rate and delay, rollover flags, polling rate). Panels ask a
// device for it beside the base's operations; the block itself goes out
// through the base's WriteSettingsRecord.
#include "profile/profile_records.h"

namespace tarn {

class IStageSettings {
 public:
  virtual ~IStageSettings() = default;
  virtual StageWords CurrentStageWords() const = 0;
  // The words of the device's default profile.
  virtual StageWords DefaultStageWords() = 0;
  // Takes the words into the device's state and its profile, and saves it.
  virtual void StoreStageWords(const StageWords& words) = 0;
};

}  // namespace tarn
