#include "app/save_failure_notice.h"

#include <QMetaObject>
#include <QPointer>

#include "app/main_wnd.h"
#include "app/message_box.h"
#include "platform/string_format.h"
#include "profile/save_failures.h"
#include "ui/post_to_thread.h"

namespace tarn {

void ShowSaveFailuresOver(CMainWnd* window) {
  if (window == nullptr) {
    SetSaveFailureListener({});
    return;
  }
  QPointer<CMainWnd> target(window);
  SetSaveFailureListener([target](const SaveFailure& failure) {
    std::string reason = SaveFailureReason(failure);
    PostToThreadOf(target.data(), [target, reason] {
      if (target.isNull()) return;
      const std::string text = FillInText(target->Translate("message_text_26"), "%s", reason);
      ShowMessage(target.data(), {}, text, target->FittedDpi(), false, kMsgConfirmOnly);
    });
  });
}

}  // namespace tarn
