/*
 * Reads and writes the colour picker's settings inside the "coloroptioninfo" object of a parsed
 * JSON file, converting colours to and from eight-digit hex text. The readers go through
 * JsonMember and drop anything malformed. The writers create or replace only the root object, the
 * slot array and the slot entries they touch, and leave other members and untouched slots as the
 * file had them.
 */
#include "lighting/colour_options_file.h"

#include <cstdio>

#include "profile/json_file.h"

namespace tarn::lighting {

namespace {
constexpr const char* kRoot = "coloroptioninfo";
constexpr const char* kPresets = "palletDialogcoloroption";
constexpr const char* kPresetSelection = "palletDialogcoloroption_selectitem";
constexpr const char* kFavourites = "palletDialogcollectcoloroption";
constexpr const char* kFavouriteSelection = "palletDialogcollectcoloroption_selectitem";
constexpr const char* kColour = "color";
constexpr const char* kUserData = "UserData";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The array member of the root for writing, at least kColourSlots long.
Json::Value& SlotArray(Json::Value& file, const char* key) {
  Json::Value& root = JsonObjectMember(file, kRoot);
  Json::Value& array = JsonObjectMember(root, key);
  if (!array.isArray()) array = Json::Value(Json::arrayValue);
  return array;
}

Json::Value& SlotEntry(Json::Value& array, unsigned i) {
  Json::Value& entry = JsonArrayElement(array, i);
  if (!entry.isObject()) entry = Json::Value(Json::objectValue);
  return entry;
}
}  // namespace

std::string FormatColourHex(uint32_t colour) {
  // Eight hex digits plus the terminating null.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", colour);
  return text;
}

std::optional<uint32_t> ParseColourHex(const std::string& text) {
  // The cap of eight digits keeps the shifted value within 32 bits; "ff" yields 0xFF, and "0x1"
  // fails on the 'x'.
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(d);
  }
  return value;
}

bool FavouriteSlot::HoldsColour() const { return userData == "1"; }

std::optional<int> ReadPresetSelection(const Json::Value& file) {
  const Json::Value& value = JsonMember(JsonMember(file, kRoot), kPresetSelection);
  // Booleans are rejected explicitly, and only integral values from 0 to 19 become a selection.
  if (!value.isIntegral() || value.isBool()) return std::nullopt;
  const int64_t n = JsonAsInt64(value, -1);
  if (n < 0 || n >= kColourSlots) return std::nullopt;
  return static_cast<int>(n);
}

std::array<std::optional<FavouriteSlot>, kColourSlots> ReadFavourites(const Json::Value& file) {
  std::array<std::optional<FavouriteSlot>, kColourSlots> slots;
  const Json::Value& array = JsonMember(JsonMember(file, kRoot), kFavourites);
  // Stops at whichever is shorter, the array or the twenty slots. A slot whose "color" is missing
  // or not hex stays empty even when its entry exists.
  for (unsigned i = 0; i < kColourSlots && i < JsonArraySize(array); ++i) {
    const Json::Value& entry = JsonElement(array, i);
    const std::optional<uint32_t> colour = ParseColourHex(JsonString(entry, kColour));
    if (!colour) continue;
    slots[i] = FavouriteSlot{*colour, JsonString(entry, kUserData)};
  }
  return slots;
}

void WritePresets(Json::Value& file, const std::array<std::optional<uint32_t>, kColourSlots>& colours, int selection) {
  Json::Value& array = SlotArray(file, kPresets);
  // Slots without a colour are skipped, so their existing entries survive the save.
  for (unsigned i = 0; i < kColourSlots; ++i)
    if (colours[i]) SlotEntry(array, i)[kColour] = FormatColourHex(*colours[i]);
  // The selection is written as given; ReadPresetSelection later drops values outside 0-19.
  file[kRoot][kPresetSelection] = selection;
}

void WriteFavourites(Json::Value& file, const std::array<std::optional<FavouriteSlot>, kColourSlots>& slots,
                     int filling) {
  Json::Value& array = SlotArray(file, kFavourites);
  for (unsigned i = 0; i < kColourSlots; ++i) {
    if (!slots[i]) continue;
    Json::Value& entry = SlotEntry(array, i);
    entry[kColour] = FormatColourHex(slots[i]->colour);
    entry[kUserData] = slots[i]->userData;
  }
  file[kRoot][kFavouriteSelection] = filling;
}

}  // namespace tarn::lighting
