#include "app/panels/click_outside.h"

#include <QCoreApplication>
#include <QEvent>

namespace tarn {

CClickOutside::CClickOutside(QWidget* field, std::function<void()> clicked)
    : m_field(field), m_clicked(std::move(clicked)) {
  QCoreApplication::instance()->installEventFilter(this);
}

CClickOutside::~CClickOutside() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool CClickOutside::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || m_bTold) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (m_field != nullptr && (widget == m_field || m_field->isAncestorOf(widget))) return false;
  m_bTold = true;
  // The press goes on to its widget; the watcher is not touched after this.
  m_clicked();
  return false;
}

}  // namespace tarn
