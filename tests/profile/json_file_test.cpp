/*
 * Tests the JSON file layer: the writer's exact styled layout with CRLF line ends, and round trips
 * that keep comments, text that is not UTF-8 and member names containing NUL. The readers must
 * return null or a JsonFileState for anything that is not a whole regular file within the size and
 * nesting limits, and ReadJsonObjectForUpdate must set such files aside as a backup. Writes must
 * replace a file whole, even when killed mid-write, leaving no temporary behind and writing
 * through symlinks. Further tests cover typed accessors that never throw, time-stamp names, UTF-8
 * and wide text conversion, file titles and the removal of stale temporaries.
 */
#include "profile/json_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <filesystem>
#include <regex>

#include "platform/settings_file.h"
#include "profile/profile_file.h"
#include "scratch.h"

namespace tarn {
namespace {

using test::ReadText;
using test::ScratchFolder;
using test::WriteText;

// One Device element holding an int, an array, a string that needs escaping, a null, an empty
// array and multi-byte UTF-8 text, so one comparison with the stored file checks every value
// layout.
Json::Value SmallDocument() {
  Json::Value v;
  Json::Value& s = v["Device"][0];
  s["A"] = 1;
  for (int i = 1; i <= 3; ++i) s["B"].append(i);
  s["C"]["d"] = "x\n\"y";
  s["E"] = Json::Value();
  s["F"] = Json::Value(Json::arrayValue);
  s["G"] = "\xe4\xb8\xad\xe6\x96\x87";
  v["profilename"] = "P";
  return v;
}

TEST(JsonFile, WriterProducesTheStyledLayoutWithCrLf) {
  std::string path = ScratchFolder() + "small.json";
  ASSERT_EQ(WriteJsonFile(SmallDocument(), path), 0);
  EXPECT_EQ(ReadText(path), ReadText(test::SourcePath("tests/profile/data/styled_small.json")));
  // What was written reads back as the same value.
  EXPECT_EQ(ReadJsonFile(path), SmallDocument());
}

// Rewriting three times would show a CR added on each pass as "\r\r" in the comment line.
TEST(JsonFile, RewritingKeepsSingleCrLfInComments) {
  std::string path = ScratchFolder() + "comment.json";
  WriteText(path, "// note\r\n{\r\n   \"a\" : 1\r\n}\r\n");
  Json::Value v = ReadJsonFile(path);
  ASSERT_TRUE(v.isObject());
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(WriteJsonFile(v, path), 0);
    v = ReadJsonFile(path);
  }
  std::string text = ReadText(path);
  EXPECT_EQ(text.find("\r\r"), std::string::npos) << text;
  EXPECT_NE(text.find("// note\r\n"), std::string::npos) << text;
}

// A comment that ends in blanks must not swallow the bracket or member the
// writer puts after it.
TEST(JsonFile, CommentsEndingInBlanksDoNotSwallowWhatFollows) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL in the last document, which a plain literal would end at.
  const std::string documents[] = {
      "{\r\n   \"a\" : [\r\n      {\r\n         \"b\" : \"x\" // note  \r\n      }\r\n   ]\r\n}\r\n",
      "{\r\n   \"a\" : 1, // tab\t\r\n   \"b\" : 2 // last \r\n}\r\n",
      "// before \r\n{\r\n   \"a\" : 1\r\n}\r\n// after \r\n",
      "{\n \"a\" : \"x\" //x\x01\0  \n}\n"s,
  };
  std::string path = ScratchFolder() + "blank_comment.json";
  for (const std::string& document : documents) {
    Json::Value first;
    ASSERT_TRUE(ParseJsonText(document, first)) << document;
    // Two rounds, each compared with the value before it, so a comment that swallowed a bracket or
    // member shows up as a changed value.
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(WriteJsonFile(first, path), 0);
      Json::Value again;
      ASSERT_TRUE(ParseJsonText(ReadText(path), again)) << ReadText(path);
      EXPECT_EQ(again, first) << ReadText(path);
      first = again;
    }
  }
}

TEST(JsonFile, ReaderGivesNullForAnythingThatIsNotWholeJson) {
  std::string folder = ScratchFolder();
  // The reader reports every failure as a null value, so parses is simply whether the result is
  // non-null.
  struct Case {
    const char* name;
    std::string bytes;
    bool parses;
  } cases[] = {
      {"empty", "", false},
      {"garbage", "\x01\x02not json at all", false},
      {"cut off", "{\"Device\" : [ { \"LightInfo\" : { \"Red\" : 1", false},
      {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), false},
      {"too deep by one", std::string(kJsonNestingLimit + 2, '[') + std::string(kJsonNestingLimit + 2, ']'), false},
      {"allowed depth", std::string(kJsonNestingLimit - 1, '[') + std::string(kJsonNestingLimit - 1, ']'), true},
      {"with comments", "/* c */ {\"a\" : 1} // end\n", true},
      {"byte order mark", "\xEF\xBB\xBF{\"a\" : 1}", true},
      {"plain number", "42", true},
      {"text after the root", "{\"a\" : 1} }", false},
      {"white space after the root", "{\"a\" : 1}\r\n\t ", true},
  };
  for (const Case& c : cases) {
    std::string path = folder + "case.json";
    WriteText(path, c.bytes);
    Json::Value v;
    ASSERT_NO_THROW(v = ReadJsonFile(path)) << c.name;
    EXPECT_EQ(!v.isNull(), c.parses) << c.name;
  }
  EXPECT_TRUE(ReadJsonFile(folder + "missing.json").isNull());
  EXPECT_TRUE(ReadJsonFile(folder).isNull());  // a folder is not a file
}

TEST(JsonFile, ReaderTakesLongStringsUpToTheFileLimit) {
  std::string path = ScratchFolder() + "big.json";
  const std::string head = "{\"Device\" : [ { \"name\" : \"", tail = "\" } ] }";
  // The file is exactly kJsonMaxFileSize bytes; the string fills everything between head and tail.
  std::string big(kJsonMaxFileSize - head.size() - tail.size(), 'x');
  WriteText(path, head + big + tail);
  Json::Value v = ReadJsonFile(path);
  EXPECT_EQ(JsonString(JsonElement(JsonMember(v, "Device"), 0), "name").size(), big.size());
  // One byte more and the file is not read at all.
  WriteText(path, head + big + "x" + tail);
  // The state read also resets v to null, so the earlier document does not linger.
  EXPECT_EQ(ReadJsonFileState(path, v), JsonFileState::NotAFile);
  EXPECT_TRUE(v.isNull());
}

TEST(JsonFile, FailedWriteReportsItAndKeepsTheOldFile) {
  std::string folder = ScratchFolder();
  WriteText(folder + "plain", "a file, not a folder");
  // A path below a regular file cannot be created, and an empty path is refused; both report
  // non-zero.
  EXPECT_NE(WriteJsonFile(SmallDocument(), folder + "plain/below.json"), 0);
  EXPECT_NE(WriteJsonFile(SmallDocument(), ""), 0);

  // A folder where the file should be: the rename fails, nothing is lost.
  std::filesystem::create_directories(folder + "taken.json/inner");
  EXPECT_NE(WriteJsonFile(SmallDocument(), folder + "taken.json"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "taken.json/inner"));
  // A failed write must remove the temporary file it made.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "temporary file left behind";
}

TEST(JsonFile, LeftoverTemporaryFileFromACrashDoesNotMatter) {
  std::string folder = ScratchFolder();
  std::string path = folder + "p.json";
  ASSERT_EQ(WriteJsonFile(SmallDocument(), path), 0);
  // A name shaped like the writer's temporary files must neither be read in place of the file nor
  // stop the next write.
  WriteText(path + ".tmp-ABCDEF", "{ half a fi");  // what a crash mid-write leaves
  EXPECT_EQ(ReadJsonFile(path), SmallDocument());
  Json::Value next = SmallDocument();
  next["profilename"] = "Q";
  ASSERT_EQ(WriteJsonFile(next, path), 0);
  EXPECT_EQ(ReadJsonFile(path), next);
}

// The child writes a 3 MB and a 2 MB document in an endless loop until SIGKILL; after each kill,
// at 1, 5, 20 and 40 ms, the file must be one of them whole.
TEST(JsonFile, KillingAWriterMidWriteLeavesAWholeFile) {
  std::string path = ScratchFolder() + "p.json";
  Json::Value a(Json::objectValue), b(Json::objectValue);
  a["Device"][0]["blob"] = std::string(2 * 1024 * 1024, 'a');
  b["Device"][0]["blob"] = std::string(3 * 1024 * 1024, 'b');
  ASSERT_EQ(WriteJsonFile(a, path), 0);
  for (int delayMs : {1, 5, 20, 40}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        WriteJsonFile(b, path);
        WriteJsonFile(a, path);
      }
    }
    usleep(static_cast<useconds_t>(delayMs) * 1000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    Json::Value got = ReadJsonFile(path);
    EXPECT_TRUE(got == a || got == b) << "a cut-off file after " << delayMs << " ms";
  }
}

TEST(JsonFile, TimeStampName) {
  // Month, day, hour, minute and second get two digits and milliseconds three, so 3 becomes "03"
  // and 42 becomes "042".
  EXPECT_EQ(FormatTimeStampName(2024, 3, 5, 9, 7, 3, 42), "2024_03_05_09_07_03_042");
  EXPECT_EQ(FormatTimeStampName(2026, 12, 31, 23, 59, 59, 999), "2026_12_31_23_59_59_999");
  std::string now = MakeTimeStampName();
  EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d_\d{3})"))) << now;
  time_t t = time(nullptr);
  struct tm local {};
  localtime_r(&t, &local);
  // The year must match local time, so the name is built from local rather than UTC time.
  EXPECT_EQ(now.substr(0, 4), std::to_string(local.tm_year + 1900));
}

TEST(JsonFile, WideConversions) {
  struct Case {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"Tarn", L"Tarn"},
      {"\xe7\xac\xac\xe4\xb8\x80\xe7\xbb\x84", L"\x7b2c\x4e00\x7ec4"},  // 第一组
      {"\xc3\xa9", L"\xe9"},
      {"\xf0\x9f\x98\x80", L"\x1F600"},
  };
  // Each case must convert both ways; the four-byte sequence becomes one wide character, which
  // holds on Linux where wchar_t is 32 bits.
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.utf8;
  }
  // Broken sequences become replacement characters; the rest survives.
  EXPECT_EQ(Utf8ToWide("a\xff" "b"), L"a\xFFFD" L"b");
  EXPECT_EQ(Utf8ToWide("a\xe7\xac"), L"a\xFFFD");
  EXPECT_EQ(Utf8ToWide("\xc0\xaf"), L"\xFFFD");  // overlong '/'
  EXPECT_EQ(Utf8ToWide("\xed\xa0\x80x"), L"\xFFFDx");  // a surrogate
}

// The folder part is cut at either '/' or '\' and only the last extension is dropped: "a.b.c"
// gives "a.b", and a trailing slash leaves "".
TEST(JsonFile, FileTitle) {
  struct Case {
    const char* path;
    const char* title;
  } cases[] = {
      {"/home/u/.local/share/Tarn/keyboard/2024_03_05.Json", "2024_03_05"},
      {"C:\\Users\\u\\macro.config", "macro"},
      {"name", "name"},
      {"a.b.c", "a.b"},
      {"folder/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileTitle(c.path), c.title) << c.path;
}

// Each accessor gives a default for a wrong type instead of throwing: 8589934593 is 2^33 + 1, so
// JsonInt keeps the low 32 bits (1), 2.9 truncates to 2, 1e300 gives 0, and the string "7" is not
// parsed as a number.
TEST(JsonFile, AccessorsNeverThrowOnWrongTypes) {
  Json::Value doc;
  ASSERT_TRUE(ParseJsonText(R"({"int": 300, "neg": -1, "big": 8589934593, "real": 2.9, "huge": 1e300,
                                "str": "7", "t": true, "f": false, "obj": {"a": 1}, "arr": [5, 6],
                                "null": null})",
                            doc));
  struct Case {
    const char* key;
    int asInt;
    bool asBool;
    const char* asString;
  } cases[] = {
      {"int", 300, true, ""},   {"neg", -1, true, ""},   {"big", 1, true, ""},     {"real", 2, true, ""},
      {"huge", 0, true, ""},    {"str", 0, false, "7"},  {"t", 1, true, ""},       {"f", 0, false, ""},
      {"obj", 0, false, ""},    {"arr", 0, false, ""},   {"null", 0, false, ""},   {"missing", 0, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonInt(doc, c.key), c.asInt) << c.key;
    EXPECT_EQ(JsonBool(doc, c.key), c.asBool) << c.key;
    EXPECT_EQ(JsonString(doc, c.key), c.asString) << c.key;
  }
  // JsonByte keeps the low 8 bits (300 - 256 = 44) and JsonWord the low 16 bits of 2^33 + 1 (1).
  EXPECT_EQ(JsonByte(doc, "int"), 44);
  EXPECT_EQ(JsonWord(doc, "big"), 1);
  // Members and elements of things that are not objects or arrays.
  for (const char* key : {"int", "str", "arr", "null", "missing"}) {
    EXPECT_TRUE(JsonMember(JsonMember(doc, key), "x").isNull()) << key;
    EXPECT_TRUE(JsonElement(JsonMember(doc, key), 7).isNull()) << key;
  }
  EXPECT_EQ(JsonElement(JsonMember(doc, "arr"), 1).asInt(), 6);
  EXPECT_EQ(JsonArraySize(JsonMember(doc, "obj")), 0u);
  // Writing through a member of the wrong type replaces it.
  JsonObjectMember(doc["str"], "x") = 1;
  EXPECT_EQ(JsonInt(JsonMember(doc, "str"), "x"), 1);
  JsonArrayElement(doc["obj"], 2) = 3;
  EXPECT_EQ(JsonArraySize(JsonMember(doc, "obj")), 3u);
}

// Each odd file must be answered within 2 seconds, so a FIFO must not block the open and /dev/zero
// must not be read endlessly; a read for an update renames all but a folder or a good link to the
// backup path.
TEST(JsonFile, OddFilesAreRefusedAtOnceAndSetAsideWhole) {
  std::string folder = ScratchFolder();
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    JsonFileState state;
    bool setAside;  // renamed to .bak by a read for an update
  } cases[] = {
      {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, JsonFileState::NotAFile, true},
      {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       JsonFileState::NotAFile, true},
      {"a folder", [](const std::string& p) { std::filesystem::create_directories(p + "/inner"); },
       JsonFileState::Folder, false},
      {"a 100 MB file", [](const std::string& p) { std::filesystem::resize_file((WriteText(p, "{"), p), 100u << 20); },
       JsonFileState::NotAFile, true},
      {"text after the root", [](const std::string& p) { WriteText(p, "{\"profilename\" : \"A\"}\n}"); },
       JsonFileState::Damaged, true},
      {"a link to a good file", [folder](const std::string& p) {
         WriteText(folder + "target.json", "{\"a\" : 1}");
         std::filesystem::create_symlink(folder + "target.json", p);
       }, JsonFileState::Read, false},
  };
  for (const Case& c : cases) {
    std::string path = folder + "case.json";
    // Clears what the previous case left, its backup included, so each case starts from an empty
    // name.
    std::filesystem::remove_all(path);
    std::filesystem::remove_all(BackupPathFor(path));
    c.make(path);
    auto start = std::chrono::steady_clock::now();
    Json::Value value;
    EXPECT_EQ(ReadJsonFileState(path, value), c.state) << c.what;
    Json::Value root;
    bool updatable = ReadJsonObjectForUpdate(path, root);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what << " held the reader";
    EXPECT_EQ(updatable, c.state != JsonFileState::Folder) << c.what;
    // symlink_status checks the name itself, so a renamed link counts even when its target does
    // not exist.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(BackupPathFor(path))), c.setAside) << c.what;
    if (c.setAside) {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path))) << c.what;
    }
  }
  EXPECT_EQ(ReadText(folder + "target.json"), "{\"a\" : 1}") << "the linked file is left as it was";
}

TEST(JsonFile, TextThatIsNotUtf8IsWrittenBackAsItWas) {
  std::string path = ScratchFolder() + "p.json";
  // Bytes that are not valid UTF-8 sit beside escaped quotes and backslashes; the writer must
  // return them unchanged through two rounds.
  const std::string uuid = "2024_\xff\xfe_01", name = "Spiel \xe4 \"q\"\\", good = "Kl\xc3\xa4ng \xe4\xb8\xad";
  WriteText(path, "{\"profileUUID\" : \"" + uuid + "\", \"profilename\" : \"Spiel \xe4 \\\"q\\\"\\\\\", \"x\" : [\"" + good + "\"]}");
  Json::Value value = ReadJsonFile(path);
  ASSERT_EQ(JsonString(value, "profileUUID"), uuid);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(WriteJsonFile(value, path), 0);
    value = ReadJsonFile(path);
    EXPECT_EQ(JsonString(value, "profileUUID"), uuid);
    EXPECT_EQ(JsonString(value, "profilename"), name);
    EXPECT_EQ(JsonAsString(JsonElement(JsonMember(value, "x"), 0)), good);
  }
}

TEST(JsonFile, MemberNamesWithNulOrForeignBytesAreWrittenBackWhole) {
  // The writer cuts a name at its NUL; "MacroInfo\0x" must not come back as a
  // second "MacroInfo" that hides the real one.
  const std::string nul("MacroInfo\0x", 11), foreign = "Name \xe4", text = std::string("v\0w", 3);
  Json::Value value;
  value["MacroInfo"].append("kept");
  value[nul]["inner " + foreign] = text;
  value[foreign] = 7;
  std::string path = ScratchFolder() + "k.json";
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(WriteJsonFile(value, path), 0);
    value = ReadJsonFile(path);
    // Three members prove the NUL name did not come back as a second "MacroInfo".
    ASSERT_EQ(value.size(), 3u) << round;
    EXPECT_EQ(JsonAsString(JsonElement(JsonMember(value, "MacroInfo"), 0)), "kept");
    ASSERT_TRUE(value.isMember(nul));
    EXPECT_EQ(value[nul]["inner " + foreign].asString(), text);
    EXPECT_EQ(value[foreign].asInt(), 7);
  }
}

TEST(JsonFile, ALinkedFileIsWrittenThroughAtomicallyBesideItsTarget) {
  std::string folder = ScratchFolder();
  std::filesystem::create_directories(folder + "elsewhere");
  const std::string target = folder + "elsewhere/real.json", link = folder + "p.json";
  WriteText(target, "{\"a\" : 1}");
  // A relative link is resolved from the link's own folder, so the temporary must be created
  // beside the target in "elsewhere".
  std::filesystem::create_symlink("elsewhere/real.json", link);
  Json::Value next(Json::objectValue);
  next["a"] = 2;
  ASSERT_EQ(WriteJsonFile(next, link), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced by a file";
  EXPECT_EQ(ReadJsonFile(target), next);
  for (const auto& entry : std::filesystem::directory_iterator(folder + "elsewhere"))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "temporary left behind";
}

TEST(JsonFile, StaleTemporariesGoAtStartFreshOnesStay) {
  std::string folder = ScratchFolder();
  WriteText(folder + "p.json.tmp-ABC123", "{ half");
  WriteText(folder + "q.json.tmp-XYZ789", "{ being written");
  WriteText(folder + "notes.tmp-keep", "not ours");
  // atime and mtime are both set an hour back, so p's temporary is stale while q's, just written,
  // is fresh.
  struct timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder + "p.json.tmp-ABC123").c_str(), old, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder + "notes.tmp-keep").c_str(), old, 0), 0);
  RemoveStaleTemporaries(folder);
  EXPECT_FALSE(std::filesystem::exists(folder + "p.json.tmp-ABC123"));
  EXPECT_TRUE(std::filesystem::exists(folder + "q.json.tmp-XYZ789")) << "a save may be writing it";
  // Old as it is, a name not of the "json.tmp" form is left alone.
  EXPECT_TRUE(std::filesystem::exists(folder + "notes.tmp-keep"));
}

}  // namespace
}  // namespace tarn
