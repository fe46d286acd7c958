// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/ProgressMarkers.h"

#include <cinttypes>

#include "engine/EncoderContract.h"

// Rounds to hundredths, half up: 1,234,567 µs gives 123 hundredths, printed "00:00:01.23".
// Negatives count as 0, and hours do not wrap.
std::string FormatDurationText(int64_t microseconds) {
  if (microseconds < 0) microseconds = 0;
  const int64_t centis = (microseconds + 5000) / 10000;
  const int64_t seconds = centis / 100;
  char text[64];
  std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%02" PRId64,
                seconds / 3600, seconds / 60 % 60, seconds % 60, centis % 100);
  return text;
}

std::string DurationMarker(int64_t microseconds) {
  return std::string(kDurationMarkerOpen) + FormatDurationText(microseconds) +
         std::string(kDurationMarkerClose);
}

std::string TimeMarker(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", seconds < 0 ? 0.0 : seconds);
  return std::string(kTimeMarkerOpen) + text + std::string(kTimeMarkerClose);
}

void ProgressReporter::WriteLine(const std::string& line) {
  // A reader that went away is no reason to stop converting.
  std::fputs(line.c_str(), out_);
  std::fputc('\n', out_);
  // Flushed per line so a reader on a pipe sees each marker at once.
  std::fflush(out_);
}

void ProgressReporter::Announce(std::optional<int64_t> trusted) {
  // A duration line is written only when the length estimate yields one.
  if (auto length = length_.Start(trusted)) WriteLine(DurationMarker(*length));
}

// The position only moves forward. A time line is written at most once per interval_, and only
// after the position rose; any new length estimate goes before it.
void ProgressReporter::Advance(double seconds, double readFraction) {
  if (seconds > position_) {
    position_ = seconds;
    pending_ = true;
  }
  const auto now = Clock::now();
  if (pending_ && now - last_ >= interval_) {
    if (auto length = length_.Advance(position_, readFraction)) WriteLine(DurationMarker(*length));
    WriteLine(TimeMarker(position_));
    pending_ = false;
    last_ = now;
  }
}

// Writes the final time whatever the interval, after any final length.
void ProgressReporter::Finish(bool wholeSource) {
  if (auto length = length_.Finish(position_, wholeSource)) WriteLine(DurationMarker(*length));
  WriteLine(TimeMarker(position_));
  pending_ = false;
}
