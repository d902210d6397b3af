/*
 * Sends desktop notifications as asynchronous D-Bus method calls and counts how each call ends.
 * Notify builds the call, raises the sent count and hands the pending reply to a watcher owned by
 * this object. The watcher's finished slot moves the call into the delivered or the failed count,
 * so Pending is sent minus both until every answer has arrived.
 */
#include "app/desktop_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "platform/debug_output.h"

namespace tarn {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kDefaultTimeout = -1;  // the service's own

}  // namespace

CDesktopNotifications::CDesktopNotifications(QDBusConnection connection, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)) {}

bool CDesktopNotifications::Notify(const std::string& summary, const std::string& body,
                                   const std::string& iconName) {
  if (!m_connection.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  // Arguments in the order of the Notify method: application name, replaces-id 0 for a new
  // notification, icon, summary, body, no actions, no hints, then the timeout.
  call << QStringLiteral("Tarn") << 0u << QString::fromStdString(iconName) << QString::fromStdString(summary)
       << QString::fromStdString(body) << QStringList() << QVariantMap() << kDefaultTimeout;
  ++m_nSent;
  auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
    QDBusPendingReply<uint> reply = *done;
    if (reply.isError()) {
      ++m_nFailed;
      DebugOutputF("notification not shown: %s", reply.error().message().toUtf8().constData());
    } else {
      ++m_nDelivered;
    }
    // deleteLater rather than delete, because the watcher is still emitting the signal this slot
    // runs in.
    done->deleteLater();
  });
  return true;
}

}  // namespace tarn
