/*
 * Edits an audio lighting style record in a modal dialog. OpenMusicWnd copies the caller's record
 * into a window on the stack, runs it modal, and copies the edited record back only when it is
 * accepted. Inside, selecting a numbered style option shows that style's colour on the three
 * sliders. Moving a slider writes its component into the selected style, and leaving a numbered
 * name edit stores its name. A weak global pointer allows one open dialog at a time and lets other
 * code find it.
 */
#include "app/music_wnd.h"

#include <QPointer>

#include <string>

#include "app/dialog_dpi.h"
#include "platform/debug_output.h"
#include "ui/basic_controls.h"
#include "ui/input_controls.h"
#include "ui/ui_string.h"

namespace tarn {

namespace {

QPointer<MusicWnd> g_open;

constexpr const char* kStylePrefix = "audio_select_tab";
constexpr const char* kNamePrefix = "audio_edit_name";
constexpr const char* kSliders[3] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};
constexpr const char* kControlError = "GetAudioLightInfo control is NULL";
constexpr int kLevelMax = lighting::kAudioStyleColourMax;
constexpr int kTimerOnce = 1;

// Controls are numbered from 1, so style 0 with "audio_select_tab" gives "audio_select_tab1".
std::string Numbered(const char* prefix, unsigned style) { return prefix + std::to_string(style + 1); }

// The style of a numbered name (1-4 -> 0-3), or nothing.
std::optional<unsigned> StyleOf(const std::string& name, const char* prefix) {
  std::string head;
  int number = 0;
  if (!SplitNameNumber(name, head, number) || !EqualsNoCase(head, prefix)) return std::nullopt;
  // Numbers below 1 or above the style count give nothing, so a name numbered 0 is rejected.
  if (number < 1 || number > static_cast<int>(lighting::kAudioStyleCount)) return std::nullopt;
  return static_cast<unsigned>(number - 1);
}

}  // namespace

void MusicWnd::SetDpi(int dpi) { SetDPI(CheckedDialogDpi(dpi)); }

// Any missing option or slider logs an error and gives nothing, which makes OnSlider drop the
// change.
std::optional<unsigned> MusicWnd::CurrentStyle() const {
  std::optional<unsigned> current;
  for (unsigned style = 0; style < lighting::kAudioStyleCount; ++style) {
    auto* option = FindControlAs<COptionUI>(Numbered(kStylePrefix, style));
    if (option == nullptr) {
      DebugOutput(kControlError);
      return std::nullopt;
    }
    // The first selected option wins; with none selected the result falls back to style 0.
    if (!current && option->IsSelected()) current = style;
  }
  for (const char* name : kSliders) {
    if (FindControlAs<CSliderUI>(name) == nullptr) {
      DebugOutput(kControlError);
      return std::nullopt;
    }
  }
  return current.value_or(0);
}

void MusicWnd::ShowStyleColour(unsigned style) {
  for (unsigned component = 0; component < 3; ++component) {
    auto* slider = FindControlAs<CSliderUI>(kSliders[component]);
    if (slider == nullptr) {
      DebugOutput(kControlError);
      return;
    }
    slider->SetValue(m_info.Colour(style, component));
  }
}

void MusicWnd::OnWindowInit() {
  for (const char* name : kSliders) {
    if (auto* slider = FindControlAs<CSliderUI>(name)) {
      // The range is set before ShowStyleColour so the stored colour levels fit the sliders.
      slider->SetMinValue(0);
      slider->SetMaxValue(kLevelMax);
    }
  }
  // The modulo keeps an out-of-range stored style on an existing option; a style equal to the
  // count selects the first.
  const unsigned style = m_info.style % lighting::kAudioStyleCount;
  if (auto* option = FindControlAs<COptionUI>(Numbered(kStylePrefix, style))) option->Selected(true);
  ShowStyleColour(style);
  for (unsigned i = 0; i < lighting::kAudioStyleCount; ++i)
    if (CControlUI* edit = FindControl(Numbered(kNamePrefix, i))) edit->SetText(m_info.names[i]);
}

void MusicWnd::OnSlider(unsigned component, int value) {
  const std::optional<unsigned> style = CurrentStyle();
  if (!style) return;
  // The component goes to the style the options show, which the selectchanged branch keeps equal
  // to m_info.style.
  m_info.SetColour(*style, component, value);
}

void MusicWnd::OnNameEdit(unsigned style) {
  CControlUI* edit = FindControl(Numbered(kNamePrefix, style));
  if (edit == nullptr) return;
  std::string name = edit->GetText();
  // An emptied name is replaced by the style's default and written back into the edit, so the
  // record never holds an empty name.
  if (name.empty()) {
    name = lighting::DefaultAudioStyleName(style);
    edit->SetText(name);
  }
  m_info.names[style] = name;
}

void MusicWnd::OnTimer(int id) {
  // The one-shot timer is killed on its first tick; other ids are ignored.
  if (id == kTimerOnce) KillTimer(kTimerOnce);
}

void MusicWnd::Notify(TNotifyUI& msg) {
  // windowinit is handled before the sender check, since the window's start needs no sender.
  if (msg.sType == "windowinit") {
    OnWindowInit();
    return;
  }
  if (msg.pSender == nullptr) return;
  const std::string& name = msg.pSender->GetName();
  if (msg.sType == "click") {
    if (EqualsNoCase(name, "closebtn")) Close(kResultClosed);
    if (EqualsNoCase(name, "okbtn")) Close(kResultAccepted);
  } else if (msg.sType == "selectchanged") {
    if (const std::optional<unsigned> style = StyleOf(name, kStylePrefix)) {
      m_info.style = static_cast<uint8_t>(*style);
      ShowStyleColour(*style);
    }
  } else if (msg.sType == "valuechanged" || msg.sType == "movevaluechanged") {
    // Both the final value and the values while dragging update the record.
    for (unsigned component = 0; component < 3; ++component)
      if (EqualsNoCase(name, kSliders[component]))
        if (auto* slider = dynamic_cast<CSliderUI*>(msg.pSender)) OnSlider(component, slider->GetValue());
  } else if (msg.sType == "killfocus") {
    if (const std::optional<unsigned> style = StyleOf(name, kNamePrefix)) OnNameEdit(*style);
  }
}

MusicWnd* OpenMusicWndNow() { return g_open.data(); }

int OpenMusicWnd(QWidget* owner, int dpi, lighting::AudioStyleInfo& info) {
  // A second open returns closed at once and leaves info untouched.
  if (g_open != nullptr) return MusicWnd::kResultClosed;
  MusicWnd wnd;
  // The record is there before the window's start shows it.
  wnd.SetStyleInfo(info);
  wnd.Create(owner, "  ", CWindowUI::kStyleFrameless | CWindowUI::kStyleTool);
  wnd.resize(369, 276);
  wnd.SetDpi(dpi);
  wnd.CenterWindow();
  // g_open points at the stack window only while ShowModal runs and is cleared before the window
  // is destroyed.
  g_open = &wnd;
  const int result = wnd.ShowModal();
  g_open = nullptr;
  // Closing or cancelling leaves the caller's record unchanged.
  if (result == MusicWnd::kResultAccepted) info = wnd.GetStyleInfo();
  return result;
}

}  // namespace tarn
