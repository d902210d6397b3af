/*
 * Unit tests for the update model's pure functions: building rows from installed devices and the
 * application version, application keys and request bodies, installed version text, bounded
 * parsing of offered and dotted versions, lenient reading of JSON answers, and signature checks
 * with keys made by the fixture publisher.
 */
#include "update/update_model.h"

#include <gtest/gtest.h>

#include "tests/update/update_feed_fixture.h"
#include "update/update_signature.h"

namespace tarn {
namespace {

TEST(UpdateModelTest, KeysAndBodiesFollowTheRowKind) {
  std::array<InstalledDevice, kUpdateDeviceRows> devices{};
  devices[1] = {true, false, 0x0103, 0};
  // The second flag set marks the device as seen through a receiver, whose own version 0x0150 is
  // used.
  devices[2] = {true, true, 0x0201, 0x0150};
  auto rows = BuildUpdateRows(devices, 109);
  ASSERT_EQ(rows.size(), 3u);  // the absent first device is left out
  EXPECT_EQ(ApplicationKey(rows[0]), "QUVEX_1_ZT3K1_Tarn_1");
  EXPECT_EQ(UpdateRequestBody(rows[0]), "app_key=QUVEX_1_ZT3K1_Tarn_1&version=103");
  // Through the receiver: the receiver's version on link -1.
  EXPECT_EQ(rows[1].nVersion, 0x0150);
  EXPECT_EQ(UpdateRequestBody(rows[1]), "app_key=QUVEX_2_ZT3K2_1_Fenn_-1&version=150");
  EXPECT_EQ(UpdateRequestBody(rows[2]), "app_key=QUVEX_0_ALL_Tarn_1&version=109");
  UpdateModelRow unknown = rows[2];
  unknown.nVersion = 0;
  // A row with version 0 gets the key "NULL".
  EXPECT_EQ(ApplicationKey(unknown), "NULL");
  EXPECT_EQ(InstalledVersionText(rows[0], false), "V0103");
  EXPECT_EQ(InstalledVersionText(rows[2], false), "V1.0.0.0");
  EXPECT_EQ(InstalledVersionText(rows[2], true), "V109");
  // No device and no application version: nothing to ask about.
  EXPECT_TRUE(BuildUpdateRows({}, 0).empty());
}

TEST(UpdateModelTest, VersionsAreReadWithBoundsAndNothingElse) {
  struct Case {
    const char* text;
    bool hex;
    bool ok;
    int64_t value;
  } cases[] = {
      {"0104", true, true, 0x104},  {"0x1A", true, true, 0x1a},      {"110", false, true, 110},
      {"7fffffff", true, true, 0x7fffffff}, {"80000000", true, false, 0}, {"2147483647", false, true, 2147483647},
      {"2147483648", false, false, 0}, {"99999999999999999999", false, false, 0}, {"", false, false, 0},
      {"1a", false, false, 0},    {"-5", false, false, 0},         {" 12", false, false, 0},
      {"0x", true, false, 0},     {"12g", true, false, 0},
  };
  for (const Case& c : cases) {
    // Preset to -1; the value is compared only when parsing succeeds.
    int64_t value = -1;
    EXPECT_EQ(ParseOfferedVersion(c.text, c.hex, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // The digits are joined: "1.0.9" gives 109 and "1.2.3" gives 123. Non-digits, empty parts or too
  // large a result give 0.
  EXPECT_EQ(ParseDottedVersion("1.0.9"), 109);
  EXPECT_EQ(ParseDottedVersion("1.2.3"), 123);
  EXPECT_EQ(ParseDottedVersion("1.0.x"), 0);
  EXPECT_EQ(ParseDottedVersion("..."), 0);
  EXPECT_EQ(ParseDottedVersion("99999.99999"), 0);
}

TEST(UpdateModelTest, AnswersOfWrongTypesReadAsEmpty) {
  UpdateAnswer answer;
  ASSERT_TRUE(ParseUpdateAnswer(
      R"({"path":"http://h/f","name":"n","version_name":"1.1.0","version":"0104","device_id":2,"sha256":"ab","signature":"c"})",
      answer));
  EXPECT_EQ(answer.strPath, "http://h/f");
  EXPECT_EQ(answer.strVersion, "0104");
  EXPECT_EQ(answer.nDeviceId, 2);
  // Fields of the wrong JSON type read as empty or 0, and parsing still succeeds.
  ASSERT_TRUE(ParseUpdateAnswer(R"({"path":5,"name":["x"],"version":104,"device_id":"1"})", answer));
  EXPECT_EQ(answer.strPath, "");
  EXPECT_EQ(answer.strName, "");
  EXPECT_EQ(answer.strVersion, "");
  EXPECT_EQ(answer.nDeviceId, 0);
  // Anything that is not a JSON object fails, including empty text and a bare number.
  for (const char* text : {"", "[]", "\"text\"", "{", "NO_LINK_SERVER", "12"}) EXPECT_FALSE(ParseUpdateAnswer(text, answer)) << text;
}

TEST(UpdateSignatureTest, OnlyTheSignedRowVerifies) {
  test::CTestPublisher publisher, stranger;
  std::string digest = test::Sha256Hex("installer bytes");
  std::string signature = publisher.Sign("Tarn", "0104", digest);
  EXPECT_TRUE(VerifyUpdateSignature(publisher.PublicKey(), "Tarn", "0104", digest, signature));
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // An uppercase digest still verifies, so the hex digest is compared without regard to case.
  EXPECT_TRUE(VerifyUpdateSignature(publisher.PublicKey(), "Tarn", "0104", upper, signature));
  std::string otherDigest = digest;
  // Flips one hex digit so that the digest differs.
  otherDigest[10] = otherDigest[10] == '0' ? '1' : '0';
  std::string badSignature = signature;
  // Flips one base64 character of the signature.
  badSignature[5] = badSignature[5] == 'A' ? 'B' : 'A';
  struct Case {
    const char* what;
    std::string name, version, digest, signature;
    const UpdatePublicKey* key;
  } cases[] = {
      {"name", "Tarm", "0104", digest, signature, &publisher.PublicKey()},
      {"version", "Tarn", "0105", digest, signature, &publisher.PublicKey()},
      {"digest", "Tarn", "0104", otherDigest, signature, &publisher.PublicKey()},
      {"signature", "Tarn", "0104", digest, badSignature, &publisher.PublicKey()},
      {"key", "Tarn", "0104", digest, signature, &stranger.PublicKey()},
      {"built-in key", "Tarn", "0104", digest, signature, &BuiltInUpdatePublicKey()},
      {"short digest", "Tarn", "0104", digest.substr(1), publisher.Sign("Tarn", "0104", digest.substr(1)),
       &publisher.PublicKey()},
      {"empty signature", "Tarn", "0104", digest, "", &publisher.PublicKey()},
      {"signature with junk", "Tarn", "0104", digest, signature + "AAAA", &publisher.PublicKey()},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(VerifyUpdateSignature(*c.key, c.name, c.version, c.digest, c.signature)) << c.what;
}

}  // namespace
}  // namespace tarn
