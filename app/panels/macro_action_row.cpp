/*
 * Builds and redraws one row of the macro action list from a JSON event. The constructor makes the
 * name label, the action label and a number-only delay field, and adds them to the row. It then
 * calls Show, the same routine later redraws use. Show picks each label's style and text colour
 * from the event's Type, writes an arrow or a move's Button value, fills the delay and stores the
 * event as tab-indented JSON in the row's user data.
 */
#include "app/panels/macro_action_row.h"

#include <QLayout>
#include <json/writer.h>

#include "macro/macro_event.h"
#include "macro/mouse_actions.h"
#include "ui/basic_controls.h"
#include "ui/input_controls.h"

namespace tarn {
namespace {

// The row's label styles and the text colour each stands for.
struct LabelStyle {
  const char* name;
  uint32_t color;
};
constexpr LabelStyle kKeyboardStyle{"macro_label_keyboard_style", 0xFFDDE1EA};
constexpr LabelStyle kMouseStyle{"macro_label_mouse_style", 0xFF8CC8FF};
constexpr LabelStyle kDownStyle{"macro_label_down_style", 0xFF6FD08C};
constexpr LabelStyle kUpStyle{"macro_label_up_style", 0xFFE8A860};
constexpr LabelStyle kTextStyle{"macro_label_text_style", 0xFFB8BCC8};

constexpr uint32_t kDelayBackground = 0xFF444444;

void ApplyStyle(CControlUI& control, const LabelStyle& style) {
  control.SetAttribute("style", style.name);
  control.SetTextColor(style.color);
}

// Serialises the event with tab indentation; Show stores this text as the row's user data.
std::string StyledText(const Json::Value& event) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "\t";
  return Json::writeString(builder, event);
}

}  // namespace

CMacroActionRow::CMacroActionRow(const Json::Value& event) {
  SetName(kRowName);
  SetFixedHeight(kRowHeight);
  SetAttribute("inset", "8,0,4,0");
  SetAttribute("childpadding", "6");
  // A right click on the row opens the action menu.
  SetAttribute("menu", "true");
  m_pName = new CLabelUI();
  m_pAction = new CLabelUI();
  m_pAction->SetResourceText(false);
  m_pAction->SetFixedWidth(60);
  m_pDelay = new CEditUI();
  m_pDelay->SetName(kDelayName);
  m_pDelay->SetResourceText(false);
  ApplyStyle(*m_pDelay, kTextStyle);
  m_pDelay->SetBkColor(kDelayBackground);
  m_pDelay->SetFixedHeight(25);
  m_pDelay->SetFixedWidth(84);
  // Six characters, number-only input and the 0 to kMaxMacroDelay range bound what can be typed as
  // a delay.
  m_pDelay->SetMaxChar(6);
  m_pDelay->SetNumberOnly(true);
  m_pDelay->SetMinValue(0);
  m_pDelay->SetMaxValue(kMaxMacroDelay);
  for (CControlUI* child : {static_cast<CControlUI*>(m_pName), static_cast<CControlUI*>(m_pAction),
                            static_cast<CControlUI*>(m_pDelay)}) {
    Add(child);
    // The row's widget may have no layout yet; when it has one, each child is centred vertically
    // in it.
    if (QLayout* layout = GetWidget()->layout()) layout->setAlignment(child->GetWidget(), Qt::AlignVCenter);
  }
  Show(event);
}

void CMacroActionRow::Show(const Json::Value& event) {
  // A non-object event, or one without Type, reads as type 0.
  const int type = event.isObject() ? event.get("Type", 0).asInt() : 0;
  const bool key = type == kMacroModifier || type == kMacroKey;
  ApplyStyle(*m_pName, key ? kKeyboardStyle : kMouseStyle);
  m_pName->SetText(MacroEventNameKey(event));
  // Moves show their Button field as a number in place of an arrow; e.g. Button 12 reads "12".
  if (type == kMacroMoveX || type == kMacroMoveY) {
    ApplyStyle(*m_pAction, kTextStyle);
    m_pAction->SetText(std::to_string(event.get("Button", 0).asInt()));
  } else if (type == kMacroMouseOther2 || type == kMacroMouseOther3) {
    ApplyStyle(*m_pAction, kTextStyle);
    m_pAction->SetText("");
  } else {
    // Every other type shows a down arrow in the down style when IsPressEvent holds, else an up
    // arrow in the up style.
    const bool down = IsPressEvent(event);
    ApplyStyle(*m_pAction, down ? kDownStyle : kUpStyle);
    m_pAction->SetText(down ? "\u2193" : "\u2191");
  }
  m_pDelay->SetText(DelayText(MacroEventDelay(event)));
  SetUserData(StyledText(event));
}

}  // namespace tarn
