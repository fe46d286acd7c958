// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/StreamChoice.h"

#include <algorithm>
#include <tuple>

std::optional<int> ChooseMainStream(const std::vector<StreamCandidate>& candidates) {
  const StreamCandidate* best = nullptr;
  const auto rank = [](const StreamCandidate& c) {
    // Tuples compare left to right: 3 frames against 12 gives 3 against 5, so more frames win; 7
    // against 12 both give 5, and size decides.
    return std::make_tuple(c.frames > 0, std::min(c.frames, kFramesThatCount), c.size,
                           c.ffmpegChoice);
  };
  for (const StreamCandidate& c : candidates) {
    if (!c.decodable || c.attachedPicture || (c.frames == 0 && !c.described)) continue;
    // Strictly better only, so of equals the first stays.
    if (!best || rank(c) > rank(*best)) best = &c;
  }
  if (!best) return std::nullopt;
  return best->index;
}
