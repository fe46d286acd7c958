// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/ConsoleErrorSink.h"

#include <QDebug>
#include <QString>

#include "platform/ErrorGuard.h"

namespace {

TConsoleErrorSink& Sink() {
  // A function-local static, so the sink exists on first use whatever the order of static
  // initialisation.
  static TConsoleErrorSink sink;
  return sink;
}

// Errors go to the installed sink, or otherwise to Qt's critical log, decoded as local 8-bit text.
void Report(const std::string& text) {
  if (Sink())
    Sink()(text);
  else
    qCritical().noquote() << QString::fromLocal8Bit(text.c_str());
}

}  // namespace

TConsoleErrorSink SetConsoleErrorSink(TConsoleErrorSink sink) {
  // The previous sink is returned so the caller can put it back later.
  TConsoleErrorSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

void RunReportingErrors(const std::function<void()>& action) { RunCatching(action, Report); }
