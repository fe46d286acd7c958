// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Unit_common.h"

#include "common/Settings.h"
#include "ui/ErrorDisplay.h"
#include "services/PowerOffService.h"

bool TfrmCommon::ReadAutoPowerOff() const { return Settings::AutoPowerOff.Read(config_); }

int TfrmCommon::ReadAutoPowerOffWaitTime() const {
  return Settings::AutoPowerOffWaitTime.Read(config_);
}

void TfrmCommon::PowerOffComputer() {
  IPowerOffService* service = services_.powerOff;
  if (service == nullptr) {
    static LogindPowerOffService logind;
    service = &logind;
  }
  // The text is taken now: the answer may come when this object is gone.
  const QString message = Text("frmPowerOffWindows", "msgPowerOffFailed");
  service->PowerOff([message](const QString& reason) {
    QString text = message;
    ShowExceptionText(text.isEmpty() ? reason : text.replace(QStringLiteral("%s"), reason));
  });
}
