#pragma once
// The main window's side of the sound capture program: it runs `tarn-audio`
// while any connected device is in a sound-driven light mode (29 or 30) and
// ends it when none is and when the program quits. A capture program that
// ended because there is no sound server leaves a notice the light page
// shows, and is not started again until the modes are left and chosen again.
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/capture_launcher.h"

namespace tarn {

class CMainWnd;
class CVantorUSBDevice;

// The language text shown while the capture program finds no sound server.
constexpr const char* kNoSoundServerTextId = "audio_no_sound_server";


class CCaptureOnDemand {
 public:
  explicit CCaptureOnDemand(CMainWnd& wnd);
  ~CCaptureOnDemand();
  CCaptureOnDemand(const CCaptureOnDemand&) = delete;
  CCaptureOnDemand& operator=(const CCaptureOnDemand&) = delete;

  // The program to run (by default `tarn-audio` beside the executable); a
  // running one is ended first.
  void SetProgram(std::string program, std::vector<std::string> args = {});
  // Looks at every device's light mode and link again (UI thread).
  void Update();
  // Ends the program (the window is closing). Final: nothing starts after it.
  void Stop();

  // The capture program found no sound server: the light page says so with
  // the text kNoSoundServerTextId.
  bool SoundServerMissing() const;
  // Runs on the UI thread whenever SoundServerMissing changes.
  void SetNoticeCallback(std::function<void(bool missing)> callback) { m_notice = std::move(callback); }

  bool Running() const { return m_pLauncher->Running(); }
  int Pid() const { return m_pLauncher->Pid(); }
  int StartCount() const { return m_pLauncher->StartCount(); }

  // How often a running program is looked at (it may end by itself).
  static constexpr int kPollMs = 250;

 private:
  bool AnyDeviceInSoundMode() const;
  void MakeLauncher();
  void Poll();
  void TellNotice();

  CMainWnd& m_wnd;
  std::string m_program;
  std::vector<std::string> m_args;
  std::unique_ptr<audio::CCaptureLauncher> m_pLauncher;
  bool m_bStopped = false;
  bool m_bNoticeShown = false;
  std::function<void(bool)> m_notice;
  QTimer m_poll;
};

}  // namespace tarn
