// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class IPowerOffService;
class IShellService;
class ISleepInhibitor;

// What the shared services object asks of the desktop, handed to it once where
// the program starts. A service left null is the real one (no sleep inhibitor
// at all); it does not own them, and they must outlive it.
struct CommonServices {
  IShellService* shell = nullptr;
  IPowerOffService* powerOff = nullptr;
  ISleepInhibitor* sleepInhibitor = nullptr;
};
