// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Prompts.h"

// The benchmarks' answer to every question: no, cancel, rejected.
class NoPrompts : public IPrompts {
 public:
  bool AskOkCancel(QWidget*, const QString&, const QString&) override { return false; }
  bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
  int ExecModal(QDialog*) override { return 0; }
};
