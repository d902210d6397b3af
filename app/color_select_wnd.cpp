/*
 * The picker reacts to its skin's notifications: a preset, a favourite slot, the palette or the
 * typed components each set m_nColour and keep the swatch, the palette selection and the three
 * edits in step. Presets and favourites live in the options file in the user's data folder, copied
 * from the default data folder at window init; each save reads the file, changes its part and
 * writes it all back. OpenColourPicker runs one modal picker at a time.
 */
#include "app/color_select_wnd.h"

#include <QEvent>
#include <QPointer>

#include <array>
#include <optional>

#include "app/dialog_dpi.h"
#include "lighting/colour_edit.h"
#include "lighting/colour_options_file.h"
#include "profile/data_folders.h"
#include "profile/json_file.h"
#include "ui/basic_controls.h"
#include "ui/color_palette.h"
#include "ui/input_controls.h"
#include "ui/ui_string.h"

namespace tarn {

namespace {

// A QPointer turns null when its window is destroyed, and it is also cleared after the modal run,
// so OpenColourPickerWnd never hands out a dead window.
QPointer<CColorSelectWnd> g_picker;

constexpr const char* kSevenColourImage = "common/base1.png";
constexpr const char* kPresetPrefix = "color_option_";
constexpr const char* kFavouritePrefix = "collect_color_option_";
constexpr const char* kEdits[] = {"color_edit_r", "color_edit_g", "color_edit_b"};

std::string SlotName(const char* prefix, unsigned i) { return prefix + std::to_string(i); }

std::string ColourAttribute(uint32_t colour) { return "#" + lighting::FormatColourHex(colour); }

// The slot number of a name with the prefix, or -1.
int SlotOf(const std::string& name, const char* prefix) {
  const std::string p = prefix;
  // The name must be longer than the prefix, so the bare prefix gives -1; the prefix is compared
  // without regard to case.
  if (name.size() <= p.size() || !EqualsNoCase(name.substr(0, p.size()), p)) return -1;
  int n = 0;
  for (std::size_t i = p.size(); i < name.size(); ++i) {
    // Parsing stops once n passes 100, so a long run of digits cannot overflow. E.g.
    // "color_option_7" gives 7, while "color_option_7a" gives -1, and so does a slot number at or
    // above kColourSlots.
    if (name[i] < '0' || name[i] > '9' || n > 100) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n < static_cast<int>(lighting::kColourSlots) ? n : -1;
}

Json::Value ReadOptionsFile() { return ReadJsonFile(CColorSelectWnd::OptionsFilePath()); }

}  // namespace

std::string CColorSelectWnd::OptionsFilePath() { return GetAppDataFolder() + lighting::kColourOptionsFile; }

void CColorSelectWnd::SetDpi(int dpi) { SetDPI(CheckedDialogDpi(dpi)); }

void CColorSelectWnd::ShowComponents(uint32_t colour) {
  // Takes bits 16 to 23, 8 to 15 and 0 to 7; the top byte is ignored. E.g. 0xFFFF0000 shows 255,
  // 0, 0.
  const uint32_t parts[] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
  for (int i = 0; i < 3; ++i)
    if (CControlUI* edit = FindControl(kEdits[i])) edit->SetText(std::to_string(parts[i]));
}

void CColorSelectWnd::SelectInPalette(uint32_t colour) {
  if (auto* palette = FindControlAs<CColorPaletteUI>("Pallet")) palette->SetSelectColor(colour);
}

void CColorSelectWnd::SetColour(uint32_t colour) {
  if (CControlUI* show = FindControl("color_show_btn")) {
    show->SetBkImage("");
    show->SetBkColor(colour);
  }
  SelectInPalette(colour);
  m_nColour = colour;
  ShowComponents(colour);
}

void CColorSelectWnd::SetSevenColour(bool on) {
  m_bSevenColour = on;
  if (auto* check = FindControlAs<COptionUI>("7color")) check->Selected(on);
  if (CControlUI* show = FindControl("color_show_btn")) show->SetBkImage(on ? kSevenColourImage : "");
}

void CColorSelectWnd::ShowSevenColourChoice(bool on) {
  if (auto* check = FindControlAs<COptionUI>("7color")) {
    check->SetEnabled(on);
    if (!on) check->Selected(false);
  }
  if (CControlUI* layout = FindControl("7color_layout")) layout->SetVisible(on);
}

void CColorSelectWnd::LoadPresets() {
  // The presets keep the layout's colours; only the choice is remembered.
  if (std::optional<int> slot = lighting::ReadPresetSelection(ReadOptionsFile())) m_nPreset = *slot;
}

void CColorSelectWnd::LoadFavourites() {
  const auto saved = lighting::ReadFavourites(ReadOptionsFile());
  for (unsigned i = 0; i < lighting::kColourSlots; ++i) {
    CControlUI* slot = FindControl(SlotName(kFavouritePrefix, i));
    if (slot == nullptr || !saved[i]) continue;
    // A slot that holds no colour is painted 0xFFFFFFFF and keeps its border; a slot with a colour
    // loses its border.
    uint32_t colour = 0xFFFFFFFF;
    slot->SetUserData(saved[i]->userData);
    if (saved[i]->HoldsColour()) {
      colour = saved[i]->colour;
      slot->SetAttribute("bordersize", "0");
    }
    slot->SetBkColor(colour);
    slot->SetAttribute("selectedbkcolor", ColourAttribute(colour));
  }
  // -1 means no favourite is chosen, so UpdateFavourite writes to none until the user selects one.
  m_nFavourite = -1;
}

void CColorSelectWnd::SavePresets() {
  // Starts from the file as read, so whatever WritePresets leaves alone is written back unchanged.
  Json::Value file = ReadOptionsFile();
  std::array<std::optional<uint32_t>, lighting::kColourSlots> colours;
  for (unsigned i = 0; i < lighting::kColourSlots; ++i)
    if (CControlUI* slot = FindControl(SlotName(kPresetPrefix, i))) colours[i] = slot->GetBkColor();
  lighting::WritePresets(file, colours, m_nPreset);
  WriteJsonFile(file, OptionsFilePath());
}

void CColorSelectWnd::SaveFavourites() {
  Json::Value file = ReadOptionsFile();
  std::array<std::optional<lighting::FavouriteSlot>, lighting::kColourSlots> saved;
  for (unsigned i = 0; i < lighting::kColourSlots; ++i)
    if (CControlUI* slot = FindControl(SlotName(kFavouritePrefix, i)))
      saved[i] = lighting::FavouriteSlot{slot->GetBkColor(), slot->GetUserData()};
  lighting::WriteFavourites(file, saved, m_nFavourite);
  WriteJsonFile(file, OptionsFilePath());
}

void CColorSelectWnd::UpdateFavourite() {
  // Only a favourite slot that exists and is currently selected takes the new colour. It is then
  // marked "1" as holding a colour, and the favourites are saved.
  auto* slot = m_nFavourite >= 0 ? FindControlAs<COptionUI>(SlotName(kFavouritePrefix, m_nFavourite)) : nullptr;
  if (slot != nullptr && slot->IsSelected()) {
    slot->SetBkColor(m_nColour);
    slot->SetAttribute("selectedbkcolor", ColourAttribute(m_nColour));
    slot->Selected(true);
    slot->SetUserData("1");
    slot->SetAttribute("bordersize", "0");
    SaveFavourites();
  }
  if (CControlUI* show = FindControl("color_show_btn")) show->SetBkColor(m_nColour);
  SetSevenColour(false);
}

void CColorSelectWnd::TakeTypedColour() {
  uint8_t parts[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    CControlUI* edit = FindControl(kEdits[i]);
    if (edit == nullptr) continue;
    const lighting::ColourComponent c = lighting::ParseColourComponent(edit->GetText());
    // The parsed value is used; a non-empty rewrite replaces what was typed in the edit.
    parts[i] = c.value;
    if (!c.rewrite.empty()) edit->SetText(c.rewrite);
  }
  m_nColour = lighting::OpaqueColour(parts[0], parts[1], parts[2]);
  SelectInPalette(m_nColour);
  UpdateFavourite();
}

void CColorSelectWnd::OnWindowInit() {
  // Runs before LoadPresets and LoadFavourites, so both read the user's copy, made from the
  // default data folder's file.
  EnsureUserCopy(GetDefaultDataFolder() + lighting::kColourOptionsFile, OptionsFilePath());
  SetColour(m_nColour);
  SetSevenColour(m_bSevenColour);
  LoadPresets();
  LoadFavourites();
  ShowZoomButtons();
}

void CColorSelectWnd::ShowZoomButtons() {
  // Only one of the maximise and restore buttons shows, matching the window state; changeEvent
  // calls this again on each state change.
  const bool zoomed = isMaximized();
  if (CControlUI* max = FindControl("maxbtn")) max->SetVisible(!zoomed);
  if (CControlUI* restore = FindControl("restorebtn")) restore->SetVisible(zoomed);
}

void CColorSelectWnd::changeEvent(QEvent* event) {
  CWindowUI::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) ShowZoomButtons();
}

void CColorSelectWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == "windowinit") {
    OnWindowInit();
    return;
  }
  if (msg.pSender == nullptr) return;
  const std::string& name = msg.pSender->GetName();
  if (msg.sType == "click") {
    if (EqualsNoCase(name, "closebtn") || EqualsNoCase(name, "laterbtn")) {
      Close(kResultClosed);
    } else if (EqualsNoCase(name, "minbtn")) {
      showMinimized();
    } else if (EqualsNoCase(name, "maxbtn")) {
      showMaximized();
    } else if (EqualsNoCase(name, "restorebtn")) {
      showNormal();
    } else if (EqualsNoCase(name, "okbtn")) {
      CControlUI* show = FindControl("color_show_btn");
      // Without the palette or the swatch, the dialog closes with result 2 and no colour.
      if (FindControl("Pallet") == nullptr || show == nullptr) {
        Close(kResultNoPalette);
        return;
      }
      m_nColour = show->GetBkColor();
      Close(kResultChosen);
    } else if (EqualsNoCase(name, "7color")) {
      // The check's own state, after the click.
      if (auto* check = dynamic_cast<COptionUI*>(msg.pSender)) {
        m_bSevenColour = check->IsSelected();
        if (CControlUI* show = FindControl("color_show_btn")) show->SetBkImage(m_bSevenColour ? kSevenColourImage : "");
      }
    }
  } else if (msg.sType == "selectchanged") {
    if (const int preset = SlotOf(name, kPresetPrefix); preset >= 0) {
      m_nPreset = preset;
      SavePresets();
      m_nColour = msg.pSender->GetBkColor();
      SelectInPalette(m_nColour);
      UpdateFavourite();
      ShowComponents(m_nColour);
    } else if (const int favourite = SlotOf(name, kFavouritePrefix); favourite >= 0) {
      m_nFavourite = favourite;
      // A slot whose user data is not "1" holds no colour. It becomes the target of the next
      // UpdateFavourite without changing the current colour.
      if (msg.pSender->GetUserData() != "1") return;  // an empty slot waits for the next colour
      SaveFavourites();
      const uint32_t colour = msg.pSender->GetBkColor();
      if (CControlUI* show = FindControl("color_show_btn")) show->SetBkColor(colour);
      SetSevenColour(false);
      SelectInPalette(colour);
      ShowComponents(colour);
      m_nColour = colour;
    }
  } else if (msg.sType == "killfocus") {
    for (const char* edit : kEdits)
      if (EqualsNoCase(name, edit)) TakeTypedColour();
  } else if (msg.sType == "colorchanged" && EqualsNoCase(name, "Pallet")) {
    if (auto* palette = dynamic_cast<CColorPaletteUI*>(msg.pSender)) m_nColour = palette->GetSelectColor();
    UpdateFavourite();
    ShowComponents(m_nColour);
  }
}

CColorSelectWnd* OpenColourPickerWnd() { return g_picker.data(); }

int OpenColourPicker(QWidget* owner, int dpi, uint32_t start, uint32_t& chosen) {
  // A second call while a picker is open returns 0 at once and leaves chosen untouched.
  if (g_picker != nullptr) return CColorSelectWnd::kResultClosed;
  CColorSelectWnd picker;
  picker.Create(owner, "PalletDialog", CWindowUI::kStyleFrameless | CWindowUI::kStyleTool);
  picker.resize(800, 572);
  picker.SetDpi(dpi);
  picker.SetColour(start);
  picker.ShowSevenColourChoice(false);
  picker.CenterWindow();
  // Set only around ShowModal and cleared after it, so OpenColourPickerWnd sees the picker only
  // while it is shown; the picker itself lives on this stack frame.
  g_picker = &picker;
  const int result = picker.ShowModal();
  g_picker = nullptr;
  if (result == CColorSelectWnd::kResultChosen) chosen = picker.GetColour();
  return result;
}

}  // namespace tarn
