// Linux: the desktop file manager's property sheet over D-Bus
// (org.freedesktop.FileManager1.ShowItemProperties) for the file resolved on the installation.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QStringList>
#include <QUrl>
#include <cstdlib>

#include "platform/files/InstallationFiles.h"
#include "platform/shell/ShellProperties.h"

namespace shell {

namespace {

// Long enough for a file manager that starts on demand, short enough not to freeze the list.
constexpr int kReplyTimeoutMs = 2000;

// True when a session bus can be reached without starting one: libdbus would otherwise try to
// launch a bus of its own.
bool sessionBusConfigured() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && QFile::exists(QString::fromLocal8Bit(runtime) + "/bus");
}

}  // namespace

bool showFileProperties(const std::string& filePath, void*) {
  auto hostPath = files::resolveInstallationPath(filePath);
  if (!hostPath || !sessionBusConfigured()) return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItemProperties");
  const QString uri = QUrl::fromLocalFile(QString::fromStdString(*hostPath)).toString();
  call << QStringList{uri} << QString();
  const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace shell
