// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class IPrompts;

// What the main window asks of the desktop, handed to it when it is made: the
// modal questions (null: the real message boxes and dialogs). The window does
// not own them, and they must outlive it. The shell, power-off and sleep
// services are the shared services object's (CommonServices).
struct MainServices {
  IPrompts* prompts = nullptr;
};
