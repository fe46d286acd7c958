// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's rules on how much decoding a smaller picture can leave out,
// and its search options, called directly.
#include "encoder/DecodingChoice.h"
#include "encoder/DisposableFrames.h"
#include "encoder/Mpeg4Search.h"
#include "encoder/PictureFit.h"

extern "C" {
#include <libavutil/display.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Each case gives source and output size, for one case interlacing, and the expected lowres level,
// loop-filter skipping and thread count; lowres 1 decodes at half size and 2 at a quarter, and
// threads 0 leaves the count to FFmpeg.
TEST(EncoderDecodingRules, onlyAShrunkPictureIsDecodedWithLessWork) {
  const struct {
    const char* name;
    DecodingShape shape;
    int lowres;
    bool skipLoopFilter;
    int threads;
  } cases[] = {
      {"MPEG-4 640x480 to 176x144: half size", {640, 480, 176, 144, 3}, 1, false, 1},
      {"H.264 640x480 to 176x144: no loop filter", {640, 480, 176, 144, 0}, 0, true, 1},
      {"progressive MPEG-2 720x576: half size, no loop filter",
       {720, 576, 176, 144, 3},
       1,
       true,
       1},
      {"interlaced MPEG-2 keeps its size", {720, 576, 176, 144, 3, true}, 0, true, 1},
      {"a quarter size only while 1.5 times the shown", {1408, 1152, 176, 144, 3}, 2, true, 0},
      {"HEVC 1080p turned, shown 144x82", {1920, 1080, 144, 82, 0}, 0, true, 0},
      {"not shrunk: full decoding", {176, 144, 176, 144, 3}, 0, false, 1},
      {"enlarged: full decoding", {320, 240, 352, 288, 3}, 0, false, 1},
      {"shrunk by less than half keeps the loop filter", {320, 240, 176, 144, 0}, 0, false, 1},
      {"large and enlarged: FFmpeg's threads", {1280, 720, 1408, 1152, 3}, 0, false, 0},
      {"no size known", {0, 0, 176, 144, 3}, 0, false, 0},
  };
  for (const auto& c : cases) {
    // The 1408x1152 case gets lowres 2: a quarter is 352x288, still at least 1.5 times 176x144,
    // which its name gives as the condition.
    const DecodingChoice choice = ChooseDecoding(c.shape);
    EXPECT_EQ(c.lowres, choice.lowres) << c.name;
    EXPECT_EQ(c.skipLoopFilter, choice.skipLoopFilter) << c.name;
    EXPECT_EQ(c.threads, choice.threads) << c.name;
  }
}

TEST(EncoderDecodingRules, aShrunkInterlacedPictureTakesOneFieldAndATurnedOneShrinksSideways) {
  int32_t quarterTurn[9];
  // av_display_rotation_set fills the 3x3 display matrix for a 90-degree turn.
  av_display_rotation_set(quarterTurn, 90);
  const PictureFit turned{.sourceWidth = 1920,
                          .sourceHeight = 1080,
                          .displayMatrix = quarterTurn,
                          .outputWidth = 176,
                          .outputHeight = 144};
  // Turned, the picture stands 1080 wide and 1920 high, so the output height 144 bounds it; in
  // source orientation that becomes the width, and 1080 × 144 / 1920 = 81 for the height, which
  // comes back as 82.
  const FittedSize shown = ShownInSource(turned);
  EXPECT_EQ(144, shown.width);
  EXPECT_EQ(82, shown.height);

  // name, source and output size, whether the stream says it is interlaced
  const struct {
    const char* name;
    int sourceWidth, sourceHeight, outputWidth, outputHeight;
    bool interlaced;
    const char* before;
  } cases[] = {
      {"interlaced, a quarter of its height: one field", 720, 576, 176, 144, true, "field=top,"},
      {"interlaced, exactly half its height: one field", 720, 576, 352, 288, true, "field=top,"},
      {"interlaced, full height: fields joined", 704, 576, 704, 576, true,
       "yadif=mode=send_frame:parity=auto:deint=all,"},
      {"progressive: only frames marked interlaced are joined", 720, 576, 176, 144, false,
       "yadif=mode=send_frame:parity=auto:deint=interlaced,"},
  };
  // A shrunk interlaced stream keeps one field when the output is at most half its height; at full
  // height yadif joins the fields of every frame, and a progressive stream gets yadif only on
  // frames marked interlaced.
  for (const auto& c : cases)
    EXPECT_EQ(c.before, FiltersBeforeRate({.sourceWidth = c.sourceWidth,
                                           .sourceHeight = c.sourceHeight,
                                           .interlacedStream = c.interlaced,
                                           .outputWidth = c.outputWidth,
                                           .outputHeight = c.outputHeight}))
        << c.name;
}

namespace {

// Taking ints lets the tables below be written as plain literals, each converted to uint8_t.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

}  // namespace

TEST(EncoderDecodingRules, onlyPicturesNothingRefersToAreDisposable) {
  // avc and hevc carry units behind four-byte length fields; annexB sets no length size, so its
  // units are found by start codes, as its case names say.
  const UnitLayout avc{.syntax = UnitLayout::kH264, .lengthSize = 4};
  const UnitLayout annexB{.syntax = UnitLayout::kH264};
  const UnitLayout hevc{.syntax = UnitLayout::kHevc, .lengthSize = 4};
  const UnitLayout mpeg2{.syntax = UnitLayout::kMpeg12};
  const UnitLayout mpeg4{.syntax = UnitLayout::kMpeg4};
  const struct {
    const char* name;
    UnitLayout layout;
    std::vector<uint8_t> packet;
    bool disposable;
  } cases[] = {
      {"H.264 non-reference slice", avc, Bytes({0, 0, 0, 2, 0x01, 0x9e}), true},
      {"H.264 SEI, then a non-reference slice", avc,
       Bytes({0, 0, 0, 2, 0x06, 0x05, 0, 0, 0, 2, 0x01, 0x9e}), true},
      {"H.264 reference slice", avc, Bytes({0, 0, 0, 2, 0x41, 0x9a}), false},
      {"H.264 refresh", avc, Bytes({0, 0, 0, 2, 0x65, 0x88}), false},
      {"H.264 parameter set before a non-reference slice", avc,
       Bytes({0, 0, 0, 2, 0x67, 0x64, 0, 0, 0, 2, 0x01, 0x9e}), false},
      {"H.264 size past the packet", avc, Bytes({0, 0, 0, 9, 0x01, 0x9e}), false},
      {"H.264 SEI alone", avc, Bytes({0, 0, 0, 2, 0x06, 0x05}), false},
      {"H.264 start codes, non-reference", annexB,
       Bytes({0, 0, 0, 1, 0x09, 0x10, 0, 0, 1, 0x01, 0x9e}), true},
      {"H.264 start codes, reference", annexB, Bytes({0, 0, 0, 1, 0x21, 0x9a}), false},
      {"HEVC TRAIL_N", hevc, Bytes({0, 0, 0, 3, 0x00, 0x01, 0xaf}), true},
      {"HEVC prefix SEI, then RASL_N", hevc,
       Bytes({0, 0, 0, 3, 0x4e, 0x01, 0x05, 0, 0, 0, 3, 0x10, 0x01, 0xaf}), true},
      {"HEVC TRAIL_R", hevc, Bytes({0, 0, 0, 3, 0x02, 0x01, 0xaf}), false},
      {"HEVC IDR", hevc, Bytes({0, 0, 0, 3, 0x26, 0x01, 0xaf}), false},
      {"HEVC parameter set", hevc,
       Bytes({0, 0, 0, 3, 0x40, 0x01, 0x0c, 0, 0, 0, 3, 0x00, 0x01, 0xaf}), false},
      {"MPEG-2 B picture and its slice", mpeg2,
       Bytes({0, 0, 1, 0x00, 0x00, 0x18, 0xff, 0, 0, 1, 0x01, 0x22}), true},
      {"MPEG-2 P picture", mpeg2, Bytes({0, 0, 1, 0x00, 0x00, 0x10, 0xff, 0, 0, 1, 0x01, 0x22}),
       false},
      {"MPEG-2 sequence header before a B picture", mpeg2,
       Bytes({0, 0, 1, 0xb3, 0x2d, 0, 0, 1, 0x00, 0x00, 0x18, 0xff}), false},
      {"MPEG-2 two B pictures", mpeg2,
       Bytes({0, 0, 1, 0x00, 0x00, 0x18, 0xff, 0, 0, 1, 0x00, 0x00, 0x18, 0xff}), false},
      {"MPEG-4 B-VOP", mpeg4, Bytes({0, 0, 1, 0xb6, 0x80, 0x11}), true},
      {"MPEG-4 P-VOP", mpeg4, Bytes({0, 0, 1, 0xb6, 0x40, 0x11}), false},
      {"MPEG-4 packed P and B", mpeg4,
       Bytes({0, 0, 1, 0xb6, 0x40, 0x11, 0, 0, 1, 0xb6, 0x80, 0x11}), false},
      {"MPEG-4 header before a B-VOP", mpeg4, Bytes({0, 0, 1, 0x20, 0x08, 0, 0, 1, 0xb6, 0x80}),
       false},
      {"empty", avc, {}, false},
  };
  // Going by the cases, a packet is disposable only when it holds one picture that nothing refers
  // to; a parameter set or sequence header, a second picture, a unit length past the end, SEI
  // without a picture, or no bytes at all make it not disposable.
  for (const auto& c : cases)
    EXPECT_EQ(c.disposable, Disposable(c.packet.data(), c.packet.size(), c.layout)) << c.name;
}

TEST(EncoderDecodingRules, theLayoutComesFromTheCodecAndItsConfiguration) {
  const auto avcC = Bytes({1, 0x64, 0, 0x1e, 0xff, 0xe1, 0});
  std::vector<uint8_t> hvcC(23, 0);
  hvcC[0] = 1;
  hvcC[21] = 0x0f;  // one temporal layer, nested, four-byte sizes
  std::vector<uint8_t> layered = hvcC;
  layered[21] = 0x13;  // two temporal layers
  // With an avcC configuration the H.264 layout gets four-byte lengths; with no configuration,
  // lengthSize 0 means start codes.
  const auto avc = DisposableLayout(AV_CODEC_ID_H264, avcC.data(), avcC.size());
  ASSERT_TRUE(avc);
  EXPECT_EQ(4, avc->lengthSize);
  const auto raw = DisposableLayout(AV_CODEC_ID_H264, nullptr, 0);
  ASSERT_TRUE(raw);
  EXPECT_EQ(0, raw->lengthSize);
  const auto single = DisposableLayout(AV_CODEC_ID_HEVC, hvcC.data(), hvcC.size());
  ASSERT_TRUE(single);
  EXPECT_EQ(UnitLayout::kHevc, single->syntax);
  // HEVC gets a layout only for a configuration with a single temporal layer; two layers or no
  // configuration give none.
  EXPECT_FALSE(DisposableLayout(AV_CODEC_ID_HEVC, layered.data(), layered.size()));
  EXPECT_FALSE(DisposableLayout(AV_CODEC_ID_HEVC, nullptr, 0));
  // MPEG-2 and MPEG-4 need no configuration, so the result is dereferenced without a check; VP9
  // gets no layout.
  EXPECT_EQ(UnitLayout::kMpeg12, DisposableLayout(AV_CODEC_ID_MPEG2VIDEO, nullptr, 0)->syntax);
  EXPECT_EQ(UnitLayout::kMpeg4, DisposableLayout(AV_CODEC_ID_MPEG4, nullptr, 0)->syntax);
  EXPECT_FALSE(DisposableLayout(AV_CODEC_ID_VP9, nullptr, 0));
}

// An output rate at or above the input rate, or a step of 0, drops nothing.
TEST(EncoderDecodingRules, theRateStepDropsAFrameWhoseSuccessorTakesItsTick) {
  const struct {
    const char* name;
    AVRational timeBase;
    int64_t step;
    AVRational output;
    int frames, kept;
  } cases[] = {
      {"25 to 14.98 (MP4 ticks)", {1, 12800}, 512, {749, 50}, 1000, 599},
      {"30 to 15: every other one", {1, 30}, 1, {15, 1}, 30, 15},
      {"14.98 to 14.98: none", {50, 749}, 1, {749, 50}, 100, 100},
      {"12 to 14.98: none", {1, 12}, 1, {749, 50}, 100, 100},
      {"unknown step: none", {1, 25}, 0, {749, 50}, 100, 100},
  };
  for (const auto& c : cases) {
    int kept = 0;
    // Frame i has timestamp i * step in timeBase; in the first case 512/12800 s is 1/25 s, so 1000
    // frames span 40 s, and 40 × 749/50 = 599.2 keeps 599.
    for (int i = 0; i < c.frames; ++i)
      if (!DroppedByRateStep(i * c.step, c.step, c.timeBase, c.output)) ++kept;
    EXPECT_EQ(c.kept, kept) << c.name;
  }
}

TEST(EncoderDecodingRules, smallPicturesSearchWiderThanLargeOnes) {
  // Mpeg4SearchOptions returns key and value pairs; has looks for one pair by exact match.
  const auto small = Mpeg4SearchOptions(176, 144);
  const auto large = Mpeg4SearchOptions(704, 576);
  const auto has = [](const auto& options, const std::string& key, const std::string& value) {
    return std::find(options.begin(), options.end(), std::pair{key, value}) != options.end();
  };
  // Both sizes get rate-distortion macroblock decisions and four motion vectors per macroblock.
  for (const auto& options : {small, large}) {
    EXPECT_TRUE(has(options, "mbd", "rd"));
    EXPECT_TRUE(has(options, "flags", "+mv4"));
  }
  // Only the small picture gets dia_size 2 and last_pred 3.
  EXPECT_TRUE(has(small, "last_pred", "3"));
  EXPECT_TRUE(has(small, "dia_size", "2"));
  EXPECT_FALSE(has(large, "dia_size", "2"));
}
