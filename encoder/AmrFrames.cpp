// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/AmrFrames.h"

#include <algorithm>

namespace {

// Bytes of a frame of each frame type, its type byte included; types without
// speech (comfort noise, reserved, no data) are the byte alone or its noise.
constexpr size_t kNarrowSizes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
constexpr size_t kWideSizes[16] = {18, 24, 33, 37, 41, 47, 51, 59, 61, 6, 1, 1, 1, 1, 1, 1};

}  // namespace

std::vector<size_t> AmrFrameSizes(const uint8_t* data, size_t size, bool wideband) {
  std::vector<size_t> sizes;
  for (size_t at = 0; at < size;) {
    const unsigned type = (data[at] >> 3) & 0x0F;
    const size_t frame = std::min((wideband ? kWideSizes : kNarrowSizes)[type], size - at);
    sizes.push_back(frame);
    at += frame;
  }
  return sizes;
}
