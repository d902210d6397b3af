/*
 * Tests drive CUpdateEngine against a local plain-HTTP server whose replies are scripted per path
 * and per fragment of the request body. SetUp points XDG_CACHE_HOME into TARN_TEST_HOME, then
 * starts the server and a message bus that passes messages with a known name to the engine's
 * OnUpdaterMessage. Serve publishes one signed update answer plus its installer bytes, and Open
 * builds the engine and starts it on model rows. WaitFor polls Snapshot until a state holds.
 * Installer scripts append a line to a per-test file on each run, so InstallerRuns counts how
 * often anything was executed.
 */
#include "update/update_engine.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/message_bus.h"
#include "platform/paths.h"
#include "profile/json_file.h"
#include "tests/update/update_feed_fixture.h"
#include "tests/update/update_test_server.h"
#include "update/http_client.h"
#include "update/update_locations.h"

namespace tarn {
namespace {

using test::Reply;
using test::ScriptedReply;

// Bus message name that SetUp forwards to the engine; messages with any other name are dropped.
constexpr const char* kToolMessage15 = "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}";

// One update as the server offers it; Serve turns it into a JSON answer and a file reply. The
// defaults describe a keyboard firmware on device id 2.
struct OfferedRow {
  std::string displayName = "Tarn";
  std::string version = "0104";
  std::string versionName = "V1.0.4";
  std::string file;     // the bytes served as the installer
  std::string digest;   // served; empty: the digest of file
  int deviceId = 2;
  const test::CTestPublisher* signer = nullptr;  // empty: the fixture's publisher
  std::string signedName, signedVersion, signedDigest;  // empty: as served
};

// Only the name, versions and file are set; digest, signer and signed fields stay empty, so Serve
// computes the real digest and signs exactly what is served.
OfferedRow Offer(std::string name, std::string version, std::string versionName, std::string file) {
  OfferedRow row;
  row.displayName = std::move(name);
  row.version = std::move(version);
  row.versionName = std::move(versionName);
  row.file = std::move(file);
  return row;
}

class UpdateEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    // The variable must be set: a null result from getenv cannot be turned into a std::string.
    std::string home = std::getenv("TARN_TEST_HOME");
    ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    m_scratch = home + "/engine/";
    EnsureFolder(m_scratch);
    // The static counter gives each test its own ran-file, so installer runs from one test never
    // count in another.
    m_ranFile = m_scratch + "ran-" + std::to_string(++s_nRun);
    // false asks for plain HTTP; the scratch folder matters only for the TLS certificate.
    ASSERT_TRUE(m_server.Start(false, m_scratch));
    // The engine may not exist yet (before Open) when a message arrives, hence the null check.
    ASSERT_TRUE(m_bus.Start(DefaultBusPath(), [this](int, const BusMessage& message) {
      if (message.name == kToolMessage15 && m_engine) m_engine->OnUpdaterMessage(message.wParam, message.lParam);
    }));
  }
  void TearDown() override {
    // The engine is stopped first, while the bus and server it talks to are still up.
    if (m_engine) m_engine->Stop();
    m_bus.Stop();
    m_server.Stop();
  }

  // Both delays are set to 10 ms so the download-to-install path runs quickly under test.
  UpdateEngineConfig Config(const std::string& base) {
    UpdateEngineConfig config;
    config.baseAddress = base;
    config.downloadFolder = UpdateDownloadFolder();
    config.updateTimePath = UpdateTimePath();
    config.publicKey = m_publisher.PublicKey();
    config.nAfterDownloadMs = 10;
    config.nBeforeInstallMs = 10;
    return config;
  }

  // The answer is signed over (signedName or displayName, signedVersion or version, signedDigest
  // or digest), so each empty override means "sign what is served". The "name" field is fixed and
  // differs from the signed name; displayName also forms the file path, e.g. "/files/Tarn".
  void Serve(const std::string& appKey, const OfferedRow& row) {
    std::string path = "/files/" + row.displayName;
    std::string digest = row.digest.empty() ? test::Sha256Hex(row.file) : row.digest;
    const test::CTestPublisher& signer = row.signer != nullptr ? *row.signer : m_publisher;
    Json::Value answer;
    answer["path"] = m_server.Url(path);
    answer["name"] = "server-side name";
    answer["version_name"] = row.versionName;
    answer["version"] = row.version;
    answer["device_id"] = row.deviceId;
    answer["sha256"] = digest;
    answer["signature"] = signer.Sign(row.signedName.empty() ? row.displayName : row.signedName,
                                      row.signedVersion.empty() ? row.version : row.signedVersion,
                                      row.signedDigest.empty() ? digest : row.signedDigest);
    // The fragment "app_key=<key>&" selects this answer by request body; the trailing & keeps one
    // key from matching inside a longer one.
    m_server.Set("/updates", Reply(200, FormatStyledJson(answer)), "app_key=" + appKey + "&");
    m_server.Set(path, Reply(200, row.file));
  }

  // Returns the script text that is served as the installer file, not a path.
  std::string Installer(int exitStatus, const std::string& reports, int lingerSeconds = 0) {
    return test::InstallerScript(m_ranFile, exitStatus, reports, lingerSeconds);
  }

  // Replaces any earlier engine; an empty base means the server's root URL.
  void Open(std::vector<UpdateModelRow> rows, const std::string& base = {}) {
    m_engine = std::make_unique<CUpdateEngine>(Config(base.empty() ? m_server.Url("/") : base));
    m_engine->Start(std::move(rows));
  }

  // Only device slot 1 is present. With appVersion 0 no application row is built, so callers
  // passing 0 get just the keyboard row.
  static std::vector<UpdateModelRow> KeyboardAndApp(uint16_t keyboardVersion, int64_t appVersion) {
    std::array<InstalledDevice, kUpdateDeviceRows> devices{};
    devices[1] = {true, false, keyboardVersion, 0};
    return BuildUpdateRows(devices, appVersion);
  }

  // Waits (generously: the machine may be loaded) until the snapshot holds.
  bool WaitFor(const std::function<bool(const UpdateSnapshot&)>& condition, int seconds = 30) {
    // Polls every 10 ms; a timeout returns false so the caller's ASSERT fails instead of hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition(m_engine->Snapshot())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool WaitForCheck() {
    return WaitFor([](const UpdateSnapshot& s) { return s.bCheckDone; });
  }
  bool WaitForRow(size_t row, int status) {
    // The size check comes first because a snapshot may hold fewer records than the row asked for.
    return WaitFor([&](const UpdateSnapshot& s) { return s.records.size() > row && s.records[row].nStatus == status; });
  }

  // Inline static, so one counter is shared by every test in the process.
  static inline int s_nRun = 0;
  test::CTestPublisher m_publisher;
  test::CUpdateTestServer m_server;
  CMessageBusServer m_bus;
  std::unique_ptr<CUpdateEngine> m_engine;
  std::string m_scratch, m_ranFile;
};

// With no devices, only the application row (key QUVEX_0_ALL_Tarn_1) is asked; 110 is above the
// installed 109.
TEST_F(UpdateEngineTest, WithoutDevicesOnlyTheApplicationIsAsked) {
  Serve("QUVEX_0_ALL_Tarn_1", Offer("AP", "110", "1.1.0", Installer(0, "")));
  Open(BuildUpdateRows({}, 109));
  ASSERT_TRUE(WaitForCheck());
  auto snapshot = m_engine->Snapshot();
  ASSERT_EQ(snapshot.records.size(), 1u);
  const UpdateRecord& app = snapshot.records[0];
  EXPECT_EQ(app.strName, "AP");
  EXPECT_EQ(app.nStatus, kUpdateNeeded);
  EXPECT_EQ(app.strCurVersion, "V109");
  EXPECT_EQ(app.strNewVersion, "1.1.0");
  EXPECT_TRUE(app.bTicked);
  EXPECT_EQ(snapshot.nState, kUpdateAvailable);
  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The body sent ends with a NUL byte, which the expected string appends explicitly.
  EXPECT_EQ(requests[0].body, std::string("app_key=QUVEX_0_ALL_Tarn_1&version=109") + '\0');
  // A successful check also stores today's date in the update time file.
  EXPECT_EQ(ReadUpdateTime(UpdateTimePath()), TodayUpdateDate());
}

// The firmware 0x0103 shows as "V0103" and the offered "0104" as "V0104"; the application is
// offered 100 against an installed 100, so it is not newer.
TEST_F(UpdateEngineTest, NewerFirmwareIsOfferedWithBothVersions) {
  Serve("QUVEX_1_ZT3K1_Tarn_1", Offer("Tarn", "0104", "1.0.4", Installer(0, "")));
  Serve("QUVEX_0_ALL_Tarn_1", Offer("AP", "100", "1.0.0", Installer(0, "")));
  Open(KeyboardAndApp(0x0103, 100));
  ASSERT_TRUE(WaitForCheck());
  auto snapshot = m_engine->Snapshot();
  ASSERT_EQ(snapshot.records.size(), 2u);
  EXPECT_EQ(snapshot.records[0].strName, "Tarn");
  EXPECT_EQ(snapshot.records[0].nStatus, kUpdateNeeded);
  EXPECT_EQ(snapshot.records[0].strCurVersion, "V0103");
  EXPECT_EQ(snapshot.records[0].strNewVersion, "V0104");
  EXPECT_EQ(snapshot.records[1].nStatus, kUpdateDone);  // 100 is not above 100
  EXPECT_FALSE(snapshot.records[1].bTickEnabled);
  EXPECT_EQ(snapshot.nState, kUpdateAvailable);
}

TEST_F(UpdateEngineTest, UnreachableServerGivesStateTwo) {
  // Stopping first leaves the port closed, while Url still reports the old port, so connections
  // are refused.
  m_server.Stop();
  std::string base = m_server.Url("/");
  Open(KeyboardAndApp(0x0103, 109), base);
  ASSERT_TRUE(WaitForCheck());
  auto snapshot = m_engine->Snapshot();
  EXPECT_EQ(snapshot.nState, kUpdateServerUnreachable);
  for (const UpdateRecord& record : snapshot.records) {
    EXPECT_EQ(record.nStatus, kUpdateDone);
    EXPECT_FALSE(record.bAnswered);
  }
  EXPECT_TRUE(m_engine->CanClose());
}

TEST_F(UpdateEngineTest, AnswersThatOfferNothing) {
  // Each case is one answer for the keyboard row; none may be offered, and a
  // newer version nobody vouches for shows as failed.
  test::CTestPublisher stranger;
  // If this script ever ran it would be counted, but no case may run it.
  std::string file = Installer(0, "1 0");
  struct Case {
    const char* what;
    std::function<void(OfferedRow&)> change;
    int status;
    int httpStatus;
    bool answered = true;  // the answer could be read
  } cases[] = {
      {"signed by another key", [&](OfferedRow& r) { r.signer = &stranger; }, kUpdateFailed, 200},
      {"name changed after signing", [](OfferedRow& r) { r.signedName = "Wren"; }, kUpdateFailed, 200},
      {"version changed after signing", [](OfferedRow& r) { r.signedVersion = "0103"; }, kUpdateFailed, 200},
      {"digest changed after signing",
       [&](OfferedRow& r) {
         // The served digest is 64 'a' characters, while the signature covers the file's true
         // digest, so served and signed digests differ.
         r.digest = std::string(64, 'a');
         r.signedDigest = test::Sha256Hex(file);
       },
       kUpdateFailed, 200},
      {"version not a number", [](OfferedRow& r) { r.version = "01z4"; }, kUpdateDone, 200},
      {"version too large", [](OfferedRow& r) { r.version = "1ffffffff"; }, kUpdateDone, 200},
      {"same version", [](OfferedRow& r) { r.version = "0103"; }, kUpdateDone, 200},
      {"error status", [](OfferedRow&) {}, kUpdateDone, 500, false},
  };
  for (const Case& c : cases) {
    OfferedRow row = Offer("Tarn", "0104", "", file);
    c.change(row);
    Serve("QUVEX_1_ZT3K1_Tarn_1", row);
    // Same path and fragment as Serve used, so this replaces the good answer for the 500 case.
    if (c.httpStatus != 200)
      m_server.Set("/updates", Reply(c.httpStatus, "{\"name\":\"x\",\"version\":\"0104\"}"), "app_key=QUVEX_1_ZT3K1_Tarn_1&");
    Open(KeyboardAndApp(0x0103, 0));
    ASSERT_TRUE(WaitForCheck()) << c.what;
    auto snapshot = m_engine->Snapshot();
    ASSERT_EQ(snapshot.records.size(), 1u);
    const UpdateRecord& record = snapshot.records[0];
    EXPECT_EQ(record.nStatus, c.status) << c.what;
    EXPECT_EQ(record.bAnswered, c.answered) << c.what;
    EXPECT_FALSE(record.bTicked) << c.what;
    EXPECT_FALSE(record.bTickEnabled) << c.what;
    EXPECT_FALSE(m_engine->SetTicked(0, true)) << c.what;
    // With nothing offered, the overall state is all-current even when the row shows failed.
    EXPECT_EQ(snapshot.nState, kUpdateAllCurrent) << c.what;
    // Even a confirmation fetches and runs nothing.
    m_engine->Confirm();
    // Gives any wrongful download or install 100 ms to start before the status is checked again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_engine->Snapshot().records[0].nStatus, c.status) << c.what;
    m_engine->Stop();
  }
  // Across all cases only /updates was requested, so no installer file was ever fetched.
  for (const auto& request : m_server.Requests()) EXPECT_EQ(request.target, "/updates");
  EXPECT_EQ(test::InstallerRuns(m_ranFile), 0);
}

TEST_F(UpdateEngineTest, FullUpdateRunsTheInstallerOnce) {
  // The script reports the given messages on the bus and then exits 0.
  Serve("QUVEX_1_ZT3K1_Tarn_1", Offer("Tarn", "0104", "1.0.4", Installer(0, "4 50 1 0")));
  Open(KeyboardAndApp(0x0103, 0));
  ASSERT_TRUE(WaitForCheck());
  m_engine->Confirm();
  ASSERT_TRUE(WaitForRow(0, kUpdateDone));
  ASSERT_TRUE(WaitFor([](const UpdateSnapshot& s) { return s.nState == kUpdateAllCurrent; }));
  auto snapshot = m_engine->Snapshot();
  // After a done install the row's current version becomes the offered one.
  EXPECT_EQ(snapshot.records[0].strCurVersion, "V0104");
  EXPECT_FALSE(snapshot.records[0].bTicked);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // room for a second, wrong run
  EXPECT_EQ(test::InstallerRuns(m_ranFile), 1);
  EXPECT_TRUE(m_engine->CanClose());
  // The download is kept in the download folder under displayName plus ".exe".
  EXPECT_TRUE(FileExists(UpdateDownloadFolder() + "Tarn.exe"));
}

// With no reports, the exit status alone decides: 3 leaves the row failed and the update still
// available, 0 marks it done.
TEST_F(UpdateEngineTest, InstallerExitStatusStandsInForAMissingReport) {
  struct Case {
    int exitStatus;
    int status;
    int state;
  } cases[] = {{3, kUpdateFailed, kUpdateAvailable}, {0, kUpdateDone, kUpdateAllCurrent}};
  for (const Case& c : cases) {
    Serve("QUVEX_1_ZT3K1_Tarn_1", Offer("Tarn", "0104", "1.0.4", Installer(c.exitStatus, "")));
    Open(KeyboardAndApp(0x0103, 0));
    ASSERT_TRUE(WaitForCheck());
    m_engine->Confirm();
    ASSERT_TRUE(WaitForRow(0, c.status)) << c.exitStatus;
    EXPECT_EQ(m_engine->Snapshot().nState, c.state) << c.exitStatus;
    m_engine->Stop();
  }
  // One run per case, two in all.
  EXPECT_EQ(test::InstallerRuns(m_ranFile), 2);
}

TEST_F(UpdateEngineTest, UpdaterReportOutweighsTheLaterExitStatus) {
  // It reports success on the bus, then exits 3 a moment later.
  Serve("QUVEX_1_ZT3K1_Tarn_1", Offer("Tarn", "0104", "1.0.4", Installer(3, "4 40 1 0", 1)));
  Open(KeyboardAndApp(0x0103, 0));
  ASSERT_TRUE(WaitForCheck());
  m_engine->Confirm();
  ASSERT_TRUE(WaitForRow(0, kUpdateDone));
  // 1500 ms is past the 1 second linger, so the exit status has arrived by the time of the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the installer's end
  auto snapshot = m_engine->Snapshot();
  EXPECT_EQ(snapshot.records[0].nStatus, kUpdateDone);
  EXPECT_EQ(snapshot.nState, kUpdateAllCurrent);
}

TEST_F(UpdateEngineTest, TamperedDownloadsNeverRun) {
  // The digest and signature are made from this script, and each case serves different bytes.
  std::string script = Installer(0, "1 0");
  struct Case {
    const char* what;
    std::string served;
  } cases[] = {
      {"one byte changed", script.substr(0, script.size() - 2) + "x\n"},
      {"other file", "#!/bin/sh\ntouch '" + m_ranFile + "'\n"},
  };
  for (const Case& c : cases) {
    Serve("QUVEX_1_ZT3K1_Tarn_1", Offer("Tarn", "0104", "1.0.4", script));
    // Overrides only the file reply after Serve, so the signed digest still matches the true
    // script.
    m_server.Set("/files/Tarn", Reply(200, c.served));
    Open(KeyboardAndApp(0x0103, 0));
    ASSERT_TRUE(WaitForCheck());
    m_engine->Confirm();
    ASSERT_TRUE(WaitForRow(0, kUpdateFailed)) << c.what;
    EXPECT_FALSE(FileExists(UpdateDownloadFolder() + "Tarn.exe")) << c.what;
    EXPECT_EQ(m_engine->Snapshot().nState, kUpdateAvailable) << c.what;  // chosen again, not "updating"
    EXPECT_TRUE(m_engine->Snapshot().records[0].bTickEnabled) << c.what;
    m_engine->Stop();
  }
  // The ran-file is absent, so neither served file ran in any form.
  EXPECT_FALSE(FileExists(m_ranFile));
}

TEST_F(UpdateEngineTest, FailedDownloadsCanBeChosenAgain) {
  Serve("QUVEX_1_ZT3K1_Tarn_1", Offer("Tarn", "0104", "1.0.4", Installer(0, "1 0")));
  // 404 for the file makes the download fail after a good answer.
  m_server.Set("/files/Tarn", Reply(404, "gone"));
  Open(KeyboardAndApp(0x0103, 0));
  ASSERT_TRUE(WaitForCheck());
  m_engine->Confirm();
  ASSERT_TRUE(WaitForRow(0, kUpdateFailed));
  EXPECT_TRUE(m_engine->Snapshot().records[0].bTickEnabled);
  // Serving again replaces both the answer and the file reply with a working one.
  Serve("QUVEX_1_ZT3K1_Tarn_1", Offer("Tarn", "0104", "1.0.4", Installer(0, "1 0")));
  // A failed row remains tickable, so ticking succeeds and a second Confirm downloads.
  ASSERT_TRUE(m_engine->SetTicked(0, true));
  m_engine->Confirm();
  ASSERT_TRUE(WaitForRow(0, kUpdateDone));
  EXPECT_EQ(test::InstallerRuns(m_ranFile), 1);
}

TEST_F(UpdateEngineTest, WithoutAFolderOfItsOwnNothingIsFetchedOrRun) {
  // The cache folder could not be made private: the file has nowhere to go,
  // and never goes to the working folder.
  Serve("QUVEX_1_ZT3K1_Tarn_1", Offer("Tarn", "0104", "1.0.4", Installer(0, "1 0")));
  UpdateEngineConfig config = Config(m_server.Url("/"));
  // An empty download folder is the case under test.
  config.downloadFolder.clear();
  m_engine = std::make_unique<CUpdateEngine>(config);
  m_engine->Start(KeyboardAndApp(0x0103, 0));
  ASSERT_TRUE(WaitForCheck());
  // With no folder, no local file path is assigned to the row.
  EXPECT_EQ(m_engine->Snapshot().records[0].strLocalFile, "");
  m_engine->Confirm();
  ASSERT_TRUE(WaitForRow(0, kUpdateFailed));
  // The installer file is never requested.
  for (const auto& request : m_server.Requests()) EXPECT_EQ(request.target, "/updates");
  EXPECT_EQ(test::InstallerRuns(m_ranFile), 0);
}

TEST_F(UpdateEngineTest, CloseIsRefusedWhileDownloadingAndStopIsPrompt) {
  Serve("QUVEX_1_ZT3K1_Tarn_1", Offer("Tarn", "0104", "1.0.4", Installer(0, "1 0")));
  ScriptedReply stalled = Reply(200, "never sent");
  // Headers are sent, then the body stalls for 60 s, holding the row in the downloading state.
  stalled.stallAfterHeadersMs = 60000;
  m_server.Set("/files/Tarn", stalled);
  Open(KeyboardAndApp(0x0103, 0));
  ASSERT_TRUE(WaitForCheck());
  m_engine->Confirm();
  ASSERT_TRUE(WaitForRow(0, kUpdateDownloading));
  EXPECT_FALSE(m_engine->CanClose());
  EXPECT_TRUE(m_engine->Running());
  // The stop event makes the server's stall end early, so TearDown does not wait the full minute.
  EXPECT_EQ(m_engine->Stop(), 3);  // every thread ended within its 500 ms
  EXPECT_FALSE(m_engine->Running());
}

}  // namespace
}  // namespace tarn
