// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/rational.h>
}

// Frames that need not be decoded: no other frame refers to them, and the
// frame rate step would drop them anyway.

// How a stream's packets hold their pictures: H.264 or HEVC units, each
// behind a size field of lengthSize bytes (MP4, Matroska) or, with 0, behind a
// start code (transport and program streams, raw files); MPEG-1/2 and MPEG-4
// Part 2 pictures always behind start codes.
struct UnitLayout {
  enum Syntax { kH264, kHevc, kMpeg12, kMpeg4 };
  Syntax syntax = kH264;
  int lengthSize = 0;
};

// The layout of a stream whose pictures can be told apart as disposable,
// from its codec and decoder configuration. HEVC only with a single temporal
// layer, as its configuration record says: only then does "not a reference
// for its own layer" mean "a reference for none".
std::optional<UnitLayout> DisposableLayout(AVCodecID codec, const uint8_t* extradata, size_t size);

// Whether a packet holds a picture that no other picture refers to: H.264
// slices with nal_ref_idc 0 and no refresh; HEVC non-reference picture types
// only; in neither a parameter set; one MPEG-1/2 or MPEG-4 Part 2 picture of
// type B and no headers. Anything it cannot read is not disposable.
bool Disposable(const uint8_t* data, size_t size, const UnitLayout& layout);

// Whether FFmpeg's frame rate step (the fps filter, rounding to the nearest
// output tick) drops the frame at pts: the next frame, step later, lands on
// the same output tick and replaces it. pts and step are in timeBase.
bool DroppedByRateStep(int64_t pts, int64_t step, AVRational timeBase, AVRational outputRate);
