// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/encoder/SourceKinds.h"

#include <string>
#include <vector>

// Each decoder choice libm9s can make (no loop filter, half-size decoding, one
// decoder thread), on each source kind in dir, measured with this FFmpeg's own
// decoders: processor time of decoding to the output's size and rate with and
// without it, and SSIM of the picture with it against full decoding.
void DecoderChoicesRound(const std::vector<SourceKind>& kinds, const std::string& dir, int runs);

// The MPEG-4 encoder's search options at 176x144, on the frame-aligned source
// in dir made small beforehand: libm9s's choice against the options it used
// before and FFmpeg's defaults, as processor time and SSIM at the same rate.
void EncoderSearchRound(const std::string& source, const std::string& dir, int runs);
