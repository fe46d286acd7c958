// SPDX-License-Identifier: GPL-3.0-or-later
// A picture shown smaller is decoded with less work (frames the rate step
// drops left out, reduced size, one field, no loop filter): the output must
// still show every frame that full decoding would, as well.
#include "tests/encoder/EncoderRun.h"
#include "tests/encoder/OutputInspection.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

TEST(EncoderReducedDecoding, aShrunkPictureShowsTheFramesAndDetailOfFullDecoding) {
  TempDir dir;
  const struct {
    const char* name;
    MediaShape shape;
    std::vector<std::string> coding;
    const char* fullDecoding;  // FFmpeg's filters for the same frames, fully decoded
    double leastPsnr;
  } cases[] = {
      {"h264.mp4",
       {.width = 640, .height = 480},
       {"-c:v", "libx264", "-bf", "3", "-pix_fmt", "yuv420p"},
       "fps=749/50,scale=176:144",
       35},
      {"mpeg4.mp4",
       {.width = 640, .height = 480},
       {"-c:v", "mpeg4", "-bf", "2", "-q:v", "3"},
       "fps=749/50,scale=176:144",
       35},
      {"interlaced.mpg",
       {.width = 720, .height = 576, .frameRate = 50},
       {"-vf", "tinterlace=interleave_top,setfield=tff", "-flags", "+ilme+ildct", "-top", "1",
        "-c:v", "mpeg2video", "-b:v", "8M", "-bf", "2"},
       "yadif=deint=interlaced,fps=749/50,scale=176:144",
       35},
  };
  for (const auto& c : cases) {
    const auto source = dir / c.name;
    MakeMediaWith(source, 3.0, {.audio = false}, c.shape, c.coding);
    const auto out = source.string() + ".3gp";
    const auto result = RunEncoder(EncoderArgs(source, out).Set("-s", "176x144").Set("-b", "512k"));
    ASSERT_EQ(0, result.exitCode) << c.name << ": " << result.err;
    const std::string ours = DecodeLuma({"-i", out}, "");
    const std::string full = DecodeLuma({"-i", source.string()}, c.fullDecoding);
    EXPECT_EQ(full.size(), ours.size()) << c.name << ": frames differ in number";
    EXPECT_GT(Psnr(ours, full), c.leastPsnr) << c.name;
  }
}
