// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/Mpeg4Search.h"

// Chosen by SSIM per processor second at 176x144 and 120k (bench/README.md):
// mode decision by rate and distortion and four vectors per block buy the
// most quality per bit within the Simple Profile. Whole-pel search by sums of
// differences with three predictors from the frame before (last_pred) finds
// better vectors than Hadamard compares did, for two thirds of the time;
// sub-pel refinement keeps the Hadamard compare, and a wider pattern pays
// for itself. Always trying the zero vector (mv0) cost a tenth of the
// encoding time for no gain. Trellis quantisation cost a third more time and
// lowered SSIM. Pictures larger than CIF keep a plain search, so each frame
// stays quick.
std::vector<std::pair<std::string, std::string>> Mpeg4SearchOptions(int width, int height) {
  std::vector<std::pair<std::string, std::string>> options = {
      {"mbd", "rd"}, {"flags", "+mv4"}, {"subcmp", "satd"}};
  if (width * height <= 352 * 288) {
    options.emplace_back("last_pred", "3");
    options.emplace_back("dia_size", "2");
  } else {
    options.emplace_back("mpv_flags", "+mv0");
  }
  return options;
}
