// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's rules on plain values: which streams, where each starts, how
// AMR samples split, the picture's shape and the level it claims.
#include "encoder/AmrFrames.h"
#include "encoder/PictureFit.h"
#include "encoder/SimpleProfileLevel.h"
#include "encoder/StreamChoice.h"
#include "encoder/TrackStart.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a candidate that is decodable and described, so each case only has to switch off the one
// flag it tests. The size is a pixel area for pictures, but the sound cases pass a channel count,
// as in 6 against 2.
StreamCandidate Moving(int index, int64_t frames, int64_t size) {
  return {.index = index, .decodable = true, .described = true, .frames = frames, .size = size};
}

}  // namespace

// Read through the cases: an attached picture is never chosen, even alone. A one-frame default
// thumbnail loses to a five-frame stream. A stream with no frames is chosen only when it is alone
// and described. Once both streams have more than five frames, 320x240 with 6 frames beats 160x120
// with 80.
TEST(EncoderRules, theMainStreamHoldsPacketsAndFramesNeverAThumbnail) {
  StreamCandidate cover = Moving(0, 1, 1400 * 1400);
  cover.attachedPicture = true;
  StreamCandidate undecodable = Moving(0, 50, 1920 * 1080);
  undecodable.decodable = false;
  StreamCandidate unknown = Moving(0, 0, 0);
  unknown.described = false;
  StreamCandidate defaultThumbnail = Moving(0, 1, 80 * 60);
  defaultThumbnail.ffmpegChoice = true;
  // Two channels, 40 frames, flagged as FFmpeg's choice. It loses to six channels but wins a tie
  // on channels.
  StreamCandidate stereoDefault = Moving(1, 40, 2);
  stereoDefault.ffmpegChoice = true;
  const struct {
    const char* name;
    std::vector<StreamCandidate> candidates;
    std::optional<int> chosen;
  } cases[] = {
      {"an attached cover first", {cover, Moving(1, 30, 320 * 240)}, 1},
      {"only an attached cover", {cover}, std::nullopt},
      {"a one-frame thumbnail first, flagged default",
       {defaultThumbnail, Moving(1, 5, 320 * 240)},
       1},
      {"an empty stream of a multiple-rate file first",
       {Moving(0, 0, 640 * 480), Moving(1, 9, 320 * 240), Moving(2, 9, 160 * 120)},
       1},
      {"an empty stream alone that is described", {Moving(0, 0, 640 * 480)}, 0},
      {"an empty stream that says nothing", {unknown}, std::nullopt},
      {"no decoder for the larger", {undecodable, Moving(1, 50, 320 * 240)}, 1},
      {"past five frames the larger picture wins",
       {Moving(0, 80, 160 * 120), Moving(1, 6, 320 * 240)},
       1},
      {"more channels, then FFmpeg's choice", {Moving(0, 40, 6), stereoDefault}, 0},
      {"equal sound: FFmpeg's choice", {Moving(0, 40, 2), stereoDefault}, 1},
      {"all equal: the first", {Moving(3, 7, 100), Moving(4, 7, 100)}, 3},
      {"nothing at all", {}, std::nullopt},
  };
  // The expected value is the candidate's index field, not its place in the vector: indices 3 and
  // 4 that are equal in all else give 3.
  for (const auto& c : cases) EXPECT_EQ(c.chosen, ChooseMainStream(c.candidates)) << c.name;
}

// Times are in microseconds, so 400000 is 0.4 s. The container's start is used only when no stream
// start is known, and unknown stream starts are left out.
TEST(EncoderRules, bothTracksStartFromTheEarlierAndTheLaterOneIsLed) {
  const struct {
    const char* name;
    std::vector<int64_t> starts;
    int64_t container, origin, pictureLead, soundLead;
  } cases[] = {
      {"sound 0.4 s late", {0, 400000}, 0, 0, 0, 400000},
      {"picture 1 s late", {1000000, 0}, 0, 0, 1000000, 0},
      {"MPEG-PS clock offset", {500000, 900000}, 500000, 500000, 0, 400000},
      {"a thumbnail's earlier start does not count", {200000, 300000}, 0, 200000, 0, 100000},
      {"sound start unknown", {40000, kUnknownTime}, 0, 40000, 0, 0},
      {"both unknown: the container's", {kUnknownTime, kUnknownTime}, 70000, 70000, 0, 0},
      {"nothing known: 0", {kUnknownTime}, kUnknownTime, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The origin is the earliest known stream start. For example, {500000, 900000} with a
    // container start of 500000 gives 500000, while {200000, 300000} gives 200000 even though the
    // container says 0.
    const int64_t origin = CommonOrigin(c.starts, c.container);
    EXPECT_EQ(c.origin, origin);
    // The lead is the start minus the origin: 900000 - 500000 gives the sound lead of 400000. An
    // unknown start gives no lead.
    EXPECT_EQ(c.pictureLead, LeadBefore(c.starts[0], origin));
    // The last case has a single start, so there is no sound entry to check.
    if (c.starts.size() > 1) {
      EXPECT_EQ(c.soundLead, LeadBefore(c.starts[1], origin));
    }
  }
  // A negative difference is clamped to zero rather than giving a negative lead.
  EXPECT_EQ(0, LeadBefore(-20000, 0)) << "a start before the origin is not a lead";
}

// A first frame gets silence equal to its positive distance from the origin, even 3600 s. A later
// frame gets silence only for a real gap: 1.5 against 1.0 adds 0.5 s. A few milliseconds of
// jitter, an overlap, or a jump of 499 s adds none.
TEST(EncoderRules, silenceLeadsLateSoundAndFillsPausesInItsStamps) {
  const struct {
    const char* name;
    double at, position;
    bool first;
    double silence;
  } cases[] = {
      {"a lead of 0.4 s", 0.4, 0, true, 0.4},
      {"a long lead", 3600, 0, true, 3600},
      {"no lead", 0, 0, true, 0},
      {"a first frame before the origin", -0.02, 0, true, 0},
      {"a pause of half a second", 1.5, 1.0, false, 0.5},
      {"jitter of a few milliseconds", 1.005, 1.0, false, 0},
      {"an overlap", 0.99, 1.0, false, 0},
      {"a jump in the stamps", 500, 1.0, false, 0},
  };
  // The tolerance is only for rounding, since each expected silence is an exact difference.
  for (const auto& c : cases)
    EXPECT_NEAR(c.silence, SilenceBefore(c.at, c.position, c.first), 1e-9) << c.name;
}

// Each frame's first byte carries its type shifted left by three, with bit 0x04 set. The rest is
// zero filler of the given total length.
TEST(EncoderRules, packedAmrSamplesSplitAtTheFrameTypeBytes) {
  const auto frame = [](unsigned type, size_t size) {
    std::string f(size, '\0');
    f[0] = static_cast<char>(type << 3 | 0x04);
    return f;
  };
  const struct {
    const char* name;
    std::string sample;
    bool wideband;
    std::vector<size_t> sizes;
  } cases[] = {
      {"five 12.2k frames",
       frame(7, 32) + frame(7, 32) + frame(7, 32) + frame(7, 32) + frame(7, 32),
       false,
       {32, 32, 32, 32, 32}},
      {"4.75k, comfort noise, no data",
       frame(0, 13) + frame(8, 6) + frame(15, 1),
       false,
       {13, 6, 1}},
      {"one frame", frame(2, 16), false, {16}},
      {"a cut-off last frame", frame(7, 32) + frame(7, 10), false, {32, 10}},
      {"wideband 23.85k and 6.6k", frame(8, 61) + frame(0, 18), true, {61, 18}},
      {"empty", "", false, {}},
  };
  // The sizes include the type byte, so a 12.2k frame is 32 bytes. The wideband flag switches the
  // table: type 8 is 61 bytes wideband but 6 narrowband. A frame cut short is returned with only
  // the bytes left, here 10.
  for (const auto& c : cases) {
    EXPECT_EQ(c.sizes, AmrFrameSizes(reinterpret_cast<const uint8_t*>(c.sample.data()),
                                     c.sample.size(), c.wideband))
        << c.name;
  }
}

// In the narrow case, 240x320 square pixels in 176x144 keep the full height of 144. The width is
// 144*240/320 = 108. In the first case, 320x240 at a 4:3 pixel aspect is shown as 16:9, so a full
// width of 176 leaves about 99 rows, which the function gives as 100.
TEST(EncoderRules, thePictureKeepsItsTrueShapeInsideTheOutput) {
  // name, source size and pixel aspect, output size; the fitted picture
  const struct {
    const char* name;
    int sourceWidth, sourceHeight, aspectNum, aspectDen, outputWidth, outputHeight;
    int width, height;
  } cases[] = {
      {"16:9 on 4:3-coded pixels gets bars", 320, 240, 4, 3, 176, 144, 176, 100},
      {"square 4:3 fills CIF", 320, 240, 1, 1, 176, 144, 176, 144},
      {"4:3 display of 720x486", 720, 486, 9, 10, 320, 240, 320, 240},
      {"a narrow picture gets side bars", 240, 320, 1, 1, 176, 144, 108, 144},
  };
  for (const auto& c : cases) {
    const FittedSize size = FitInside({.sourceWidth = c.sourceWidth,
                                       .sourceHeight = c.sourceHeight,
                                       .aspectNum = c.aspectNum,
                                       .aspectDen = c.aspectDen,
                                       .outputWidth = c.outputWidth,
                                       .outputHeight = c.outputHeight});
    EXPECT_EQ(c.width, size.width) << c.name;
    EXPECT_EQ(c.height, size.height) << c.name;
  }
}

// The rate 749/50 is about 14.98 frames a second. At 176x144, 64000 bits fits level 1, but 120000
// bits needs level 2.
TEST(EncoderRules, theLevelIsTheLowestThePictureRateAndBitsMeet) {
  const struct {
    int width, height;
    Rate rate;
    int64_t bits;
    int level;
  } cases[] = {
      {176, 144, {749, 50}, 64000, 1},    {176, 144, {749, 50}, 120000, 2},
      {352, 288, {25, 1}, 120000, 3},     {704, 576, {25, 1}, 512000, 5},
      {1408, 1152, {749, 50}, 120000, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.level, ChooseLevel(c.width, c.height, c.rate, c.bits).indication)
        << c.width << "x" << c.height << " " << c.bits;
  }
}
