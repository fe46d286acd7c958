// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ErrorGuard.h"

#include <exception>

// An exception thrown by report itself inside a handler is not caught here and propagates.
void RunCatching(const std::function<void()>& action,
                 const std::function<void(const std::string& text)>& report) {
  try {
    action();
  } catch (const std::exception& error) {
    report(error.what());
  } catch (...) {
    report("Unknown error");
  }
}
