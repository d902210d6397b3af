/*
 * Tests the colour options file. It covers eight-digit hex colour strings, and reading and writing
 * the preset list, the favourites list and their selected slots inside the coloroptioninfo object.
 * Readers treat any malformed part as missing rather than failing. Writers replace only the keys
 * they own and keep the others.
 */
#include "lighting/colour_options_file.h"

#include <gtest/gtest.h>

#include "profile/json_file.h"

namespace tarn::lighting {
namespace {

TEST(ColourOptionsFile, HexIsEightUpperCaseDigitsAndReadsStrictly) {
  // Output is always zero-padded to eight upper-case digits.
  EXPECT_EQ(FormatColourHex(0xFF00FF80), "FF00FF80");
  EXPECT_EQ(FormatColourHex(0x1A), "0000001A");
  const struct {
    const char* text;
    std::optional<uint32_t> value;
  } rows[] = {
      {"FF00FF80", 0xFF00FF80},   {"ff00ff80", 0xFF00FF80},    {"1A", 0x1A},
      {"", std::nullopt},         {"FF00FF801", std::nullopt}, {"0xFF", std::nullopt},
      {"GG000000", std::nullopt}, {"-1", std::nullopt},        {"FF 00", std::nullopt},
  };
  // Parsing takes one to eight hex digits in either case and rejects empty text, a ninth digit, a
  // 0x prefix, a sign or a space.
  for (const auto& row : rows) EXPECT_EQ(ParseColourHex(row.text), row.value) << row.text;
}

TEST(ColourOptionsFile, BrokenFilesReadAsMissingParts) {
  Json::Value file;
  ASSERT_TRUE(ParseJsonText(R"({"coloroptioninfo": {
      "palletDialogcoloroption_selectitem": "7",
      "palletDialogcollectcoloroption": [
        {"color": "FF112233", "UserData": "1"},
        {"color": 12, "UserData": "1"},
        {"color": "XYZ", "UserData": "1"},
        "not an object",
        {"color": "FFFFFFFF", "UserData": ""}
      ]}})",
                            file));
  // The selection must be a number, so the string "7" gives no selection.
  EXPECT_FALSE(ReadPresetSelection(file)) << "a string is not a slot number";
  // A favourite with a non-string colour, bad hex or a non-object entry reads as an empty slot.
  auto slots = ReadFavourites(file);
  ASSERT_TRUE(slots[0]);
  EXPECT_EQ(slots[0]->colour, 0xFF112233u);
  // UserData "1" marks a slot that holds its colour; with empty UserData the slot exists and its
  // colour parses, but it holds none.
  EXPECT_TRUE(slots[0]->HoldsColour());
  EXPECT_FALSE(slots[1]);
  EXPECT_FALSE(slots[2]);
  EXPECT_FALSE(slots[3]);
  ASSERT_TRUE(slots[4]);
  EXPECT_FALSE(slots[4]->HoldsColour());
  // Slots past the end of the array read as empty.
  for (unsigned i = 5; i < kColourSlots; ++i) EXPECT_FALSE(slots[i]) << "short array";

  // A non-object coloroptioninfo, a non-object root and an out-of-range selection of 25 each give
  // no selection and no favourites.
  for (const char* text : {R"({"coloroptioninfo": []})", R"([1,2])",
                           R"({"coloroptioninfo": {"palletDialogcoloroption_selectitem": 25}})"}) {
    Json::Value bad;
    ASSERT_TRUE(ParseJsonText(text, bad));
    EXPECT_FALSE(ReadPresetSelection(bad)) << text;
    for (const auto& slot : ReadFavourites(bad)) EXPECT_FALSE(slot) << text;
  }
}

TEST(ColourOptionsFile, SavesWriteTheirPartsAndKeepTheRest) {
  Json::Value file;
  // The preset key holds a string instead of an array, and "other" must survive both writes.
  ASSERT_TRUE(ParseJsonText(R"({"coloroptioninfo": {"palletDialogcoloroption": "broken", "other": 5}})", file));
  std::array<std::optional<uint32_t>, kColourSlots> presets;
  // Each preset differs only in its low byte, so slot 13 is 0xFF00000D.
  for (unsigned i = 0; i < kColourSlots; ++i) presets[i] = 0xFF000000u + i;
  WritePresets(file, presets, 7);
  std::array<std::optional<FavouriteSlot>, kColourSlots> favourites;
  favourites[3] = FavouriteSlot{0xFFABCDEF, "1"};
  // Only slot 3 is filled; a selection of -1 is written as it is.
  WriteFavourites(file, favourites, -1);

  const Json::Value& root = file["coloroptioninfo"];
  EXPECT_EQ(root["other"].asInt(), 5);
  // The broken string has been replaced by a full array of presets.
  ASSERT_EQ(root["palletDialogcoloroption"].size(), 20u);
  EXPECT_EQ(root["palletDialogcoloroption"][13]["color"].asString(), "FF00000D");
  EXPECT_EQ(root["palletDialogcoloroption_selectitem"].asInt(), 7);
  EXPECT_EQ(root["palletDialogcollectcoloroption_selectitem"].asInt(), -1);
  EXPECT_EQ(ReadPresetSelection(file), 7);
  auto back = ReadFavourites(file);
  ASSERT_TRUE(back[3]);
  EXPECT_EQ(back[3]->colour, 0xFFABCDEFu);
  EXPECT_TRUE(back[3]->HoldsColour());
}

}  // namespace
}  // namespace tarn::lighting

namespace tarn::lighting {
namespace {

TEST(ColourOptionsFile, TheShippedFileHoldsTwentyPresetsAndEmptyFavourites) {
  const Json::Value file = ReadJsonFile(std::string(TARN_SOURCE_DIR) + "/DefaultData/" + kColourOptionsFile);
  EXPECT_EQ(ReadPresetSelection(file), 4);
  const Json::Value& presets = file["coloroptioninfo"]["palletDialogcoloroption"];
  ASSERT_EQ(presets.size(), kColourSlots);
  for (const Json::Value& p : presets) {
    EXPECT_EQ(p["color"].asString().size(), 8u);
    // Each shipped colour is already in canonical form: parsing it and formatting it again gives
    // the same text.
    EXPECT_EQ(FormatColourHex(ParseColourHex(p["color"].asString()).value_or(0)), p["color"].asString());
  }
  for (const auto& slot : ReadFavourites(file)) {
    // Every favourite slot is present but holds no colour.
    ASSERT_TRUE(slot);
    EXPECT_FALSE(slot->HoldsColour());
  }
}

}  // namespace
}  // namespace tarn::lighting

#include "lighting/colour_edit.h"

namespace tarn::lighting {
namespace {

TEST(ColourEdit, TypedComponentsStayInsideAByte) {
  const struct {
    const char* text;
    uint8_t value;
    const char* rewrite;
  } rows[] = {
      {"128", 128, ""},   {"300", 255, "255"}, {"-5", 0, "0"},     {"", 0, "0"},
      {"255", 255, ""},   {"0", 0, ""},        {"007", 7, "7"},    {"12ab", 12, "12"},
      {"abc", 0, "0"},    {"99999999999999999999999", 255, "255"}, {" 42", 42, "42"},
      {"-0", 0, "0"},
  };
  // Typed text clamps into 0 to 255. Leading digits are read and a leading space skipped; text
  // with no digits reads as 0, and overflow reads as 255. Rewrite is the text the field should
  // show instead, and it is empty when the typed text is already right.
  for (const auto& row : rows) {
    const ColourComponent c = ParseColourComponent(row.text);
    EXPECT_EQ(c.value, row.value) << row.text;
    EXPECT_EQ(c.rewrite, row.rewrite) << row.text;
  }
  // Alpha 0xFF goes into the top byte, above red, green and blue.
  EXPECT_EQ(OpaqueColour(0x12, 0x34, 0x56), 0xFF123456u);
}

}  // namespace
}  // namespace tarn::lighting
