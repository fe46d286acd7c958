// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QString>

// Asks the system to switch the machine off. Tests put a recording service in
// place, so no test ever reaches the real request.
class IPowerOffService {
 public:
  // Called with the system's reason when the request is refused or cannot be
  // made: at once, or later on the same thread when the answer comes.
  using Failure = std::function<void(const QString& reason)>;

  virtual ~IPowerOffService() = default;
  virtual void PowerOff(Failure failed) = 0;
};

// logind's Manager.PowerOff on the system bus. Other programs' inhibitors are
// honoured (nothing is forced) and polkit may ask the user for the right. The
// call does not block the window: logind's answer arrives later, and a
// refusal (or no logind, or no system bus) is handed to `failed`.
class LogindPowerOffService : public IPowerOffService {
 public:
  void PowerOff(Failure failed) override;
};
