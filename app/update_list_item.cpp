/*
 * Draws one update row from an UpdateRecord. The record's status, 0 to 8, picks an entry of a look
 * table that gives the status text key, whether the progress or the done mark shows, and the tick
 * box's text colours. ShowRecord then fills each named sub-control it finds in the row and skips
 * any that the layout lacks. The download URL is kept for DownloadUrl.
 */
#include "app/update_list_item.h"

#include "ui/basic_controls.h"
#include "ui/input_controls.h"
#include "ui/ui_string.h"
#include "ui/window.h"
#include "update/update_engine.h"

namespace tarn {
namespace {

struct StatusLook {
  const char* textKey;
  bool progress;
  bool doneMark;
  const char* tickText;
  const char* tickDisabledText;
};

// By status 0-8: the text, what shows, the tick box colours.
constexpr StatusLook kLooks[] = {
    {"LessUpdateText", false, false, "#FFFFFFFF", "#FF666666"},
    {"NeedUpdateText", false, false, "#FF0099FF", "#FF0078C8"},
    {"NeedUpdateText", false, false, "#FF0099FF", "#FF0078C8"},
    {"DownloadWaitText", false, false, "#FF0099FF", "#FF0078C8"},
    {"DownloadIngText", true, false, "#FF0099FF", "#FF0078C8"},
    {"DownloadOkText", false, true, "#FF0099FF", "#FF0078C8"},
    {"UpdateIngText", true, false, "#FF0099FF", "#FF0078C8"},
    {"UpdateOkText", false, false, "#FFFFFFFF", "#FF666666"},
    {"UpdateFailText", false, false, "#FF0099FF", "#FF0078C8"},
};

// A status outside 0 to 8, such as -1 or 9, is drawn with the look at index kUpdateDone.
const StatusLook& LookOf(int status) {
  return kLooks[status >= 0 && status <= 8 ? status : kUpdateDone];
}

}  // namespace

const char* CUpdateInfoListItemUI::StatusTextKey(int status) { return LookOf(status).textKey; }

bool CUpdateInfoListItemUI::IsTicked() const {
  // A row without the tick box counts as not ticked.
  auto* tick = dynamic_cast<CCheckBoxUI*>(CWindowUI::FindSubControlByName(this, "check_name_select"));
  return tick != nullptr && tick->GetCheck();
}

void CUpdateInfoListItemUI::ShowRecord(const UpdateRecord& record) {
  const StatusLook& look = LookOf(record.nStatus);
  m_strUserData = record.strDownloadUrl;
  auto find = [this](const char* name) { return CWindowUI::FindSubControlByName(this, name); };
  if (auto* tick = dynamic_cast<CCheckBoxUI*>(find("check_name_select"))) {
    tick->SetText(record.strName);
    tick->SetAttribute("textcolor", look.tickText);
    tick->SetAttribute("disabledtextcolor", look.tickDisabledText);
    tick->SetCheck(record.bTicked);
    tick->SetEnabled(record.bTickEnabled);
  }
  if (CControlUI* oldRev = find("OldRev")) oldRev->SetText(record.strCurVersion);
  if (CControlUI* newRev = find("updateRev")) {
    // A new version "1.2" reads "→ 1.2". The label is empty without a new version and hidden once
    // the status is kUpdateDone.
    newRev->SetText(record.strNewVersion.empty() ? std::string() : "→ " + record.strNewVersion);
    newRev->SetVisible(!record.strNewVersion.empty() && record.nStatus != kUpdateDone);
  }
  if (CControlUI* status = find("update_status_text")) {
    // A row the server said nothing readable about is not called up to date.
    const std::string text = record.nStatus == kUpdateDone && !record.bAnswered ? "" : look.textKey;
    // The text is set only when it changes. Before the first record the optional is empty, so the
    // first call always sets the text, even to an empty string.
    if (m_shownStatusText != text) status->SetText(text);
    m_shownStatusText = text;
  }
  if (CControlUI* running = find("update_status_ing")) running->SetVisible(look.progress);
  if (auto* progress = dynamic_cast<CProgressUI*>(find("update_progress_value"))) {
    progress->SetValue(record.nProgress);
    // A progress of 37 reads "37%". The percent sign is passed as an argument so that the format
    // string holds no stray conversion.
    progress->setFormat(QString::fromStdString(StringFormat("%d%s", record.nProgress, "%")));
    progress->setTextVisible(true);
  }
  if (CControlUI* done = find("update_status_ok")) done->SetVisible(look.doneMark);
}

}  // namespace tarn
