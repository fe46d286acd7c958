// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

// The MPEG-4 encoder's search options (FFmpeg's option names and values) for
// an output picture of this size.
std::vector<std::pair<std::string, std::string>> Mpeg4SearchOptions(int width, int height);
