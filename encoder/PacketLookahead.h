// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoder/AvHandles.h"

#include <deque>
#include <vector>

// Packets read before decoding starts, so that the choice of the main streams
// knows how many frames each stream holds (a thumbnail holds one, an unused
// stream of a multiple-bit-rate file none). Decoding gets them back first, in
// their order, then reads on; a source that cannot seek loses nothing.
class PacketLookahead {
 public:
  // Reads until each picture and sound stream holds a few packets, or up to a
  // bound in packets and bytes, or to the end or a failure (kept for Next).
  void Fill(AVFormatContext* input);
  // Packets of each stream read so far.
  const std::vector<int64_t>& Counts() const { return counts_; }
  // The next packet, as av_read_frame gives it.
  int Next(AVFormatContext* input, AVPacket* packet);

 private:
  bool Enough(const AVFormatContext* input) const;

  std::deque<PacketPtr> packets_;
  std::vector<int64_t> counts_;
  int pendingResult_ = 0;  // what ended the filling, when it was not a bound
};
