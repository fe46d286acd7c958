// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "services/PowerOffService.h"
#include "services/ShellService.h"

// The desktop shell's "open", recorded; it succeeds unless told that no
// program opens the target.
class RecordingShell : public IShellService {
 public:
  void Open(const QString& target, Failure failed) override {
    opened.push_back(target);
    if (!opens) failed();
  }
  bool opens = true;
  QStringList opened;
};

// Counts power-off requests instead of making them; with a refusal set, it
// answers each request with that reason, as a system that says no.
class RecordingPowerOff : public IPowerOffService {
 public:
  void PowerOff(Failure failed) override {
    ++requests;
    if (!refusal.isEmpty()) failed(refusal);
  }
  int requests = 0;
  QString refusal;
};
