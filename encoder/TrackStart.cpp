// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/TrackStart.h"

#include <algorithm>

// Unknown starts are skipped, so starts {unknown, 500, 300} give 300; with none known, the
// container's start is used, then 0.
int64_t CommonOrigin(const std::vector<int64_t>& trackStarts, int64_t containerStart) {
  int64_t origin = kUnknownTime;
  for (int64_t start : trackStarts)
    if (start != kUnknownTime) origin = origin == kUnknownTime ? start : std::min(origin, start);
  if (origin != kUnknownTime) return origin;
  return containerStart != kUnknownTime ? containerStart : 0;
}

int64_t LeadBefore(int64_t firstTime, int64_t origin) {
  if (firstTime == kUnknownTime || origin == kUnknownTime) return 0;
  // A track starting before the origin gets no lead: firstTime 200 with origin 300 gives 0, not
  // -100.
  return std::max<int64_t>(0, firstTime - origin);
}

namespace {

constexpr double kGapFilledFrom = 0.04;  // two AMR or MP3 frames; stamps jitter less
constexpr double kGapFilledUpTo = 10.0;  // beyond it the stamps jumped

}  // namespace

double SilenceBefore(double at, double position, bool first) {
  const double gap = at - position;
  if (first) return std::max(0.0, gap);
  // A gap of 0.02 s fills nothing, 0.5 s fills 0.5 s, and 12 s fills nothing.
  return gap >= kGapFilledFrom && gap <= kGapFilledUpTo ? gap : 0.0;
}
