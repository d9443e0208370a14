// The change notice: org.freedesktop.DBus.UpdateActivationEnvironment and
// org.freedesktop.systemd1.Manager.UnsetAndSetEnvironment on the session bus, never starting a
// service to receive them.
#include "platform/dbus/dbus_environment_notifier.h"

#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <cstdlib>

namespace quillaven {
namespace {

inline constexpr int kTimeoutMs = 5000;
inline constexpr char kConnectionName[] = "quillaven-environment-notice";

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

// Waits for the answer, whatever it is; a call nobody takes must not start anybody.
void Call(QDBusConnection& bus, QDBusMessage message) {
  message.setAutoStartService(false);
  bus.call(message, QDBus::Block, kTimeoutMs);
}

// The bus's own activation environment can only be added to, not shrunk.
void UpdateActivationEnvironment(QDBusConnection& bus, const EnvironmentChange& change) {
  if (change.set.empty()) return;
  QMap<QString, QString> values;
  for (const auto& [name, value] : change.set) values.insert(Text(name), Text(value));
  auto message =
      QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "UpdateActivationEnvironment");
  message << QVariant::fromValue(values);
  Call(bus, message);
}

void UnsetAndSetEnvironment(QDBusConnection& bus, const EnvironmentChange& change) {
  QStringList names, assignments;
  for (const auto& name : change.unset) names << Text(name);
  for (const auto& [name, value] : change.set) assignments << Text(name + "=" + value);
  auto message =
      QDBusMessage::createMethodCall("org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                                     "org.freedesktop.systemd1.Manager", "UnsetAndSetEnvironment");
  message << names << assignments;
  Call(bus, message);
}

}  // namespace

std::string DBusEnvironmentNotifier::SessionBusAddress() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return std::string();
  const std::string socket = std::string(runtime) + "/bus";
  struct stat info {};
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return std::string();
  return "unix:path=" + socket;
}

// A pass that changed nothing (a store it could not open) is announced all the same.
void DBusEnvironmentNotifier::EnvironmentChanged(const EnvironmentChange& change) {
  const std::string address = SessionBusAddress();
  if (address.empty()) return;
  // Registering our map type also sets up QtDBus's own types; without it, a notice that sends
  // no map has QtDBus warn of invalid types. The connection is out of use before it is closed.
  qDBusRegisterMetaType<QMap<QString, QString>>();
  {
    QDBusConnection bus = QDBusConnection::connectToBus(Text(address), kConnectionName);
    if (bus.isConnected()) {
      UpdateActivationEnvironment(bus, change);
      UnsetAndSetEnvironment(bus, change);
    }
  }
  QDBusConnection::disconnectFromBus(kConnectionName);
}

}  // namespace quillaven
