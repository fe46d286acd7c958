// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

LogindSleepInhibitor::LogindSleepInhibitor() = default;

LogindSleepInhibitor::~LogindSleepInhibitor() = default;

void LogindSleepInhibitor::Inhibit(const QString& why) {
  // Only one request is made at a time: while a reply is awaited or a descriptor is held, a
  // further call does nothing, so its `why` never reaches the desktop.
  if (pending_ || held_.isValid()) return;
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return;  // conversion goes on without keeping the computer awake
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep:idle") << QStringLiteral("Velbrin") << why
       << QStringLiteral("block");
  // The watcher is owned here until the reply comes, so a Release before then drops it together
  // with the request.
  pending_ = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call));
  QObject::connect(pending_.get(), &QDBusPendingCallWatcher::finished, pending_.get(),
                   [this](QDBusPendingCallWatcher* watcher) {
                     const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
                     // On an error reply nothing is held, so the next Inhibit asks again.
                     if (!reply.isError()) held_ = reply.value();
                     // release() empties pending_ at once, so a later Inhibit is not blocked,
                     // while deleteLater waits until this signal handler has returned.
                     pending_.release()->deleteLater();
                   });
}

void LogindSleepInhibitor::Release() {
  // A reply still on its way is dropped with its watcher, and its descriptor with it.
  pending_.reset();
  held_ = QDBusUnixFileDescriptor();
}
