// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoder/AvHandles.h"

#include <cstdint>

// Keeps the encoded picture near the asked bit rate where FFmpeg's rate
// control cannot: frames are left out while a large picture overruns the rate
// at the coarsest quantiser, and stuffing fills what a small or still picture
// leaves unused, never making a frame larger than its share, so the buffer
// model holds. Works in the encoder's time base (one tick per frame).
class VideoRatePolicy {
 public:
  VideoRatePolicy() = default;
  explicit VideoRatePolicy(const AVCodecContext* encoder);

  // Whether the frame at pts should be left out (the one before stays on screen).
  bool OverBudget(int64_t pts) const;
  // Adds the stuffing the packet needs and counts what it spends.
  void Account(AVPacket* packet);

 private:
  int StuffingBytes(const AVPacket* packet) const;

  int64_t bitRate_ = 0;
  AVRational timeBase_{1, 1};
  int qmax_ = 31;
  int64_t bitsEncoded_ = 0;
  bool atCoarsest_ = false;  // the last picture used (nearly) the coarsest quantiser
};
