/*
 * Tests reading and writing the audio light style settings kept in a device's AudioLightInfo
 * object. It also tests the colour block sent for the current style, and the document that keeps a
 * user copy of the settings file seeded from the shipped default. Reads fall back to defaults per
 * key, and writes put every key back.
 */
#include "lighting/audio_style.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "profile/json_file.h"

namespace tarn::lighting {
namespace {

// The document test writes its files in this folder under the directory named by TARN_TEST_HOME.
std::string TestFolder() { return std::string(std::getenv("TARN_TEST_HOME")) + "/audio_style/"; }

TEST(AudioStyle, ReadsTwentyKeysWithSafeDefaults) {
  Json::Value device;
  Json::Value& info = device["AudioLightInfo"];
  info["nAudioStyle"] = 2;
  // Name keys count from 1, so nStyleName3 fills names[2]. Colour keys use the style index as it
  // is, so nStyleR2 becomes Colour(2, 0).
  info["nStyleName3"] = "Bass";
  info["nStyleR2"] = 7;
  info["nStyleG2"] = 12;   // above 9
  info["nStyleB2"] = -3;   // below 0
  info["nStyleR1"] = "9";  // wrong type
  AudioStyleInfo r = ReadAudioStyleInfo(device);
  EXPECT_EQ(r.style, 2);
  EXPECT_EQ(r.names[2], "Bass");
  EXPECT_EQ(r.names[0], "");
  EXPECT_EQ(r.Colour(2, 0), 7);
  // An out-of-range colour clamps into 0 to 9, and a non-number reads as 0.
  EXPECT_EQ(r.Colour(2, 1), 9);
  EXPECT_EQ(r.Colour(2, 2), 0);
  EXPECT_EQ(r.Colour(1, 0), 0);

  // Any style outside 0 to 3 reads as 0.
  for (int style : {-1, 4, 1000}) {
    info["nAudioStyle"] = style;
    EXPECT_EQ(ReadAudioStyleInfo(device).style, 0) << style;
  }
  EXPECT_EQ(ReadAudioStyleInfo(Json::Value("not an object")), AudioStyleInfo{});

  // A write puts all 20 keys back and reads as it was given.
  r.style = 3;
  r.names = {"a", "b", "c", "d"};
  r.SetColour(3, 1, 5);
  // The target starts as a non-object, to show that writing replaces it.
  Json::Value written("garbage");
  WriteAudioStyleInfo(r, written);
  // The style, four names and twelve colours: the keys of the shipped file.
  const Json::Value shipped = ReadJsonFile(std::string(TARN_SOURCE_DIR) + "/DefaultData/AudioFile.json");
  // The written key set must match the shipped file exactly.
  EXPECT_EQ(written["AudioLightInfo"].getMemberNames(), shipped["Device"]["AudioLightInfo"].getMemberNames());
  EXPECT_EQ(written["AudioLightInfo"]["nStyleG3"].asInt(), 5);
  EXPECT_EQ(written["AudioLightInfo"]["nStyleName4"].asString(), "d");
  EXPECT_EQ(ReadAudioStyleInfo(written), r);
}

TEST(AudioStyle, ColourBlockSendsGreenZeroAsOne) {
  AudioStyleInfo r;
  r.style = 1;
  r.SetColour(1, 0, 0);
  r.SetColour(1, 1, 0);
  r.SetColour(1, 2, 0);
  // Only the current style's three colours go into the block.
  std::vector<uint8_t> block = BuildStyleColourBlock(r);
  ASSERT_EQ(block.size(), 40u);
  EXPECT_EQ(block[0], 0);
  // A green of 0 is sent as 1, while red and blue 0 stay 0; each channel sits in the first byte of
  // its own four-byte field.
  EXPECT_EQ(block[4], 1);
  EXPECT_EQ(block[8], 0);
  r.SetColour(1, 0, 9);
  r.SetColour(1, 1, 4);
  r.SetColour(1, 2, 2);
  block = BuildStyleColourBlock(r);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 12),
            (std::vector<uint8_t>{9, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0}));
  // Every byte after the three colour fields is zero.
  for (std::size_t i = 12; i < block.size(); ++i) EXPECT_EQ(block[i], 0);
}

TEST(AudioStyle, DocumentIsSeededFromTheDefaultAndResetToIt) {
  const std::string folder = TestFolder();
  std::filesystem::create_directories(folder);
  const std::string user = folder + "AudioFile.json";
  const std::string shipped = std::string(TARN_SOURCE_DIR) + "/DefaultData/AudioFile.json";

  CAudioStyleDocument doc(user, shipped);
  doc.Load();
  // Loading copies the shipped file to the user path when the user file is absent.
  ASSERT_TRUE(std::filesystem::exists(user));
  AudioStyleInfo seeded = doc.Get();
  EXPECT_EQ(seeded.names[0], "第一组");
  EXPECT_EQ(seeded.Colour(0, 0), 9);

  AudioStyleInfo edited = seeded;
  edited.style = 2;
  edited.names[1] = "Drums";
  // Set returns 0 on success and saves under "Device", as the next two reads show.
  ASSERT_EQ(doc.Set(edited), 0);
  CAudioStyleDocument again(user, shipped);
  again.Load();
  EXPECT_EQ(again.Get(), edited);
  EXPECT_EQ(ReadAudioStyleInfo(ReadJsonFile(user)["Device"]), edited);

  // Reset returns to the shipped values and saves them, as the fresh load below confirms.
  again.Reset();
  EXPECT_EQ(again.Get(), seeded);
  CAudioStyleDocument third(user, shipped);
  third.Load();
  EXPECT_EQ(third.Get(), seeded);

  // Neither file: style 0, empty names, zero colours; a reset keeps what was
  // there.
  CAudioStyleDocument none(folder + "missing.json", folder + "missing-default.json");
  none.Load();
  EXPECT_EQ(none.Get(), AudioStyleInfo{});
  ASSERT_EQ(none.Set(edited), 0);
  none.Reset();
  EXPECT_EQ(none.Get(), edited);
}

}  // namespace
}  // namespace tarn::lighting
