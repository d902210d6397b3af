#pragma once
// Desktop notifications over D-Bus (org.freedesktop.Notifications). Calls are
// asynchronous, so the window never waits on the notification service; on a
// bus without one nothing is shown and nothing else happens.
#include <QDBusConnection>
#include <QObject>

#include <string>

namespace tarn {

class CDesktopNotifications : public QObject {
 public:
  // The session bus by default; tests hand a private one.
  explicit CDesktopNotifications(QDBusConnection connection = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

  // False when the bus is not connected (nothing was sent).
  bool Notify(const std::string& summary, const std::string& body, const std::string& iconName);

  // Answers so far: notifications the service took, calls that failed
  // (no service on the bus, or it refused).
  int Delivered() const { return m_nDelivered; }
  int Failed() const { return m_nFailed; }
  // Calls sent and not answered yet.
  int Pending() const { return m_nSent - m_nDelivered - m_nFailed; }

 private:
  QDBusConnection m_connection;
  int m_nSent = 0;
  int m_nDelivered = 0;
  int m_nFailed = 0;
};

}  // namespace tarn
