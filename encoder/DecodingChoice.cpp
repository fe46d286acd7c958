// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/DecodingChoice.h"

namespace {

// How many halves of the shown side a decoded side must hold. At one and a
// half the reduced decoders (MPEG-2, MPEG-4 Part 2) measured no lower SSIM
// than full decoding at 176x144; at about one they lost 0.006 to 0.015, and
// interlaced MPEG-2 lost 0.011 already at half size, its fields being merged.
constexpr int kLowresHalves = 3;
constexpr int kLoopFilterHalves = 4;
constexpr int kOneThreadPixels = 720 * 576;

// Size after reduced decoding, rounded up as the decoders do.
int Reduced(int size, int lowres) { return -((-size) >> lowres); }

bool Holds(const DecodingShape& s, int lowres, int halves) {
  return 2 * Reduced(s.codedWidth, lowres) >= halves * s.shownWidth &&
         2 * Reduced(s.codedHeight, lowres) >= halves * s.shownHeight;
}

}  // namespace

DecodingChoice ChooseDecoding(const DecodingShape& shape) {
  DecodingChoice choice;
  if (shape.codedWidth > 0 && shape.codedHeight > 0 &&
      shape.codedWidth * shape.codedHeight <= kOneThreadPixels)
    choice.threads = 1;
  if (shape.shownWidth <= 0 || shape.shownHeight <= 0 || shape.codedWidth <= 0 ||
      shape.codedHeight <= 0)
    return choice;
  while (!shape.interlaced && choice.lowres < shape.maxLowres &&
         Holds(shape, choice.lowres + 1, kLowresHalves))
    ++choice.lowres;
  choice.skipLoopFilter = Holds(shape, choice.lowres, kLoopFilterHalves);
  return choice;
}
