// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Prompts.h"

#include <QDialog>
#include <QMessageBox>

#include "ui/MessageBoxLook.h"

namespace {

// Every real prompt goes through one Question box that is fitted before exec; exec returns the
// standard button that was pressed, so it is cast back.
QMessageBox::StandardButton Ask(QWidget* owner, const QString& caption, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                const QString& details = QString()) {
  QMessageBox box(QMessageBox::Question, caption, text, buttons, owner);
  // An empty details text adds no "Show Details..." button.
  if (!details.isEmpty()) box.setDetailedText(details);
  FitMessageBox(box);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

bool QtPrompts::AskOkCancel(QWidget* owner, const QString& caption, const QString& text) {
  // Any result other than OK counts as false.
  return Ask(owner, caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool QtPrompts::AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
  return Ask(owner, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// The base version drops the details and asks the plain Yes/No question through the subclass's
// AskYesNo.
bool IPrompts::AskYesNoDetailed(QWidget* owner, const QString& caption, const QString& text,
                                const QString&) {
  return AskYesNo(owner, caption, text);
}

bool QtPrompts::AskYesNoDetailed(QWidget* owner, const QString& caption, const QString& text,
                                 const QString& details) {
  return Ask(owner, caption, text, QMessageBox::Yes | QMessageBox::No, details) == QMessageBox::Yes;
}

// The dialog's own exec result, Accepted, Rejected or a code given to done(), is passed through
// unchanged.
int QtPrompts::ExecModal(QDialog* dialog) { return dialog->exec(); }
