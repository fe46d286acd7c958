// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

// The one guard around a handler: an exception leaving the action is handed
// to report as its text ("Unknown error" for one that is not a
// std::exception) and goes no further, so the program goes on.
void RunCatching(const std::function<void()>& action,
                 const std::function<void(const std::string& text)>& report);
