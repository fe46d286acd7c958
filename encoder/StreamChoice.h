// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// What the choice of a source's main picture or sound needs to know of one
// stream of that kind.
struct StreamCandidate {
  int index = -1;
  bool decodable = false;        // this FFmpeg has a decoder for it
  bool attachedPicture = false;  // a cover or thumbnail, not a moving picture
  bool described = false;        // a picture size, or a sample rate and channels
  bool holdsPackets = false;     // packets of it were read while probing
  bool ffmpegChoice = false;     // av_find_best_stream's answer (most frames, default)
  int64_t size = 0;              // picture area, or channels for sound
};

// The main stream among the candidates of one kind: a decodable, described
// stream that is not an attached picture, those holding packets first, then
// FFmpeg's own choice, then the largest, then the first. Empty when none fits.
std::optional<int> ChooseMainStream(const std::vector<StreamCandidate>& candidates);
