#pragma once
// Tells when the user presses a mouse button on any widget of the program
// but one. A keyboard grab leaves the program's window inactive, and an
// inactive window raises no focus changes: a click is then the only sign
// that the user has moved on from a field.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tarn {

class CClickOutside : public QObject {
 public:
  // Watches the whole application from construction on; `clicked` may
  // destroy the watcher (it is told once).
  CClickOutside(QWidget* field, std::function<void()> clicked);
  ~CClickOutside() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> m_field;
  std::function<void()> m_clicked;
  bool m_bTold = false;
};

}  // namespace tarn
