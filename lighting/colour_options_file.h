#pragma once
// The colour picker's file "color_option_info.config": the chosen preset
// slot and the twenty favourite slots, kept from one run to the next.
// Colours are eight upper-case hex digits of the 0xAARRGGBB value. The file
// is the user's to break: members of the wrong type, short arrays and bad
// hex read as missing, and a save replaces only what it writes.
#include <json/json.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tarn::lighting {

inline constexpr unsigned kColourSlots = 20;
inline constexpr const char* kColourOptionsFile = "color_option_info.config";

// "FF00FF80" for 0xFF00FF80.
std::string FormatColourHex(uint32_t colour);
// One to eight hex digits (either case), nothing else.
std::optional<uint32_t> ParseColourHex(const std::string& text);

struct FavouriteSlot {
  uint32_t colour = 0;
  std::string userData;
  // A slot whose user data is "1" (any case) holds a colour.
  bool HoldsColour() const;
};

// The members of the file's "coloroptioninfo".
std::optional<int> ReadPresetSelection(const Json::Value& file);
// The favourite slots that have an entry with a readable "color".
std::array<std::optional<FavouriteSlot>, kColourSlots> ReadFavourites(const Json::Value& file);

// Writes "color" of every given preset slot and the selection.
void WritePresets(Json::Value& file, const std::array<std::optional<uint32_t>, kColourSlots>& colours, int selection);
// Writes "color" and "UserData" of every given favourite and the slot being
// filled.
void WriteFavourites(Json::Value& file, const std::array<std::optional<FavouriteSlot>, kColourSlots>& slots,
                     int filling);

}  // namespace tarn::lighting
