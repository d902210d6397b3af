#pragma once
// The sound-light style window ("music.xml"): the four named styles of the
// audio capture program, each with a red, green and blue level 0-9. The
// opener gives it the record and takes it back when it closes with 1.
#include <optional>

#include "lighting/audio_style.h"
#include "ui/window.h"

namespace tarn {

class MusicWnd : public CWindowUI {
 public:
  static constexpr int kResultClosed = 0;
  static constexpr int kResultAccepted = 1;

  std::string GetSkinFile() const override { return "music.xml"; }
  std::string GetWindowClassName() const override { return "MusicWnd"; }
  void Notify(TNotifyUI& msg) override;
  void OnTimer(int id) override;

  void SetDpi(int dpi);
  void SetStyleInfo(const lighting::AudioStyleInfo& info) { m_info = info; }
  const lighting::AudioStyleInfo& GetStyleInfo() const { return m_info; }
  // The first selected style option (0 when none is); nothing, with the
  // error line, when an option or a slider is missing.
  std::optional<unsigned> CurrentStyle() const;

 private:
  void OnWindowInit();
  void ShowStyleColour(unsigned style);
  void OnSlider(unsigned component, int value);
  void OnNameEdit(unsigned style);

  lighting::AudioStyleInfo m_info;
};

// Opens the window modal over owner at the owner's scale with the record;
// 1 and the edited record in info when accepted. Nothing (0) while one is
// open already.
int OpenMusicWnd(QWidget* owner, int dpi, lighting::AudioStyleInfo& info);
MusicWnd* OpenMusicWndNow();

}  // namespace tarn
