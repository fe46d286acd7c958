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
  int64_t frames = 0;            // packets of it read ahead of decoding
  bool ffmpegChoice = false;     // av_find_best_stream's answer
  int64_t size = 0;              // picture area, or channels for sound
};

// Frames beyond this many tell nothing more about a stream, as in FFmpeg's
// own ranking.
inline constexpr int64_t kFramesThatCount = 5;

// The main stream among the candidates of one kind: decodable, not an
// attached picture, holding packets or at least described; ranked by holding
// packets, then by frames (up to kFramesThatCount), then by size, then by
// FFmpeg's own choice, then by order. Empty when none fits.
std::optional<int> ChooseMainStream(const std::vector<StreamCandidate>& candidates);
