// The profile list: its naming rules, limits and file effects, and how it
// copes with a list file that was damaged or written by someone else.
#include "profile/profile_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "profile/json_file.h"
#include "profile/keyboard_profile.h"
#include "profile/profile_file.h"
#include "profile/save_failures.h"
#include "tests/profile/scratch.h"

namespace tarn {
namespace {

using test::ReadText;
using test::ScratchFolder;
using test::WriteText;

// Each test gets a scratch root with a user folder for the list and profile files, a default
// profile beside it, and UUIDs that follow creation order.
class ProfileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = ScratchFolder();
    m_user = m_root + "user/";
    std::filesystem::create_directories(m_user);
    m_default = m_root + "default.Json";
    Json::Value def(Json::objectValue);
    def["profilename"] = "default";
    def["profileUUID"] = "0";
    def["Device"][0]["LightInfo"]["Light"] = 4;
    // The default's CustomEQNameInfo is the string "factory", which the reset test uses to tell
    // default data from kept data.
    def["Device"][0]["CustomEQNameInfo"] = "factory";
    ASSERT_EQ(WriteJsonFile(def, m_default), 0);
    // Device type 1; the reset test also runs with 7 to see the other behaviour.
    m_list.SetDeviceType(1);
    m_list.SetFolders(m_user, m_default);
    // Predictable, distinct UUIDs in creation order.
    m_list.SetUuidSource([this] { return "2024_01_01_00_00_00_" + std::to_string(100 + m_next++); });
  }
  // The list file is ProfileList.ini in the user folder, read as JSON.
  Json::Value ListFile() { return ReadJsonFile(m_user + "ProfileList.ini"); }
  void WriteListFile(const std::string& text) { WriteText(m_user + "ProfileList.ini", text); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : m_list.Entries()) names.push_back(e.name);
    return names;
  }
  // Entries with the given names, through the list's own operations.
  void MakeProfiles(const std::vector<std::string>& names) {
    // Load creates profile1, which is renamed to the first name; each further name is added and
    // renamed, and every step is asserted.
    ASSERT_TRUE(m_list.Load());
    ASSERT_EQ(m_list.Rename(0, names[0]), kRenameDone);
    for (size_t i = 1; i < names.size(); ++i) {
      int index = m_list.Add();
      ASSERT_GE(index, 0);
      ASSERT_EQ(m_list.Rename(index, names[i]), kRenameDone);
    }
  }

  std::string m_root, m_user, m_default;
  // SetUp never resets this counter, so rerunning SetUp in one test keeps giving new UUIDs.
  int m_next = 0;
  CProfileList m_list;
};

// An empty user folder: Load makes one entry named profile1 with the first UUID (counter 100). It
// writes the list with selection 0, link flag 0 and an empty link name, and writes the profile
// from the default under that name and UUID.
TEST_F(ProfileListTest, FreshFolderGetsProfile1MadeFromTheDefault) {
  ASSERT_TRUE(m_list.Load());
  ASSERT_EQ(m_list.Count(), 1);
  EXPECT_EQ(m_list.Entries()[0].name, "profile1");
  EXPECT_EQ(m_list.GetSelectedUUID(), "2024_01_01_00_00_00_100");
  Json::Value list = ListFile();
  EXPECT_EQ(list["profileselect"].asInt(), 0);
  EXPECT_EQ(list["profilelist"][0]["profileUUID"].asString(), "2024_01_01_00_00_00_100");
  EXPECT_EQ(list["profilelist"][0]["profileislink"].asInt(), 0);
  EXPECT_EQ(list["profilelist"][0]["profilelinkmame"].asString(), "");
  Json::Value profile = ReadJsonFile(m_list.ProfileFilePath(0));
  EXPECT_EQ(profile["profilename"].asString(), "profile1");
  EXPECT_EQ(profile["profileUUID"].asString(), "2024_01_01_00_00_00_100");
  EXPECT_EQ(profile["Device"][0]["LightInfo"]["Light"].asInt(), 4);
}

// Add takes the lowest free profileN, compared without case. Copy appends " copy" until the name
// is unused, also without case. Import names the entry after the file stem and ignores the name
// inside: "Game" taken gives "Game(1)", and that taken too gives "Game(1)(2)".
TEST_F(ProfileListTest, NamingRules) {
  struct Case {
    std::vector<std::string> present;
    std::string op;  // "add", "copy" (of the first), "import Game.json"
    std::string expected;
  } cases[] = {
      {{"profile1", "Profile3"}, "add", "profile2"},
      {{"profile1", "PROFILE2"}, "add", "profile3"},
      {{"A", "A copy"}, "copy", "A copy copy"},
      {{"A", "a COPY", "A copy copy"}, "copy", "A copy copy copy"},
      {{"x"}, "import", "Game"},
      {{"x", "game"}, "import", "Game(1)"},
      {{"x", "Game", "Game(1)"}, "import", "Game(1)(2)"},
  };
  for (const Case& c : cases) {
    // Rerunning SetUp resets the folders and the list for each case.
    SetUp();
    MakeProfiles(c.present);
    int index = -1;
    if (c.op == "add") index = m_list.Add();
    if (c.op == "copy") index = m_list.Copy(0);
    if (c.op == "import") {
      Json::Value doc(Json::objectValue);
      doc["profilename"] = "inside";
      doc["profileUUID"] = "whatever";
      WriteJsonFile(doc, m_root + "Game.json");
      index = m_list.Import(m_root + "Game.json");
    }
    ASSERT_GE(index, 0) << c.expected;
    EXPECT_EQ(m_list.Entries()[static_cast<size_t>(index)].name, c.expected);
    // The profile file must carry the same name as the list entry.
    EXPECT_EQ(ReadJsonFile(m_list.ProfileFilePath(index))["profilename"].asString(), c.expected);
  }
}

// Add refuses a 51st entry and returns -1, while Copy and Import still append, taking the list
// file to 52 entries.
TEST_F(ProfileListTest, AddStopsAtFiftyButCopyAndImportDoNot) {
  ASSERT_TRUE(m_list.Load());
  for (int i = 1; i < 50; ++i) ASSERT_GE(m_list.Add(), 0) << i;
  EXPECT_EQ(m_list.Count(), 50);
  EXPECT_EQ(m_list.Add(), -1);
  EXPECT_EQ(m_list.Count(), 50);
  EXPECT_EQ(m_list.Copy(3), 50);
  WriteJsonFile(ReadJsonFile(m_list.ProfileFilePath(0)), m_root + "Game.json");
  EXPECT_EQ(m_list.Import(m_root + "Game.json"), 51);
  EXPECT_EQ(JsonArraySize(ListFile()["profilelist"]), 52u);
}

// After Select(0), Add stores the new index 2 both in the file and in GetSelected, yet
// GetSelectedUUID stays on the profile in use, entry 0.
TEST_F(ProfileListTest, AddStoresTheNewProfileAsSelectedButKeepsTheOneInUse) {
  MakeProfiles({"a", "b"});
  ASSERT_TRUE(m_list.Select(0));
  ASSERT_EQ(m_list.Add(), 2);
  EXPECT_EQ(ListFile()["profileselect"].asInt(), 2);
  EXPECT_EQ(m_list.GetSelected(), 2);
  EXPECT_EQ(m_list.GetSelectedUUID(), m_list.Entries()[0].uuid);
  // A copy leaves the stored selection where it was.
  ASSERT_EQ(m_list.Copy(0), 3);
  EXPECT_EQ(ListFile()["profileselect"].asInt(), 2);
}

// A lone profile cannot be deleted, and its file stays. With three, deleting selected entry 0
// records 0; then deleting index 1, the last of the remaining two, records 0.
TEST_F(ProfileListTest, DeleteNeedsTwoAndRecordsTheNeighbour) {
  ASSERT_TRUE(m_list.Load());
  EXPECT_FALSE(m_list.Delete(0));
  EXPECT_EQ(m_list.Count(), 1);
  EXPECT_TRUE(std::filesystem::exists(m_list.ProfileFilePath(0)));

  m_list.Add();
  m_list.Add();
  struct Case {
    int deleted;
    int recorded;
  } cases[] = {{0, 0}, {1, 0}};
  for (const Case& c : cases) {
    std::string gone = m_list.ProfileFilePath(c.deleted);
    ASSERT_TRUE(m_list.Select(c.deleted));
    ASSERT_TRUE(m_list.Delete(c.deleted));
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_EQ(ListFile()["profileselect"].asInt(), c.recorded);
  }
  EXPECT_EQ(m_list.Count(), 1);
}

// Delete succeeds even when there is no file left to remove.
TEST_F(ProfileListTest, DeletingAProfileWhoseFileIsGoneStillRemovesIt) {
  MakeProfiles({"a", "b"});
  std::filesystem::remove(m_list.ProfileFilePath(1));
  EXPECT_TRUE(m_list.Delete(1));
  EXPECT_EQ(Names(), std::vector<std::string>{"a"});
}

// A blank or whitespace-only name is refused. A case-insensitive clash with another entry is
// refused as taken, while a case change of the entry's own name is allowed. Names are stored
// untrimmed, and each result is checked in both the list file and the profile file.
TEST_F(ProfileListTest, RenameResults) {
  MakeProfiles({"Alpha", "Beta"});
  ASSERT_TRUE(m_list.Select(0));
  struct Case {
    std::string name;
    int result;
    std::string stored;
  } cases[] = {
      {"  ", kRenameBlank, "Alpha"},
      {"\t", kRenameBlank, "Alpha"},
      {"beta", kRenameTaken, "Alpha"},
      {"ALPHA", kRenameDone, "ALPHA"},
      {" Gamma ", kRenameDone, " Gamma "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_list.Rename(0, c.name), c.result) << c.name;
    EXPECT_EQ(ListFile()["profilelist"][0]["profilename"].asString(), c.stored);
    EXPECT_EQ(ReadJsonFile(m_list.ProfileFilePath(0))["profilename"].asString(), c.stored);
  }
  EXPECT_EQ(m_list.Rename(2, "Delta"), kRenameFailed) << "no such entry";
}

TEST_F(ProfileListTest, RenamingAProfileWhoseFileDoesNotReadKeepsTheFile) {
  MakeProfiles({"A", "B"});
  // A damaged file gets the default under the new name, and is kept aside.
  const std::string damaged = m_list.ProfileFilePath(0);
  // Rename rewrites the profile file under the new name. When the text does not parse, it goes to
  // the backup and the file is rebuilt from the default (Light 4).
  WriteText(damaged, "{ \"Device\": [ cut off");
  ASSERT_EQ(m_list.Rename(0, "C"), kRenameDone);
  EXPECT_EQ(ReadText(BackupPathFor(damaged)), "{ \"Device\": [ cut off");
  Json::Value renamed = ReadJsonFile(damaged);
  EXPECT_EQ(renamed["profilename"].asString(), "C");
  EXPECT_EQ(renamed["Device"][0]["LightInfo"]["Light"].asInt(), 4);
  // One that cannot be read at all is left alone; the list holds the name.
  const std::string unreadable = m_list.ProfileFilePath(1);
  std::filesystem::remove(unreadable);
  // A directory where the profile file belongs cannot be read as a file. Rename still succeeds on
  // the list and leaves the directory untouched.
  std::filesystem::create_directories(unreadable + "/inside");
  ASSERT_EQ(m_list.Rename(1, "D"), kRenameDone);
  EXPECT_TRUE(std::filesystem::exists(unreadable + "/inside"));
  EXPECT_EQ(ListFile()["profilelist"][1]["profilename"].asString(), "D");
}

// Copy duplicates the file's current settings under the new entry's UUID, and Export writes the
// file's content with its name.
TEST_F(ProfileListTest, CopyCarriesSettingsExportWritesTheProfileAsLoaded) {
  MakeProfiles({"A"});
  Json::Value changed = ReadJsonFile(m_list.ProfileFilePath(0));
  changed["Device"][0]["LightInfo"]["Light"] = 1;
  WriteJsonFile(changed, m_list.ProfileFilePath(0));
  int copy = m_list.Copy(0);
  Json::Value copied = ReadJsonFile(m_list.ProfileFilePath(copy));
  EXPECT_EQ(copied["Device"][0]["LightInfo"]["Light"].asInt(), 1);
  EXPECT_EQ(copied["profileUUID"].asString(), m_list.Entries()[1].uuid);

  ASSERT_TRUE(m_list.Export(0, m_root + "out.json"));
  Json::Value out = ReadJsonFile(m_root + "out.json");
  EXPECT_EQ(out["profilename"].asString(), "A");
  EXPECT_EQ(out["Device"][0]["LightInfo"]["Light"].asInt(), 1);

  // A profile whose file does not read exports (and copies) as the default
  // profile under its own name, never as null.
  WriteText(m_list.ProfileFilePath(0), "{ broken");
  ASSERT_TRUE(m_list.Export(0, m_root + "broken.json"));
  Json::Value fallback = ReadJsonFile(m_root + "broken.json");
  ASSERT_TRUE(fallback.isObject());
  EXPECT_EQ(fallback["profilename"].asString(), "A");
  EXPECT_EQ(fallback["Device"][0]["LightInfo"]["Light"].asInt(), 4);
  // A copy of a profile whose file is broken also starts from the default.
  int second = m_list.Copy(0);
  EXPECT_EQ(ReadJsonFile(m_list.ProfileFilePath(second))["Device"][0]["LightInfo"]["Light"].asInt(), 4);
}

// An object without profileUUID and a non-object root are both refused with -1, and the count
// stays at 1.
TEST_F(ProfileListTest, ImportTakesTheFileNameAndRefusesOtherDocuments) {
  ASSERT_TRUE(m_list.Load());
  WriteText(m_root + "NoUuid.json", R"({"profilename":"x"})");
  WriteText(m_root + "Array.json", "[1,2]");
  EXPECT_EQ(m_list.Import(m_root + "NoUuid.json"), -1);
  EXPECT_EQ(m_list.Import(m_root + "Array.json"), -1);
  EXPECT_EQ(m_list.Count(), 1);
}

// Reset restores the default's settings under the profile's own name. For device type 7 the two
// custom equaliser keys are carried over from the profile; for type 1 they come from the default,
// where CustomEQHzValueInfo is absent and reads as an empty string.
TEST_F(ProfileListTest, ResetKeepsOnlyAHeadsetsEqualiser) {
  for (int type : {1, 7}) {
    SetUp();
    m_list.SetDeviceType(type);
    MakeProfiles({"mine"});
    Json::Value doc = ReadJsonFile(m_list.ProfileFilePath(0));
    doc["Device"][0]["CustomEQNameInfo"] = "my names";
    doc["Device"][0]["CustomEQHzValueInfo"] = "my curve";
    doc["Device"][0]["LightInfo"]["Light"] = 0;
    WriteJsonFile(doc, m_list.ProfileFilePath(0));
    ASSERT_TRUE(m_list.Reset(0));
    Json::Value reset = ReadJsonFile(m_list.ProfileFilePath(0));
    EXPECT_EQ(reset["profilename"].asString(), "mine");
    EXPECT_EQ(reset["Device"][0]["LightInfo"]["Light"].asInt(), 4);
    EXPECT_EQ(reset["Device"][0]["CustomEQNameInfo"].asString(), type == 7 ? "my names" : "factory");
    EXPECT_EQ(reset["Device"][0]["CustomEQHzValueInfo"].asString(), type == 7 ? "my curve" : "");
  }
}

// A stored selection that is out of range, a string, 1.5e3, a boolean or an array selects entry 0;
// a plain 1 selects the second entry.
TEST_F(ProfileListTest, StoredSelectionOutsideTheListOrOfWrongTypeSelectsTheFirst) {
  for (const char* select : {"5", "-1", "\"1\"", "1.5e3", "true", "[1]"}) {
    SetUp();
    WriteListFile(std::string(R"({"profilelist":[{"profilename":"a","profileUUID":"u1"},)"
                              R"({"profilename":"b","profileUUID":"u2"}],"profileselect":)") +
                  select + "}");
    ASSERT_TRUE(m_list.Load()) << select;
    EXPECT_EQ(m_list.GetSelected(), 0) << select;
    EXPECT_EQ(m_list.GetSelectedUUID(), "u1") << select;
  }
  WriteListFile(R"({"profilelist":[{"profilename":"a","profileUUID":"u1"},)"
                R"({"profilename":"b","profileUUID":"u2"}],"profileselect":1})");
  ASSERT_TRUE(m_list.Load());
  EXPECT_EQ(m_list.GetSelectedUUID(), "u2");
}

// UUIDs that climb to a parent, hold separators or control characters, are empty, non-string or
// null, or repeat one already used are each replaced. Every UUID ends up a plain file stem,
// unique, and naming a file in the user folder.
TEST_F(ProfileListTest, UnsafeOrMissingUuidsGetFreshOnesAndNothingLeavesTheFolder) {
  // A file beside the user folder that a crafted list would point at.
  WriteText(m_root + "victim.Json", R"({"keep":1})");
  const std::string uuids[] = {R"("../victim")", R"("")", R"("a/b")", R"("a\\b")", R"("x\u0001y")", "7", "null",
                               R"("..")",        R"("ok")"};
  std::string text = R"({"profileselect":0,"profilelist":[)";
  for (size_t i = 0; i < std::size(uuids); ++i) {
    text += (i ? "," : "") + std::string(R"({"profilename":"p)") + std::to_string(i) + R"(","profileUUID":)" +
            uuids[i] + "}";
  }
  // The tenth entry repeats "ok"; the first holder keeps it, as entry 8 shows.
  text += R"(,{"profilename":"twin","profileUUID":"ok"}]})";
  WriteListFile(text);
  ASSERT_TRUE(m_list.Load());
  ASSERT_EQ(m_list.Count(), 10);
  std::set<std::string> seen;
  for (int i = 0; i < m_list.Count(); ++i) {
    const std::string& uuid = m_list.Entries()[static_cast<size_t>(i)].uuid;
    EXPECT_TRUE(IsPlainFileStem(uuid)) << uuid;
    EXPECT_TRUE(seen.insert(uuid).second) << "shared " << uuid;
    EXPECT_EQ(std::filesystem::path(m_list.ProfileFilePath(i)).parent_path(),
              std::filesystem::path(m_user).parent_path());
  }
  EXPECT_EQ(m_list.Entries()[8].uuid, "ok");
  // The repaired list is what is stored.
  EXPECT_EQ(ListFile()["profilelist"][0]["profileUUID"].asString(), m_list.Entries()[0].uuid);
  // Deleting the entry that named "../victim" touches nothing outside.
  EXPECT_TRUE(m_list.Delete(0));
  // Deleting entry 0 removed only a file inside the user folder; victim.Json beside it keeps its
  // text.
  EXPECT_EQ(ReadText(m_root + "victim.Json"), R"({"keep":1})");
}

// The list text is cut off, so it goes to ProfileList.ini.bak and the list is rebuilt from the
// .Json files. A file that does not parse and the .config file are skipped, and entries follow
// file-stem order. Each takes its stem as UUID even when the file says otherwise, and a
// case-insensitive name clash gets (1).
TEST_F(ProfileListTest, UnparsableListIsKeptAndRebuiltFromTheProfileFiles) {
  WriteText(m_user + "2024_02_01_00_00_00_000.Json", R"({"profilename":"Later","profileUUID":"x"})");
  WriteText(m_user + "2023_12_31_00_00_00_000.Json", R"({"profilename":"Earlier"})");
  WriteText(m_user + "2024_01_15_00_00_00_000.Json", R"({"profilename":"earlier"})");
  WriteText(m_user + "2024_03_01_00_00_00_000.Json", "not json");
  WriteText(m_user + "macro.config", R"({"MacroInfo":[]})");
  WriteListFile("{\"profilelist\": [ oops");
  ASSERT_TRUE(m_list.Load());
  EXPECT_EQ(ReadText(m_user + "ProfileList.ini.bak"), "{\"profilelist\": [ oops");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Earlier", "earlier(1)", "Later"}));
  EXPECT_EQ(m_list.Entries()[0].uuid, "2023_12_31_00_00_00_000");
  EXPECT_EQ(m_list.Entries()[2].uuid, "2024_02_01_00_00_00_000");
  EXPECT_EQ(JsonArraySize(ListFile()["profilelist"]), 3u);
}

// Select writes the index and the UUID; an index past the end fails and leaves the file alone.
TEST_F(ProfileListTest, SelectRecordsIndexAndUuid) {
  MakeProfiles({"a", "b", "c"});
  EXPECT_TRUE(m_list.Select(2));
  EXPECT_EQ(ListFile()["profileselect"].asInt(), 2);
  EXPECT_EQ(m_list.GetSelectedUUID(), m_list.Entries()[2].uuid);
  EXPECT_FALSE(m_list.Select(3));
  EXPECT_EQ(ListFile()["profileselect"].asInt(), 2);

  // Rereading follows the file but keeps the selected UUID.
  Json::Value list = ListFile();
  list["profilelist"].resize(1);
  list["profileselect"] = 0;
  WriteJsonFile(list, m_user + "ProfileList.ini");
  std::string selected = m_list.GetSelectedUUID();
  // Reread loads the one-entry list and returns its count, while GetSelectedUUID still names the
  // profile selected before.
  EXPECT_EQ(m_list.Reread(), 1);
  EXPECT_EQ(m_list.GetSelectedUUID(), selected);
}

// Deleting the selected profile moves the selection to entry 0 at once. A document already loaded
// from the deleted path can no longer save it, and loading it again must not recreate the file, so
// two .Json files remain.
TEST_F(ProfileListTest, ADeletedProfileIsNeverWrittenAgain) {
  MakeProfiles({"a", "b", "c"});
  ASSERT_TRUE(m_list.Select(1));
  const std::string deleted = m_list.ProfileFilePath(1);
  // A document still holding the deleted profile, as a pending switch has it.
  CKeyboardProfiledata pending;
  pending.SetDefaultProfilePath(m_default);
  pending.SetProfilePath(deleted);
  pending.Load();
  ASSERT_TRUE(m_list.Delete(1));
  EXPECT_EQ(m_list.GetSelectedUUID(), m_list.Entries()[0].uuid) << "the selection follows the delete at once";
  EXPECT_NE(pending.Save(), 0);
  pending.Load();
  EXPECT_FALSE(std::filesystem::exists(deleted)) << "an orphan file was made";
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_user))
    files += entry.path().extension() == ".Json" ? 1 : 0;
  EXPECT_EQ(files, 2u);
}

// A listener collects save failures. A directory at the list path makes every list write fail; two
// failing operations give a single report whose reason names the file, and the directory stays.
TEST_F(ProfileListTest, FailedSavesAreSaidOncePerKindUntilOneSucceeds) {
  std::vector<SaveFailure> said;
  SetSaveFailureListener([&said](const SaveFailure& failure) { said.push_back(failure); });
  MakeProfiles({"a", "b"});
  // A folder where the list file belongs: every write of the list fails.
  std::filesystem::remove(m_user + "ProfileList.ini");
  std::filesystem::create_directories(m_user + "ProfileList.ini/inner");
  EXPECT_LT(m_list.Add(), 0);
  EXPECT_FALSE(m_list.Select(0));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].kind, SaveKind::ProfileList);
  EXPECT_NE(SaveFailureReason(said[0]).find("ProfileList.ini"), std::string::npos) << SaveFailureReason(said[0]);
  EXPECT_TRUE(std::filesystem::is_directory(m_user + "ProfileList.ini/inner")) << "what was there stays";

  // A profile file that cannot be written is said once as well.
  CKeyboardProfiledata document;
  // A profile path that is a directory fails both saves but adds only one report, of the Profile
  // kind, counted apart from the list kind.
  document.SetDefaultProfilePath(m_default);
  const std::string blocked = m_user + "blocked.Json";
  std::filesystem::create_directories(blocked + "/inner");
  document.SetProfilePath(blocked);
  EXPECT_NE(document.Save(), 0);
  EXPECT_NE(document.Save(), 0);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[1].kind, SaveKind::Profile);

  // Once a save of the list succeeds, the next failure is said again.
  std::filesystem::remove_all(m_user + "ProfileList.ini");
  // With the directory gone, Add succeeds and reports nothing; that success lets the next list
  // failure be reported again.
  EXPECT_GE(m_list.Add(), 0);
  EXPECT_EQ(said.size(), 2u);
  std::filesystem::remove(m_user + "ProfileList.ini");
  std::filesystem::create_directories(m_user + "ProfileList.ini");
  EXPECT_LT(m_list.Add(), 0);
  EXPECT_EQ(said.size(), 3u);
  // The listener holds a reference to said, which ends with this test, so it is cleared here.
  SetSaveFailureListener({});
}

}  // namespace
}  // namespace tarn
