// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/PowerOffService.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace {

// polkit may ask for a password; the user gets time to type it.
constexpr int kReplyTimeoutMs = 5 * 60 * 1000;

QString Reason(const QDBusError& error) {
  if (!error.message().isEmpty()) return error.message();
  if (!error.name().isEmpty()) return error.name();
  return QStringLiteral("the system bus cannot be reached");
}

}  // namespace

void LogindPowerOffService::PowerOff(Failure failed) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    failed(Reason(bus.lastError()));
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
  // interactive = true: polkit may ask for a password instead of refusing outright.
  call << true;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [failed = std::move(failed)](QDBusPendingCallWatcher* done) {
                     if (done->isError()) failed(Reason(done->error()));
                     done->deleteLater();
                   });
}
