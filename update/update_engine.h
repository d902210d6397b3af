#pragma once
// The update tab's work without its window: the list of records, the window
// state, and the check, download and install threads that share them. The
// window reads Snapshot() on its own thread whenever onChanged fires and
// changes the records only through the operations below.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/worker_thread.h"
#include "update/installer_process.h"
#include "update/update_model.h"
#include "update/update_signature.h"

namespace tarn {

enum UpdateStatus : int {
  kUpdateLess = 0,
  kUpdateNeeded = 1,
  kUpdateNeeded2 = 2,
  kUpdateDownloadWait = 3,
  kUpdateDownloading = 4,
  kUpdateDownloaded = 5,
  kUpdateInstalling = 6,
  kUpdateDone = 7,
  kUpdateFailed = 8,
};

enum UpdateWindowState : int {
  kUpdateChecking = 0,
  kUpdateAvailable = 1,
  kUpdateServerUnreachable = 2,
  kUpdateUpdating = 3,
  kUpdateAllCurrent = 4,
};

struct UpdateRecord {
  int nStatus = kUpdateDone;
  int nDeviceId = 0;
  int nProgress = 0;  // percent
  bool bTicked = false;
  bool bTickEnabled = false;
  bool bRefused = false;  // a newer version whose signature does not verify: shown failed, never offered
  // The server gave a readable answer for the row. Without one the row keeps
  // its status but nothing is known of it, so it must not claim to be current.
  bool bAnswered = false;
  std::string strName;  // the row's display name
  std::string strCurVersion, strVersionName, strNewVersion, strDownloadUrl, strLocalFile;
  std::string strOfferedVersion, strSha256, strSignature;  // as the server sent them
};

struct UpdateSnapshot {
  int nState = kUpdateChecking;
  bool bCheckDone = false;
  std::vector<UpdateRecord> records;
  std::string strLastCheckDate;
};

struct UpdateEngineConfig {
  std::string baseAddress;     // ends with '/'; "updates" is appended
  std::string downloadFolder;  // ends with '/'
  std::string updateTimePath;
  UpdatePublicKey publicKey{};
  // The pauses of the download and install passes.
  int nAfterDownloadMs = 4000;
  int nBeforeInstallMs = 1000;
};

class CUpdateEngine {
 public:
  // Fired on any thread after records or state changed.
  using ChangedHandler = std::function<void()>;

  explicit CUpdateEngine(UpdateEngineConfig config);
  ~CUpdateEngine();
  CUpdateEngine(const CUpdateEngine&) = delete;
  CUpdateEngine& operator=(const CUpdateEngine&) = delete;

  void SetChangedHandler(ChangedHandler handler);

  // Reads or starts updatetime.config and starts the three threads.
  void Start(std::vector<UpdateModelRow> rows);
  // Sets the stop events and waits up to 500 ms for each thread. Returns how
  // many ended in time.
  int Stop();
  bool Running() const;

  UpdateSnapshot Snapshot() const;
  // A tick of the user; false when the row's tick box is disabled.
  bool SetTicked(size_t row, bool ticked);
  bool AnyTicked() const;
  // The user confirmed: ticked offered rows wait for download, the others
  // lose their tick box; the download pass starts.
  void Confirm();
  // The updater's status message (tool message 15).
  void OnUpdaterMessage(int64_t wParam, int64_t lParam);
  // False while a row is in status 0, 3, 4, 5 or 6.
  bool CanClose() const;
  // True once after a hidden installer could not be started.
  bool TakeStartFailure();

 private:
  void CheckThread(const CStopEvent& stop);
  void DownloadThread(const CStopEvent& stop);
  void InstallThread(const CStopEvent& stop);
  void CheckRow(size_t index, const CStopEvent& stop, bool& unreachable);
  void InstallPass(const CStopEvent& stop);
  void ApplyUpdaterMessage(int64_t wParam, int64_t lParam);  // lock held
  void SetStatus(UpdateRecord& record, int status);          // lock held
  void Changed();

  UpdateEngineConfig m_config;
  ChangedHandler m_onChanged;
  std::vector<UpdateModelRow> m_rows;

  mutable std::mutex m_mutex;  // everything below
  UpdateSnapshot m_state;
  bool m_bDownload = false;
  int m_nHiddenRun = 0;    // 1 while a hidden installer runs, -1 after it failed
  int m_nCurrentRow = -1;  // the row being installed
  bool m_bStartFailed = false;
  CInstallerProcess m_installer;
  int m_nInstallerRow = -1;

  CWorkerThread m_check, m_download, m_install;
};

}  // namespace tarn
