// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The part of the usage text that explains libm9s's exit codes.
std::string ExitCodeUsage();
