// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoder/AnnouncedLength.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// "HH:MM:SS.ff" for a duration in microseconds (hours may take more digits).
std::string FormatDurationText(int64_t microseconds);
// The two marker lines, without the line feed.
std::string DurationMarker(int64_t microseconds);
std::string TimeMarker(double seconds);

// Writes the markers to a stream, each as its own flushed line; time markers
// at most every interval, except the last one. A duration marker that proves
// wrong is followed by one correcting it.
class ProgressReporter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ProgressReporter(std::FILE* out,
                            std::chrono::milliseconds interval = std::chrono::milliseconds(250))
      : out_(out), interval_(interval) {}

  // The source's length in microseconds, when it can be believed.
  void Announce(std::optional<int64_t> trusted);
  // The output has advanced to this many seconds, with this share of the
  // source read (negative when unknown); printed when due.
  void Advance(double seconds, double readFraction = -1);
  // The final position, printed whatever the interval; after the whole
  // source, with the length reached when the announced one was wrong.
  void Finish(bool wholeSource);

 private:
  void WriteLine(const std::string& line);

  std::FILE* out_;
  std::chrono::milliseconds interval_;
  AnnouncedLength length_;
  double position_ = 0;
  bool pending_ = false;
  Clock::time_point last_{};
};
