// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct AVFormatContext;

// The length the duration marker announces, kept true: a length that proves
// wrong while converting is replaced by a new one, so a progress bar driven
// by the markers ends near its end. Lengths are in microseconds.
class AnnouncedLength {
 public:
  // The length to announce before converting, if the source gave a trusted one.
  std::optional<int64_t> Start(std::optional<int64_t> trusted);
  // The output has reached this many seconds, with this fraction of the
  // source read (negative when unknown): a new length, from the pace of
  // reading, when the announced one is passed, or a first one when none was
  // trusted.
  std::optional<int64_t> Advance(double seconds, double readFraction);
  // The conversion ended at this many seconds, at the end of the source or
  // not: the length reached, when the announced one differs from it.
  std::optional<int64_t> Finish(double seconds, bool wholeSource);

 private:
  std::optional<int64_t> Announce(int64_t microseconds);

  struct Sample {
    double seconds;
    double readFraction;
  };
  std::optional<int64_t> announced_;
  std::optional<Sample> first_;  // the first position with the share read then
};

// The source's length as its header and streams give it, when they can be
// believed: not one FFmpeg only estimated from the bit rate, not a duration
// field left at "unknown" (all ones, as in fragmented MP4), and not a header
// that disagrees with the streams converted (their own length counts then).
std::optional<int64_t> TrustedSourceLength(const AVFormatContext* input,
                                           const std::vector<int>& usedStreams);
