// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/StreamChoice.h"

#include <tuple>

std::optional<int> ChooseMainStream(const std::vector<StreamCandidate>& candidates) {
  const StreamCandidate* best = nullptr;
  const auto rank = [](const StreamCandidate& c) {
    return std::make_tuple(c.holdsPackets, c.ffmpegChoice, c.size);
  };
  for (const StreamCandidate& c : candidates) {
    if (!c.decodable || c.attachedPicture || !c.described) continue;
    // Strictly better only, so of equals the first stays.
    if (!best || rank(c) > rank(*best)) best = &c;
  }
  if (!best) return std::nullopt;
  return best->index;
}
