#pragma once
// Capture of the keys and buttons given to Tarn's own windows, for a Wayland
// session whose /dev/input the user cannot read. Nothing typed into another
// program is seen; the user records with Tarn in front. Keys are taken at
// the window, before any control, so a focused button does not act on them.
#include <QObject>
#include <QTimer>

#include "platform/input_capture.h"

namespace tarn {

class CWindowInputCapture : public QObject, public CInputCaptureBase {
 public:
  explicit CWindowInputCapture(IClock& clock);
  ~CWindowInputCapture() override;

  CaptureBackend Backend() const override { return CaptureBackend::Window; }
  bool Start(bool keepKeys, Sink sink, std::string* whyId) override;
  void Stop() override;
  bool IsRunning() const override { return m_bRunning; }
  // No grab: other programs are never kept from anything.
  bool HoldsGrab() const override { return false; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CheckIdle();

  QTimer m_idleCheck;
  bool m_bRunning = false;
  bool m_bKeepKeys = false;
};

}  // namespace tarn
