/*
 * ShowMessage builds a frameless tool window from its layout, fills the title and text labels,
 * picks an allowed DPI, sets which buttons show, centres the window and runs it modal. It then
 * deletes the window and reduces the result to 1 or 0. CMsgWnd::Notify turns button clicks into
 * that result. Three file globals serve as test hooks: an automatic answer, a count of boxes
 * shown, and the last text.
 */
#include "app/message_box.h"

#include <QTimer>

#include "platform/debug_output.h"
#include "ui/ui_string.h"

namespace tarn {
namespace {

int g_autoAnswer = -1;
int g_shownCount = 0;
std::string g_lastText;

}  // namespace

void SetMessageBoxAutoAnswer(int result) { g_autoAnswer = result; }
int MessageBoxShownCount() { return g_shownCount; }
const std::string& LastMessageBoxText() { return g_lastText; }

void CMsgWnd::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || msg.pSender == nullptr) return;
  const std::string& name = msg.pSender->GetName();
  if (EqualsNoCase(name, "confirm_btn")) {
    Close(1);
  } else if (EqualsNoCase(name, "cancel_btn") || EqualsNoCase(name, "closebtn")) {
    Close(0);
  } else if (EqualsNoCase(name, "minbtn")) {
    showMinimized();
  } else if (EqualsNoCase(name, "maxbtn")) {
    showMaximized();
  } else if (EqualsNoCase(name, "restorebtn")) {
    showNormal();
  }
}

int MessageBoxDpi(int dpi) {
  for (int allowed : {48, 72, 96, 120, 144, 168, 192})
    if (dpi == allowed) return dpi;
  DebugOutput("MSG_WND DPI SET ERROR");
  return 96;
}

int ShowMessage(QWidget* parent, const std::string& title, const std::string& text, int dpi, bool textIsKey,
                int buttons) {
  auto* box = new CMsgWnd();
  // Deleting on close stays off because the box is deleted by hand after ShowModal returns;
  // deleting on close as well would free it twice.
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  box->Create(parent, "msgwnd", CWindowUI::kStyleFrameless | CWindowUI::kStyleTool);
  if (CControlUI* label = box->FindControl("MessageTitle"); label != nullptr && !title.empty()) {
    label->SetResourceText(true);
    label->SetText(title);
  }
  if (CControlUI* label = box->FindControl("MessageText"); label != nullptr && !text.empty()) {
    label->SetResourceText(textIsKey);
    label->SetText(text);
    // Records the label's text as it reads after SetText, not the argument; without a label or
    // text, the argument itself is recorded.
    g_lastText = label->GetText();
  } else {
    g_lastText = text;
  }
  box->SetDPI(MessageBoxDpi(dpi));
  CControlUI* confirm = box->FindControl("confirm_btn");
  CControlUI* cancel = box->FindControl("cancel_btn");
  if (buttons == kMsgConfirmOnly || buttons == kMsgConfirmCancel) {
    if (confirm != nullptr) confirm->SetVisible(true);
    if (cancel != nullptr) cancel->SetVisible(buttons == kMsgConfirmCancel);
  }
  box->CenterWindow();
  ++g_shownCount;
  if (g_autoAnswer >= 0) {
    int answer = g_autoAnswer;
    // With the box as context, the zero-delay shot runs only once ShowModal's loop is spinning,
    // and that is what Close ends.
    QTimer::singleShot(0, box, [box, answer] { box->Close(answer); });
  }
  int result = box->ShowModal();
  delete box;
  // Any result other than 1 gives 0, so an automatic answer of 2 counts as cancel.
  return result == 1 ? 1 : 0;
}

}  // namespace tarn
