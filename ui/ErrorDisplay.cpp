// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ErrorDisplay.h"

#include <QMessageBox>

#include "platform/ErrorGuard.h"
#include "ui/MessageBoxLook.h"

namespace {

// Function-local statics are built on first use, so the sink and the caption exist whenever any
// error is shown.
ErrorSink& Sink() {
  static ErrorSink sink;
  return sink;
}

QString& Caption() {
  static QString caption;
  return caption;
}

}  // namespace

VelbrinApplication::VelbrinApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Every event is delivered under RunGuarded, so an exception from any handler is shown, and
// handled stays false for that event.
bool VelbrinApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  RunGuarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

void RunGuarded(const std::function<void()>& command) { RunCatching(command, ShowErrorText); }

void ShowException(const std::exception& error) { ShowErrorText(error.what()); }

void ShowErrorText(const std::string& text) {
  ShowExceptionText(QString::fromLocal8Bit(text.c_str()));
}

void ShowExceptionText(const QString& text) {
  // A set sink takes the text instead of the box, so a test sees each error with no modal loop.
  if (Sink()) {
    Sink()(text);
    return;
  }
  // The box's parent is the active window, which may be none, and its caption is empty until
  // SetErrorCaption runs.
  QMessageBox box(QMessageBox::Critical, ErrorCaption(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  FitMessageBox(box);
  box.exec();
}

ErrorSink SetErrorSink(ErrorSink sink) {
  // The old sink is moved out before the new one goes in, so the caller gets it back intact and
  // can restore it.
  ErrorSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

void SetErrorCaption(const QString& caption) { Caption() = caption; }

QString ErrorCaption() { return Caption(); }
