/*
 * Each stage field lives in a fixed half of one of the three stage words, found through a table
 * indexed by the enum, so the table's rows must follow StageField's order.
 */
#include "profile/stage_fields.h"

namespace tarn {
namespace {

struct FieldPlace {
  int word;
  bool high;
};

// Indexed by StageField.
constexpr FieldPlace kPlaces[] = {
    {0, false},  // Repeat
    {0, true},   // RepeatDelay
    {1, false},  // Key6Flag
    {1, true},   // PollingRate
    {2, false},  // WFlag
    {2, true},   // WinFlag
};

const FieldPlace& PlaceOf(StageField field) { return kPlaces[static_cast<int>(field)]; }

}  // namespace

uint16_t GetStageField(const StageWords& words, StageField field) {
  const FieldPlace& place = PlaceOf(field);
  uint32_t word = words[static_cast<size_t>(place.word)];
  return place.high ? StageHigh(word) : StageLow(word);
}

void SetStageField(StageWords& words, StageField field, uint16_t value) {
  const FieldPlace& place = PlaceOf(field);
  uint32_t& word = words[static_cast<size_t>(place.word)];
  // The word is rebuilt from its untouched half and the new value, so the other field in that word
  // keeps its value.
  word = place.high ? PackStageWord(StageLow(word), value) : PackStageWord(value, StageHigh(word));
}

}  // namespace tarn
