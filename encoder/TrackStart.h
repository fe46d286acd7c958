// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// The stamps here are in one time base, whichever the caller uses; kUnknownTime
// is FFmpeg's AV_NOPTS_VALUE.
inline constexpr int64_t kUnknownTime = INT64_MIN;

// The moment both output tracks start from: the earliest known start of the
// used tracks, else the container's start, else 0. Other streams of the
// source (a thumbnail, subtitles) do not move it.
int64_t CommonOrigin(const std::vector<int64_t>& trackStarts, int64_t containerStart);

// How long a track starting at firstTime waits after the origin: led by its
// first picture or by silence for that long, it starts at 0 with the other.
int64_t LeadBefore(int64_t firstTime, int64_t origin);

// Seconds of silence to put before a sound frame stamped `at` when the sound
// so far reaches `position` (both counted from the origin): the whole lead
// before the first frame; later, a gap that the source's stamps leave between
// frames, so the sound stays with the picture. Gaps below a frame's jitter,
// overlaps, and jumps too long to be a pause in the sound fill nothing.
double SilenceBefore(double at, double position, bool first);
