// Battery notifications on a private session bus: a stand-in notification
// service counts what reaches it. Falling through 15 % twice in one
// discharge notifies once, charging starts a new discharge, a full charge
// notifies once, and a bus without the service shows nothing.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/battery_status.h"
#include "tests/support/thread_sanitizer.h"
#include "tests/ui/ui_test_support.h"

namespace tarn {
namespace {

// Exported with all its slots under the standard notification interface name, so the program's
// calls land in Notify. Notify records the app name, summary and body of each call and answers
// with the count so far as the notification id.
class StandInNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Shown {
    std::string app, summary, body;
  };
  std::vector<Shown> shown;

 public slots:
  // The unnamed parameters follow the standard Notify signature (replaces id, icon, actions,
  // hints, timeout) and are ignored; their types must still match or the call is not dispatched
  // here.
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
              const QStringList&, const QVariantMap&, int) {
    shown.push_back({app.toStdString(), summary.toStdString(), body.toStdString()});
    return static_cast<uint>(shown.size());
  }
};

// A session bus of the test's own: dbus-daemon with a minimal configuration,
// nothing activatable on it.
class PrivateBus {
 public:
  // The configuration lets any connection own names and send anywhere, and the daemon listens on a
  // socket inside the temporary folder.
  PrivateBus() {
    std::string config = m_dir.path().toStdString() + "/bus.conf";
    test::WriteFile(config, R"(<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + m_dir.path().toStdString() + R"(</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>)");
    m_daemon.start("dbus-daemon", {"--nofork", "--print-address", "--config-file=" + QString::fromStdString(config)});
    // With --print-address the daemon's first output line is its address; if none comes within ten
    // seconds the address stays empty and Running reports false.
    if (m_daemon.waitForReadyRead(10000)) m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
  }
  ~PrivateBus() {
    // Named connections stay registered with Qt until disconnected, so each one made here is
    // dropped before the daemon stops.
    for (const QString& name : m_names) QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
  }
  // Each connection needs its own name; the name is remembered so the destructor can drop it.
  QDBusConnection Connect(const QString& name) {
    m_names << name;
    return QDBusConnection::connectToBus(m_address, name);
  }
  bool Running() const { return !m_address.isEmpty(); }

 private:
  // Declared before the daemon, so it is destroyed after the daemon and holds the configuration
  // and the socket for the daemon's whole life.
  QTemporaryDir m_dir;
  QProcess m_daemon;
  QString m_address;
  QStringList m_names;
};

// Wraps the text id in brackets instead of translating it, so the expected texts read as "[id]".
std::string Translate(const std::string& id) { return "[" + id + "]"; }

// One reading as the test feeds it: level in percent, charge 1 while charging, and wireless 0 when
// on the cable.
struct Reading {
  uint8_t level, charge, wireless;
};

TEST(BatteryStatus, NotifiesEachThresholdOncePerDischargeAndAFullCharge) {
  TARN_SKIP_QPROCESS_UNDER_TSAN();
  test::App();
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
  StandInNotifications standIn;
  QDBusConnection service = bus.Connect("stand-in");
  ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &standIn, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));

  CDesktopNotifications notifications(bus.Connect("tarn"));
  CBatteryStatus status(notifications, Translate);
  struct Step {
    Reading reading;
    const char* notified;  // the text id expected, or null
  } steps[] = {
      {{80, 0, 1}, nullptr},
      {{16, 0, 1}, nullptr},
      {{15, 0, 1}, "[battery_low_15_text]"},
      {{16, 0, 1}, nullptr},                 // a wobble back up
      {{14, 0, 1}, nullptr},                 // through 15 % again, same discharge
      {{6, 0, 1}, nullptr},
      {{5, 0, 1}, "[battery_low_5_text]"},
      {{3, 0, 1}, nullptr},
      {{3, 1, 1}, nullptr},                  // charging: a new discharge follows
      {{99, 1, 1}, nullptr},
      {{100, 1, 1}, "[battery_charged_text]"},
      {{100, 1, 1}, nullptr},                // full once
      {{100, 0, 1}, nullptr},
      {{15, 0, 1}, "[battery_low_15_text]"},  // the next discharge warns again
      {{4, 0, 1}, "[battery_low_5_text]"},
      {{10, 0, 0}, nullptr},                 // on the cable: no warnings
      {{200, 0, 1}, nullptr},                // not a reading
  };
  size_t expected = 0;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    // Byte 0 carries the level, byte 1 the charge flag and byte 3 the wireless flag; the other
    // bytes are zero.
    uint8_t block[6] = {step.reading.level, step.reading.charge, 0, step.reading.wireless, 0, 0};
    status.OnPowerStatus(1, "kb_device_name_text", block, sizeof(block));
    if (step.notified != nullptr) {
      ++expected;
      // Delivery over the bus is asynchronous, so the count is polled for up to ten seconds. Each
      // awaited notification is checked before the next step, which ties a wrong text to its own
      // step.
      ASSERT_TRUE(test::WaitFor([&] { return standIn.shown.size() >= expected; }, 10000)) << "step " << i;
      EXPECT_EQ(standIn.shown.back().body, step.notified) << "step " << i;
      EXPECT_EQ(standIn.shown.back().summary, "[kb_device_name_text]");
      EXPECT_EQ(standIn.shown.back().app, "Tarn");
    }
  }
  // Nothing late: every call has been answered and no extra one arrived.
  ASSERT_TRUE(test::WaitFor([&] { return notifications.Pending() == 0; }, 10000));
  EXPECT_EQ(standIn.shown.size(), expected);
  EXPECT_EQ(notifications.Delivered(), static_cast<int>(expected));
  EXPECT_EQ(notifications.Failed(), 0);
}

TEST(BatteryStatus, BusWithoutNotificationServiceShowsNothing) {
  TARN_SKIP_QPROCESS_UNDER_TSAN();
  test::App();
  PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << "dbus-daemon did not start";
  CDesktopNotifications notifications(bus.Connect("tarn-alone"));
  CBatteryStatus status(notifications, Translate);
  // A 5 % wireless reading, which would warn if anything owned the notification name on this bus.
  uint8_t low[6] = {5, 0, 0, 1, 0, 0};
  status.OnPowerStatus(1, "kb_device_name_text", low, sizeof(low));
  // Nothing owns the notification name, so the call fails on the bus and is counted as exactly one
  // failure.
  ASSERT_TRUE(test::WaitFor([&] { return notifications.Failed() == 1; }, 10000));
  EXPECT_EQ(notifications.Delivered(), 0);

  // No bus at all: nothing is sent.
  CDesktopNotifications unconnected(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), "none"));
  EXPECT_FALSE(unconnected.Notify("Tarn", "text", "icon"));
  QDBusConnection::disconnectFromBus("none");
}

TEST(BatteryStatus, TooltipListsEachDeviceWithItsCharge) {
  test::App();
  // The tooltip needs no bus, so a connection to a socket path that does not exist is enough.
  CDesktopNotifications notifications(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), "n"));
  CBatteryStatus status(notifications, Translate);
  EXPECT_EQ(status.TooltipText(), "Tarn");
  // Charging adds a second field after the level; the wireless flag adds nothing to the tooltip.
  uint8_t charging[6] = {80, 1, 0, 0, 0, 0};
  uint8_t wireless[6] = {42, 0, 0, 1, 0, 0};
  status.OnPowerStatus(1, "kb_device_name_text", charging, sizeof(charging));
  status.OnPowerStatus(2, "ms_device_name_text", wireless, sizeof(wireless));
  EXPECT_EQ(status.TooltipText(),
            "Tarn\n[kb_device_name_text]: 80%, [battery_charging_text]\n[ms_device_name_text]: 42%");
  // Removing device 1 drops its line, while device 2's line stays.
  status.OnDeviceGone(1);
  EXPECT_EQ(status.TooltipText(), "Tarn\n[ms_device_name_text]: 42%");
  status.OnPowerStatus(3, "kb_device_name_text", charging, 3);  // too short: not a status
  EXPECT_EQ(status.TooltipText(), "Tarn\n[ms_device_name_text]: 42%");
  // The named connection stays registered with Qt until it is dropped here.
  QDBusConnection::disconnectFromBus("n");
}

}  // namespace
}  // namespace tarn

#include "battery_status_test.moc"
