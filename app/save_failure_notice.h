#pragma once
// Tells the user when a profile, a profile list or a macro file could not be
// saved: one message box ("message_text_26" with the reason) per kind of file
// until a save of that kind succeeds again (profile/save_failures.h decides
// when). Saves run on device worker threads too, so the box is opened on the
// window's thread.
namespace tarn {

class CMainWnd;

// Shows failures over window from now on; nullptr stops it.
void ShowSaveFailuresOver(CMainWnd* window);

}  // namespace tarn
