#pragma once
// The keyboard settings carried in the three stage words ("SystemStages"):
// each field is one half of one word.
#include <cstdint>

#include "profile/profile_records.h"

namespace tarn {

enum class StageField { Repeat, RepeatDelay, Key6Flag, PollingRate, WFlag, WinFlag };

uint16_t GetStageField(const StageWords& words, StageField field);
void SetStageField(StageWords& words, StageField field, uint16_t value);

}  // namespace tarn
