// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/DisposableFrames.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace {

// One unit: false when it makes the picture one to keep; sawPicture is set
// by a unit that holds picture data.
bool H264UnitDisposable(const uint8_t* unit, bool& sawPicture) {
  enum { kSlice = 1, kPartitionC = 4, kIdr = 5, kSps = 7, kPps = 8 };
  // The type is the header's low five bits: 0x65 gives 5, a refresh slice, which keeps the packet;
  // 0x01 gives slice type 1 with nal_ref_idc 0, which is disposable.
  const int type = unit[0] & 0x1f;
  if (type == kIdr || type == kSps || type == kPps) return false;
  if (type >= kSlice && type <= kPartitionC) {
    if ((unit[0] >> 5) & 3) return false;  // nal_ref_idc: a reference
    sawPicture = true;
  }
  return true;
}

bool HevcUnitDisposable(const uint8_t* unit, bool& sawPicture) {
  enum { kLastSubLayerNonRef = 14, kLastPicture = 31, kVps = 32, kSps = 33, kPps = 34 };
  // The type is bits 1 to 6 of the first header byte: 0x00 gives 0 (TRAIL_N), which is disposable;
  // 0x02 gives 1, which is kept.
  const int type = (unit[0] >> 1) & 0x3f;
  if (type == kVps || type == kSps || type == kPps) return false;
  if (type <= kLastPicture) {
    // The even types up to 14 are the non-reference ones (TRAIL_N, RASL_N...).
    if (type > kLastSubLayerNonRef || type % 2 != 0) return false;
    sawPicture = true;
  }
  return true;
}

// MPEG-1/2 and MPEG-4 Part 2: the code after a start code, and the bytes
// after it. Exactly one B picture and nothing else that a decoder keeps.
bool MpegCodeDisposable(UnitLayout::Syntax syntax, const uint8_t* unit, size_t size,
                        bool& sawPicture) {
  const uint8_t code = unit[0];
  if (syntax == UnitLayout::kMpeg12) {
    enum { kPicture = 0x00, kLastSlice = 0xaf, kUserData = 0xb2, kExtension = 0xb5, kB = 3 };
    if (code == kPicture) {
      // A second picture in the packet, or a header too short to hold the type, keeps the packet.
      if (sawPicture || size < 3) return false;
      sawPicture = true;
      return ((unit[2] >> 3) & 7) == kB;  // after 10 bits of temporal reference
    }
    // Only slices, user data and extensions may go with the B picture; any other code keeps the
    // packet.
    return (code > kPicture && code <= kLastSlice) || code == kUserData || code == kExtension;
  }
  enum { kVop = 0xb6, kUserData = 0xb2, kBVop = 2 };
  if (code == kVop) {
    if (sawPicture || size < 2) return false;
    sawPicture = true;
    // vop_coding_type is the top two bits after the start code: 0x80 gives 2, a B-VOP.
    return (unit[1] >> 6) == kBVop;
  }
  return code == kUserData;
}

bool UnitDisposable(const uint8_t* unit, size_t size, UnitLayout::Syntax syntax, bool& sawPicture) {
  // HEVC headers take two bytes and the others one; a shorter unit keeps the packet.
  if (size < (syntax == UnitLayout::kHevc ? 2u : 1u)) return false;
  switch (syntax) {
    case UnitLayout::kH264:
      return H264UnitDisposable(unit, sawPicture);
    case UnitLayout::kHevc:
      return HevcUnitDisposable(unit, sawPicture);
    default:
      return MpegCodeDisposable(syntax, unit, size, sawPicture);
  }
}

bool LengthPrefixedDisposable(const uint8_t* data, size_t size, const UnitLayout& layout) {
  const auto lengthSize = static_cast<size_t>(layout.lengthSize);
  bool sawPicture = false;
  size_t at = 0;
  while (at < size) {
    if (size - at < lengthSize) return false;
    size_t length = 0;
    // Size fields are big-endian: with lengthSize 4, the bytes 00 00 01 2c give a 300-byte unit.
    for (size_t i = 0; i < lengthSize; ++i) length = (length << 8) | data[at + i];
    at += lengthSize;
    // A zero length, or one that runs past the packet's end, makes the packet unreadable, so it is
    // kept.
    if (length == 0 || length > size - at) return false;
    if (!UnitDisposable(data + at, length, layout.syntax, sawPicture)) return false;
    at += length;
  }
  return sawPicture;
}

bool StartCodeDisposable(const uint8_t* data, size_t size, UnitLayout::Syntax syntax) {
  bool sawPicture = false;
  // Each unit found is given the rest of the packet as its size, and scanning resumes at its
  // second byte.
  for (size_t at = 0; at + 3 < size; ++at) {
    if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1) continue;
    at += 3;
    if (!UnitDisposable(data + at, size - at, syntax, sawPicture)) return false;
  }
  return sawPicture;
}

}  // namespace

std::optional<UnitLayout> DisposableLayout(AVCodecID codec, const uint8_t* extradata, size_t size) {
  // A first byte of 1 is a configuration record's version, and such packets hold length-prefixed
  // units; any other extradata means start codes.
  const bool record = extradata && size > 0 && extradata[0] == 1;
  switch (codec) {
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
      return UnitLayout{.syntax = UnitLayout::kMpeg12};
    case AV_CODEC_ID_MPEG4:
      return UnitLayout{.syntax = UnitLayout::kMpeg4};
    case AV_CODEC_ID_H264:
      if (!record) return UnitLayout{.syntax = UnitLayout::kH264};
      if (size < 7) return std::nullopt;
      // The record's fifth byte holds the size field length less one in its low two bits, so 0xff
      // gives 4.
      return UnitLayout{.syntax = UnitLayout::kH264, .lengthSize = (extradata[4] & 3) + 1};
    default:
      break;
  }
  // The HEVC record's byte 21: frame rate (2 bits), temporal layers (3),
  // nesting (1), size field length less one (2).
  if (codec == AV_CODEC_ID_HEVC && record && size >= 23 && ((extradata[21] >> 3) & 7) == 1)
    return UnitLayout{.syntax = UnitLayout::kHevc, .lengthSize = (extradata[21] & 3) + 1};
  // Any other codec, and HEVC without such a record or with several temporal layers, has no
  // layout.
  return std::nullopt;
}

bool Disposable(const uint8_t* data, size_t size, const UnitLayout& layout) {
  if (!data || size == 0 || layout.lengthSize < 0 || layout.lengthSize > 4) return false;
  return layout.lengthSize == 0 ? StartCodeDisposable(data, size, layout.syntax)
                                : LengthPrefixedDisposable(data, size, layout);
}

bool DroppedByRateStep(int64_t pts, int64_t step, AVRational timeBase, AVRational outputRate) {
  // A zero or negative step or rate part never drops a frame.
  if (step <= 0 || outputRate.num <= 0 || outputRate.den <= 0 || timeBase.num <= 0 ||
      timeBase.den <= 0)
    return false;
  const AVRational tick = av_inv_q(outputRate);
  const auto rounding = static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX);
  // Both times go to output ticks, halves rounding away from zero. With timeBase 1/90000,
  // outputRate 15/1 and step 3000, pts 3000 gives tick 1, as 6000 does, so it is dropped; pts 0
  // gives 0 and is kept.
  return av_rescale_q_rnd(pts, timeBase, tick, rounding) ==
         av_rescale_q_rnd(pts + step, timeBase, tick, rounding);
}
