// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/qt/RecordingPrompts.h"

#include <QDialog>

// The owner is ignored; only this question adds to `questions`, and each call overwrites the
// caption and text kept from the one before.
bool RecordingPrompts::AskOkCancel(QWidget*, const QString& caption, const QString& text) {
  ++questions;
  lastCaption = caption;
  lastText = text;
  return answer;
}

bool RecordingPrompts::AskYesNo(QWidget*, const QString& caption, const QString& text) {
  finishTexts.push_back(caption + "|" + text);
  return finishAnswer;
}

bool RecordingPrompts::AskYesNoDetailed(QWidget* owner, const QString& caption, const QString& text,
                                        const QString& details) {
  // Details are kept first and then AskYesNo runs, so a detailed question adds one entry to both
  // lists.
  finishDetails.push_back(details);
  return AskYesNo(owner, caption, text);
}

int RecordingPrompts::ExecModal(QDialog* dialog) {
  return modal ? modal(dialog) : int(QDialog::Rejected);
}
