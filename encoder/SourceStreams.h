// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoder/AvHandles.h"

#include <vector>

// The source's main picture and sound, and the moment both start from.
struct SourceStreams {
  std::vector<int> indexes;  // the picture's first when there is one
  int64_t origin = 0;        // AV_TIME_BASE units
};

// Chooses from a source whose stream information was read, given how many
// packets of each stream were read ahead.
SourceStreams FindSourceStreams(AVFormatContext* input, const std::vector<int64_t>& packetsRead);
