// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Rules on path bytes, whatever their encoding.

// The extension with its dot: from the last '.' after the last '/'; empty when none.
std::string_view FileExtension(std::string_view path);
// The folder with one '/' at its end.
std::string WithTrailingSeparator(std::string folder);
