// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "ui/Prompts.h"

// Answers the program's modal questions the way a test says, and records them:
// OK/Cancel with `answer`, Yes/No (the finish question) with `finishAnswer`,
// and a modal dialog through `modal` (unset: Rejected, the dialog untouched).
class RecordingPrompts : public IPrompts {
 public:
  int ExecModal(QDialog* dialog) override;
  // Counts the question, keeps its caption and text, answers `answer`.
  bool AskOkCancel(QWidget* owner, const QString& caption, const QString& text) override;
  // Keeps the details, then as AskYesNo.
  bool AskYesNoDetailed(QWidget* owner, const QString& caption, const QString& text,
                        const QString& details) override;
  // Keeps "caption|text" in finishTexts, answers `finishAnswer`.
  bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) override;

  bool answer = true;
  bool finishAnswer = false;
  std::function<int(QDialog*)> modal;
  int questions = 0;  // OK/Cancel questions asked
  QString lastCaption;
  QString lastText;
  QStringList finishTexts;    // caption + "|" + text of each Yes/No question
  QStringList finishDetails;  // the details text of each
};
