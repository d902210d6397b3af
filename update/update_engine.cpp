/*
 * Drives the update tab's check, download and install work on three worker threads that share one
 * mutex-guarded UpdateSnapshot. The check thread asks the server about each row and fills the
 * records. Confirm moves ticked offered rows to download-wait and raises m_bDownload, and the
 * download thread then fetches those rows into the downloaded status. The install thread checks
 * each downloaded file's SHA-256 and signature and runs one installer at a time; the installer's
 * exit or the updater's messages settle the row. Every change is announced through Changed() after
 * the mutex is released, so the handler may call Snapshot().
 */
#include "update/update_engine.h"

#include <unistd.h>

#include <algorithm>
#include <strings.h>
#include <utility>

#include "platform/debug_output.h"
#include "update/http_client.h"
#include "update/update_locations.h"

namespace tarn {
namespace {

// Longest wait for each thread in Stop; a thread still running after it is counted as not ended.
constexpr int kStopWaitMs = 500;
// Sleep of the download thread between passes while no confirmation is pending.
constexpr int kDownloadIdleMs = 200;
constexpr int kPassWaitMs = 1;
// The install pass polls the rows and its installer; a finer pass only costs.
constexpr int kInstallPassMs = 20;

// Statuses that keep the window open are 0 and 3 to 6; a row that is done (7), failed (8) or
// offered (1, 2) does not block CanClose.
bool Busy(int status) {
  return status == kUpdateLess || (status >= kUpdateDownloadWait && status <= kUpdateInstalling);
}

}  // namespace

CUpdateEngine::CUpdateEngine(UpdateEngineConfig config) : m_config(std::move(config)) {}

CUpdateEngine::~CUpdateEngine() { Stop(); }

// Every thread reads this without the mutex through Changed(), so it should be set before Start.
void CUpdateEngine::SetChangedHandler(ChangedHandler handler) { m_onChanged = std::move(handler); }

void CUpdateEngine::Changed() {
  if (m_onChanged) m_onChanged();
}

void CUpdateEngine::Start(std::vector<UpdateModelRow> rows) {
  // Stopping first means no thread from an earlier run still reads m_rows while it is replaced.
  Stop();
  m_rows = std::move(rows);
  std::string date = ReadUpdateTime(m_config.updateTimePath);
  // With no stored date, today's date is both shown and written, so the file exists from the first
  // run on.
  if (date.empty()) {
    date = TodayUpdateDate();
    WriteUpdateTime(m_config.updateTimePath, date);
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The records are emptied here and rebuilt by the check thread, one per row.
    m_state = UpdateSnapshot{};
    m_state.strLastCheckDate = date;
    m_bDownload = false;
    m_nHiddenRun = 0;
    m_nCurrentRow = -1;
  }
  m_check.Start([this](const CStopEvent& stop) { CheckThread(stop); });
  m_download.Start([this](const CStopEvent& stop) { DownloadThread(stop); });
  m_install.Start([this](const CStopEvent& stop) { InstallThread(stop); });
}

// Stops the threads in turn and counts those whose Stop returned true, so the result is 0 to 3;
// only threads that were running write a log line.
int CUpdateEngine::Stop() {
  int ended = 0;
  for (CWorkerThread* thread : {&m_check, &m_download, &m_install}) {
    bool wasRunning = thread->IsRunning();
    bool inTime = thread->Stop(kStopWaitMs);
    if (wasRunning) DebugOutput(inTime ? "所有对象处于激发状态\n" : "所有对象处于非激发状态，超时\n");
    ended += inTime ? 1 : 0;
  }
  return ended;
}

bool CUpdateEngine::Running() const {
  return m_check.IsRunning() || m_download.IsRunning() || m_install.IsRunning();
}

// The copy is taken under the lock, so the caller sees one consistent state while the threads keep
// changing theirs.
UpdateSnapshot CUpdateEngine::Snapshot() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_state;
}

bool CUpdateEngine::SetTicked(size_t row, bool ticked) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (row >= m_state.records.size() || !m_state.records[row].bTickEnabled || m_state.records[row].bRefused)
    return false;
  m_state.records[row].bTicked = ticked;
  return true;
}

bool CUpdateEngine::AnyTicked() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::any_of(m_state.records.begin(), m_state.records.end(), [](const UpdateRecord& r) { return r.bTicked; });
}

void CUpdateEngine::Confirm() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (UpdateRecord& record : m_state.records) {
      // Only offered rows (1 or 2) change: a ticked one moves to download-wait, which also
      // disables its tick box through SetStatus, and an unticked one just loses its tick box.
      if (record.nStatus != kUpdateNeeded && record.nStatus != kUpdateNeeded2) continue;
      if (record.bTicked) SetStatus(record, kUpdateDownloadWait);
      else record.bTickEnabled = false;
    }
    // Raised even when nothing was ticked; the download pass then finds no row and clears it
    // again.
    m_bDownload = true;
  }
  Changed();
}

void CUpdateEngine::OnUpdaterMessage(int64_t wParam, int64_t lParam) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ApplyUpdaterMessage(wParam, lParam);
  }
  Changed();
}

bool CUpdateEngine::CanClose() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::none_of(m_state.records.begin(), m_state.records.end(),
                      [](const UpdateRecord& r) { return Busy(r.nStatus); });
}

bool CUpdateEngine::TakeStartFailure() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // std::exchange reads and clears in one locked step, so each failed start is reported once.
  return std::exchange(m_bStartFailed, false);
}

void CUpdateEngine::SetStatus(UpdateRecord& record, int status) {
  record.nStatus = status;
  // Only offered (1, 2) and failed (8) rows keep a usable tick box; every other status disables
  // it.
  record.bTickEnabled = status == kUpdateNeeded || status == kUpdateNeeded2 || status == kUpdateFailed;
  if (status == kUpdateDownloading) record.nProgress = 0;
  // "Updating" ends with the last row on its way: a failure leaves rows the
  // user can choose again.
  if (status == kUpdateFailed && m_state.nState == kUpdateUpdating &&
      std::none_of(m_state.records.begin(), m_state.records.end(), [](const UpdateRecord& r) {
        return r.nStatus >= kUpdateDownloadWait && r.nStatus <= kUpdateInstalling;
      }))
    m_state.nState = kUpdateAvailable;
}

void CUpdateEngine::ApplyUpdaterMessage(int64_t wParam, int64_t lParam) {
  // Each installer's outcome counts once: only a row still installing takes it.
  if (m_nCurrentRow < 0 || static_cast<size_t>(m_nCurrentRow) >= m_state.records.size()) return;
  UpdateRecord& current = m_state.records[static_cast<size_t>(m_nCurrentRow)];
  if (current.nStatus != kUpdateInstalling) return;
  // Codes as handled here: 1 finishes the current row, 2 fails it only in the case below, 3 fails
  // it, 4 sets its progress from lParam, and others are ignored.
  switch (wParam) {
    case 1: {
      current.strCurVersion = current.strNewVersion;
      SetStatus(current, kUpdateDone);
      current.bTicked = false;
      m_nHiddenRun = 0;
      auto& records = m_state.records;
      // While any other ticked row is not done, the state stays updating and the install pass goes
      // on with the next row.
      if (std::any_of(records.begin(), records.end(),
                      [](const UpdateRecord& r) { return r.bTicked && r.nStatus != kUpdateDone; }))
        return;
      // The last ticked row finished: rows neither done nor refused get their tick box back, and
      // the state becomes available if there is one, else all current.
      bool pending = false;
      for (UpdateRecord& record : records) {
        if (record.nStatus == kUpdateDone || record.bRefused) continue;
        record.bTickEnabled = true;
        pending = true;
      }
      m_state.nState = pending ? kUpdateAvailable : kUpdateAllCurrent;
      break;
    }
    case 2:
      // m_nHiddenRun is only ever 0, 1 or -1, so this fails the row only after a message 3 left it
      // at -1 and neither a success nor a hidden start has reset it since.
      if (m_nHiddenRun != 0 && m_nHiddenRun != 1) SetStatus(current, kUpdateFailed);
      break;
    case 3:
      m_nHiddenRun = -1;
      SetStatus(current, kUpdateFailed);
      break;
    case 4:
      // Clamped to a percentage: lParam 150 shows 100, and -5 shows 0.
      current.nProgress = static_cast<int>(std::clamp<int64_t>(lParam, 0, 100));
      break;
    default:
      break;
  }
}

void CUpdateEngine::CheckThread(const CStopEvent& stop) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.nState = kUpdateChecking;
    m_state.records.clear();
    // Each row starts with the default status done and its installed version text, and CheckRow
    // replaces it as the server answers.
    for (const UpdateModelRow& row : m_rows) {
      UpdateRecord record;
      record.strName = row.strDisplayName;
      record.strCurVersion = InstalledVersionText(row, false);
      m_state.records.push_back(record);
    }
  }
  Changed();
  size_t unreachable = 0;
  // A stop between rows leaves the state at checking and bCheckDone false.
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (stop.IsSet()) return;
    bool failed = false;
    CheckRow(i, stop, failed);
    if (failed) ++unreachable;
  }
  if (stop.IsSet()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    bool offered = false;
    // Only rows that are not done and not refused are ticked and enabled; these are exactly the
    // offered ones, since CheckRow sets failed only together with bRefused.
    for (UpdateRecord& record : m_state.records) {
      bool pending = record.nStatus != kUpdateDone && !record.bRefused;
      record.bTicked = pending;
      record.bTickEnabled = pending;
      offered = offered || record.nStatus == kUpdateNeeded;
    }
    // An offered row wins. Unreachable needs every row to have failed with the no-link answer: 3
    // of 3 gives server unreachable, while 2 of 3 gives all current.
    if (offered) m_state.nState = kUpdateAvailable;
    else if (!m_rows.empty() && unreachable == m_rows.size()) m_state.nState = kUpdateServerUnreachable;
    else m_state.nState = kUpdateAllCurrent;
    m_state.bCheckDone = true;
  }
  Changed();
}

// Asks the server about one row without the lock, fills a copy of its record and writes the copy
// back in one locked step, so Snapshot never shows half an update.
void CUpdateEngine::CheckRow(size_t index, const CStopEvent& stop, bool& unreachable) {
  const UpdateModelRow& row = m_rows[index];
  ResetHttpSettings();
  std::string body = UpdateRequestBody(row);
  // Zero-filled, so a reply shorter than the buffer reads as a terminated string below.
  std::vector<char> answer(kUpdateAnswerCapacity, 0);
  // The body goes out with its terminating zero byte.
  int received = HttpRequest("POST", m_config.baseAddress + "updates", body.c_str(), body.size() + 1, answer.data(),
                             answer.size(), &stop);
  UpdateRecord record;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index >= m_state.records.size()) return;
    record = m_state.records[index];
  }
  int status = kUpdateDone;
  UpdateAnswer parsed;
  record.bAnswered =
      received > 0 && ParseUpdateAnswer(std::string(answer.data(), static_cast<size_t>(received)), parsed);
  if (received <= 0) {
    // Only a failed request whose text matches kNoLinkServer counts toward server unreachable.
    unreachable = std::string(answer.data()) == kNoLinkServer;
  } else if (record.bAnswered && !parsed.strName.empty()) {
    bool hex = row.IsHexadecimal();
    record.strDownloadUrl = parsed.strPath;
    record.strVersionName = parsed.strVersionName;
    record.strNewVersion = hex ? "V" + parsed.strVersion : parsed.strVersionName;
    record.nDeviceId = parsed.nDeviceId;
    record.strCurVersion = InstalledVersionText(row, true);
    record.strOfferedVersion = parsed.strVersion;
    record.strSha256 = parsed.strSha256;
    record.strSignature = parsed.strSignature;
    int64_t offered = 0;
    bool versionRead = ParseOfferedVersion(parsed.strVersion, hex, offered);
    bool signedRow = VerifyUpdateSignature(m_config.publicKey, row.strDisplayName, parsed.strVersion,
                                           parsed.strSha256, parsed.strSignature);
    if (!versionRead) DebugOutputF("更新：%s 的版本号无效\n", row.strDisplayName.c_str());
    if (!signedRow) DebugOutputF("更新：%s 的签名无效，不提供更新\n", row.strDisplayName.c_str());
    // On a hexadecimal row installed at 0x105, an offered "0106" reads as 0x106, which is newer,
    // so the row is offered if signed and failed and refused if not; an older, equal or unreadable
    // version leaves it done.
    if (versionRead && offered > row.nVersion) {
      // A newer file nobody vouches for is shown as failed, never offered.
      status = signedRow ? kUpdateNeeded : kUpdateFailed;
      record.bRefused = !signedRow;
    }
  } else {
    // With no readable answer or no name, nothing new is shown and the row stays done.
    record.strNewVersion.clear();
  }
  record.strName = row.strDisplayName;
  // Without a folder of its own (one that could not be made private) there
  // is nowhere to put the file: never the working folder.
  const std::string& folder = m_config.downloadFolder;
  // A downloadFolder of "/x/" and the name "Wren" give "/x/Wren.exe"; a relative or empty folder
  // gives an empty path, and the download pass fails that row.
  record.strLocalFile = !folder.empty() && folder[0] == '/' ? folder + row.strDisplayName + ".exe" : std::string();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    SetStatus(record, status);
    // Tick boxes stay off until CheckThread has heard back from every row.
    record.bTickEnabled = false;
    record.bTicked = false;
    m_state.records[index] = record;
  }
  WriteUpdateTime(m_config.updateTimePath, TodayUpdateDate());
  Changed();
}

// Each pass that follows a confirmation walks the rows counted at its start and downloads every
// ticked row that is waiting or failed, so a failed row is tried again on the next confirmation.
void CUpdateEngine::DownloadThread(const CStopEvent& stop) {
  while (!stop.Wait(kPassWaitMs)) {
    bool download;
    size_t count;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      download = m_bDownload;
      count = m_state.records.size();
      // Cleared before the pass: a confirmation during it asks for another.
      m_bDownload = false;
    }
    if (!download) {
      if (stop.Wait(kDownloadIdleMs)) return;
      continue;
    }
    for (size_t i = 0; i < count; ++i) {
      std::string url, file;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        UpdateRecord& record = m_state.records[i];
        if (!record.bTicked || (record.nStatus != kUpdateDownloadWait && record.nStatus != kUpdateFailed)) continue;
        DebugOutput("等待下载\n");
        SetStatus(record, kUpdateDownloading);
        m_state.nState = kUpdateUpdating;
        url = record.strDownloadUrl;
        file = record.strLocalFile;
        // Without a local path the row fails at once; Changed still fires below.
        if (file.empty()) {
          DebugOutput("更新：没有可下载到的文件夹\n");
          SetStatus(record, kUpdateFailed);
        }
      }
      Changed();
      if (file.empty()) continue;
      // Runs for each reported chunk. A total of 0 or less fails the row; otherwise 512 of 2048
      // bytes gives 25, and Changed fires only when the percent or the status moves.
      auto progress = [this, i](double total, double done, void*) {
        bool changed = false;
        {
          std::lock_guard<std::mutex> lock(m_mutex);
          UpdateRecord& record = m_state.records[i];
          if (total <= 0) {
            SetStatus(record, kUpdateFailed);
            changed = true;
          } else {
            int percent = static_cast<int>(done * 100 / total);
            if (percent == 0) DebugOutputF("count:%d,size:%d\n", static_cast<int>(done), static_cast<int>(total));
            changed = percent != record.nProgress;
            record.nProgress = percent;
            // Reaching the full size marks the row downloaded, and the install pass picks it up
            // there.
            if (done == total) {
              SetStatus(record, kUpdateDownloaded);
              changed = true;
            }
          }
        }
        if (changed) Changed();
      };
      // Blocks without the lock; afterwards the row's status is whatever the callback set.
      DownloadFile(url, file, progress, nullptr, &stop);
      if (stop.Wait(m_config.nAfterDownloadMs)) return;
    }
  }
}

void CUpdateEngine::InstallThread(const CStopEvent& stop) {
  while (!stop.Wait(kInstallPassMs)) InstallPass(stop);
}

// One install step reaps a finished installer and then starts at most one new installer. The row
// is the first ticked one that is downloaded, and it starts only if no ticked row before it is
// installing and no installer runs.
void CUpdateEngine::InstallPass(const CStopEvent& stop) {
  int exitCode = 0;
  UpdateRecord record;
  size_t index = 0;
  bool found = false;
  bool ended = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Exit code 0 counts as message 1 and anything else as 3; ApplyUpdaterMessage ignores it when
    // the updater has already settled the row.
    ended = m_installer.Ended(exitCode);
    if (ended) {
      // An installer that ends before the updater reported speaks for itself.
      DebugOutputF("安装程序结束：%d\n", exitCode);
      if (m_nInstallerRow == m_nCurrentRow) ApplyUpdaterMessage(exitCode == 0 ? 1 : 3, 0);
      m_nInstallerRow = -1;
    }
    for (size_t i = 0; i < m_state.records.size(); ++i) {
      const UpdateRecord& candidate = m_state.records[i];
      if (!candidate.bTicked) continue;
      if (candidate.nStatus == kUpdateInstalling) break;  // one installer at a time
      if (candidate.nStatus == kUpdateDownloaded) {
        record = candidate;
        index = i;
        found = !m_installer.Running();
        break;
      }
    }
  }
  if (!found) {
    if (ended) Changed();
    return;
  }
  DebugOutput("下载成功\n");
  if (stop.Wait(m_config.nBeforeInstallMs)) return;
  // The file runs only when the publisher signed its digest and it matches.
  std::string digest;
  bool intact = Sha256OfFile(record.strLocalFile, digest) && strcasecmp(digest.c_str(), record.strSha256.c_str()) == 0 &&
                VerifyUpdateSignature(m_config.publicKey, record.strName, record.strOfferedVersion, record.strSha256,
                                      record.strSignature);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    UpdateRecord& current = m_state.records[index];
    // A mismatch deletes the file so it cannot be run later, and fails the row.
    if (!intact) {
      DebugOutputF("更新文件校验失败，已删除：%s\n", record.strLocalFile.c_str());
      ::unlink(record.strLocalFile.c_str());
      SetStatus(current, kUpdateFailed);
    } else {
      SetStatus(current, kUpdateInstalling);
      current.nProgress = 0;
      m_state.nState = kUpdateUpdating;
      m_nCurrentRow = static_cast<int>(index);
      // A row whose answer carried a device id other than 1 runs its installer hidden and sets
      // m_nHiddenRun to 1.
      bool hidden = current.nDeviceId != 1;
      if (hidden) m_nHiddenRun = 1;
      if (m_installer.Start(record.strLocalFile, hidden)) {
        m_nInstallerRow = static_cast<int>(index);
      } else {
        SetStatus(current, kUpdateFailed);
        m_bStartFailed = true;
      }
    }
  }
  Changed();
}

}  // namespace tarn
