// A local update feed to try the settings window by hand: serves a signed
// answer for the keyboard and the application rows and an installer that
// reports through the stand-in updater, then waits until interrupted.
//   tarn_serve_update_feed [--keyboard=0104] [--app=101] [--wrong-digest]
//                          [--bad-signature] [--ran=FILE]
// Prints the environment to give Tarn (TARN_UPDATE_URL, TARN_UPDATE_KEY).
#include <json/json.h>
#include <signal.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "profile/json_file.h"
#include "tests/update/update_feed_fixture.h"
#include "tests/update/update_test_server.h"

namespace {

// Set by the signal handlers; volatile sig_atomic_t lets the wait loop in main see the change.
volatile sig_atomic_t g_stop = 0;

// Matches only "name=value" in that exact form, so "--keyboardx=1" does not match "--keyboard".
// The first match wins and the text after '=' is returned.
std::string Option(int argc, char** argv, const char* name, const std::string& fallback) {
  size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
  return fallback;
}

bool Flag(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarn;
  // stranger signs when --bad-signature is given; only publisher's public key is printed, so those
  // signatures fail to verify.
  test::CTestPublisher publisher, stranger;
  test::CUpdateTestServer server;
  if (!server.Start(false, "/tmp")) return 1;
  std::string ranFile = Option(argc, argv, "--ran", "/tmp/tarn-feed-ran");
  bool wrongDigest = Flag(argc, argv, "--wrong-digest");
  bool badSignature = Flag(argc, argv, "--bad-signature");
  // Both keyboard keys use the name "Tarn", so they share one file path and one version option.
  struct Row {
    const char* key;
    const char* name;
    std::string version, versionName;
  } rows[] = {
      {"QUVEX_1_ZT3K1_Tarn_1", "Tarn", Option(argc, argv, "--keyboard", "0104"), "1.0.4"},
      {"QUVEX_1_ZT3K1_Tarn_-1", "Tarn", Option(argc, argv, "--keyboard", "0104"), "1.0.4"},
      {"QUVEX_0_ALL_Tarn_1", "AP", Option(argc, argv, "--app", "101"), "1.0.1"},
  };
  for (const Row& row : rows) {
    std::string file = test::InstallerScript(ranFile, 0, "4 30 4 70 1 0");
    // --wrong-digest hashes the script plus a space, so the advertised digest differs from the
    // bytes served.
    std::string digest = test::Sha256Hex(wrongDigest ? file + " " : file);
    Json::Value answer;
    answer["path"] = server.Url(std::string("/files/") + row.name);
    answer["name"] = row.name;
    answer["version_name"] = row.versionName;
    answer["version"] = row.version;
    answer["device_id"] = 2;
    answer["sha256"] = digest;
    answer["signature"] = (badSignature ? stranger : publisher).Sign(row.name, row.version, digest);
    // Each row's answer is registered for /updates under the body text "app_key=<key>&", so the
    // reply depends on the key the client posts.
    server.Set("/updates", test::Reply(200, FormatStyledJson(answer)), std::string("app_key=") + row.key + "&");
    server.Set(std::string("/files/") + row.name, test::Reply(200, file));
  }
  // The buffer size comes from libsodium's macro for 32 bytes in standard base64, terminator
  // included.
  char key[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(key, sizeof key, publisher.PublicKey().data(), 32, sodium_base64_VARIANT_ORIGINAL);
  std::printf("TARN_UPDATE_URL=%s TARN_UPDATE_KEY=%s\n", server.Url("/").c_str(), key);
  std::fflush(stdout);
  // Captureless lambdas convert to plain signal handlers.
  signal(SIGINT, [](int) { g_stop = 1; });
  signal(SIGTERM, [](int) { g_stop = 1; });
  while (!g_stop) pause();
  server.Stop();
  return 0;
}
