// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Unit_common.h"

#include "common/ConfigKeys.h"
#include "ui/ErrorDisplay.h"
#include "services/PowerOffService.h"

bool TfrmCommon::ReadAutoPowerOff() const {
  return config_.ReadInteger(kAutoPowerOffKey.section, kAutoPowerOffKey.name, 0) == 1;
}

int TfrmCommon::ReadAutoPowerOffWaitTime() const {
  return config_.ReadInteger(kAutoPowerOffWaitTimeKey.section, kAutoPowerOffWaitTimeKey.name, 30);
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
