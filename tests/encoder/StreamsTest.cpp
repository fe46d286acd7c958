// SPDX-License-Identifier: GPL-3.0-or-later
// Which streams an output holds, where each starts and what shape its
// picture has, judged on the decoded pictures and sounds themselves.
#include "tests/encoder/EncoderRun.h"
#include "tests/encoder/OutputInspection.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 176;  // the converter's default output
constexpr int kHeight = 144;
constexpr double kFrameRate = 749.0 / 50;
// The AAC encoder's delay, which the usual edit list covers: 1024 samples at 16 kHz.
constexpr double kAacDelay = 1024.0 / 16000;

// One lavfi input of a made source, placed at an offset on the file's time line.
struct Input {
  std::string graph;
  double offset = 0;
};

void MakeSource(const std::filesystem::path& path, const std::vector<Input>& inputs,
                const std::vector<std::string>& outputArgs) {
  std::vector<std::string> args = {"ffmpeg",    "-nostdin", "-hide_banner",
                                   "-loglevel", "error",    "-y"};
  for (const Input& in : inputs) {
    if (in.offset != 0) args.insert(args.end(), {"-itsoffset", std::to_string(in.offset)});
    args.insert(args.end(), {"-f", "lavfi", "-i", in.graph});
  }
  for (size_t i = 0; i < inputs.size(); ++i) args.insert(args.end(), {"-map", std::to_string(i)});
  // Time stamps pass as made: the program would otherwise fill a late
  // picture's start with copies of its first frame.
  args.insert(args.end(), {"-fps_mode", "passthrough"});
  args.insert(args.end(), outputArgs.begin(), outputArgs.end());
  args.push_back(path.string());
  std::string output;
  ASSERT_EQ(0, RunCommand(args, std::chrono::minutes(5), &output)) << output;
}

// Black, then white for 0.3 s from `at` seconds of the picture's own time.
std::string Flash(double at, double seconds) {
  return "color=black:s=320x240:r=25:d=" + std::to_string(seconds) +
         ",drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='between(t," + std::to_string(at) +
         "," + std::to_string(at + 0.3) + ")'";
}

// Silence, then a 1 kHz beep for 0.2 s from `at` seconds of the sound's own time.
std::string Beep(double at, double seconds) {
  return "aevalsrc=if(between(t\\," + std::to_string(at) + "\\," + std::to_string(at + 0.2) +
         ")\\,0.5*sin(2*PI*1000*t)\\,0):s=44100:d=" + std::to_string(seconds);
}

std::filesystem::path Convert(const std::filesystem::path& source) {
  const auto out = source.string() + ".3gp";
  const auto result = RunEncoder(EncoderArgs(source, out));
  EXPECT_EQ(0, result.exitCode) << result.err;
  return out;
}

double PictureMean(const std::filesystem::path& file) {
  const std::string frames = DecodeLuma({"-i", file.string()}, "");
  const size_t size = static_cast<size_t>(kWidth) * kHeight;
  if (frames.size() < size) return -1;
  return RowsMean(frames.substr(frames.size() / size / 2 * size, size), kWidth, 0, kHeight);
}

}  // namespace

// A white flash and a beep at the same moment of the source stay together,
// at the same moment of the output, also in a player that ignores edit lists.
TEST(EncoderStreams, pictureAndSoundKeepTheirTimes) {
  TempDir dir;
  const std::vector<std::string> asf = {"-c:v", "msmpeg4", "-c:a", "wmav2", "-f", "asf"};
  const std::vector<std::string> mp4 = {"-c:v", "mpeg4", "-c:a", "aac", "-f", "mp4"};
  const std::vector<std::string> mkv = {"-c:v", "mpeg4", "-c:a", "libvorbis", "-f", "matroska"};
  const std::vector<std::string> ps = {"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"};
  // The sound starts 0.4 s late; both at 1 s of the file's time line.
  const std::vector<Input> soundLate = {{Flash(1.0, 3)}, {Beep(0.6, 2.6), 0.4}};
  // The picture starts 1 s late; both at 2 s.
  const std::vector<Input> pictureLate = {{Flash(1.0, 3), 1.0}, {Beep(2.0, 4)}};
  // The sound's stamps leave a half-second pause after 1 s; both at 2 s.
  const std::vector<Input> pause = {{Flash(2.0, 3.5)},
                                    {Beep(1.5, 3) + ",asetpts=if(gte(T\\,1)\\,PTS+0.5/TB\\,PTS)"}};
  const struct {
    const char* name;
    std::vector<std::string> format;
    std::vector<Input> inputs;
    double together, length;
  } cases[] = {
      {"late.asf", asf, soundLate, 1.0, 3.0},          {"late.mp4", mp4, soundLate, 1.0, 3.0},
      {"late.mkv", mkv, soundLate, 1.0, 3.0},          {"late.mpg", ps, soundLate, 1.0, 3.0},
      {"latepicture.mp4", mp4, pictureLate, 2.0, 4.0}, {"pause.mkv", mkv, pause, 2.0, 3.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = dir / c.name;
    MakeSource(source, c.inputs, c.format);
    const auto out = Convert(source);
    EXPECT_NEAR(c.together, FirstWhiteFrameSeconds(out), 0.1);
    EXPECT_NEAR(c.together, FirstSoundSeconds(out) - kAacDelay, 0.1);
    const auto info = ProbeMedia(out);
    ASSERT_TRUE(info);
    EXPECT_NEAR(c.length, info->durationSeconds, 0.25);
  }
}

// A white disc drawn on pixels coded 4:3 whose container says 16:9 is round
// in the output.
TEST(EncoderStreams, theContainersPixelShapeIsKept) {
  TempDir dir;
  const auto coded = dir / "coded.mkv";
  // An ellipse three quarters as wide as high: round once the pixels are 4:3 wide.
  MakeSource(coded,
             {{"color=black:s=320x240:r=25:d=2,format=gray,geq=lum='if(lte(((X-160)/45)^2+((Y-"
               "120)/60)^2,1),235,16)',format=yuv420p,setsar=1"}},
             {"-c:v", "mpeg4", "-f", "matroska"});
  for (const char* format : {"matroska", "mov"}) {
    SCOPED_TRACE(format);
    const auto source = dir / (std::string("wide.") + format);
    std::string output;
    ASSERT_EQ(0, RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", coded.string(), "-c",
                             "copy", "-aspect", "16:9", "-f", format, source.string()},
                            std::chrono::minutes(2), &output))
        << output;
    const BrightBox disc = MiddleFrameBrightBox(Convert(source), kWidth, kHeight);
    ASSERT_GT(disc.height, 0);
    EXPECT_NEAR(1.0, static_cast<double>(disc.width) / disc.height, 0.08)
        << disc.width << "x" << disc.height;
  }
}

// The moving picture is converted, not a one-frame thumbnail or an empty
// stream listed before it.
TEST(EncoderStreams, theMainPictureIsTakenNotAThumbnailOrAnEmptyStream) {
  TempDir dir;
  const struct {
    const char* name;
    const char* before;  // the black stream listed first
    std::vector<std::string> format;
  } cases[] = {
      {"thumbnail.mkv", "color=black:s=80x60:r=25:d=0.04", {"-c:v", "mpeg4", "-f", "matroska"}},
      {"multirate.wmv", "color=black:s=80x60:r=25:d=0", {"-c:v", "wmv2", "-f", "asf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = dir / c.name;
    MakeSource(source, {{c.before}, {"color=white:s=320x240:r=25:d=3"}}, c.format);
    const auto out = Convert(source);
    const auto info = ProbeMedia(out);
    ASSERT_TRUE(info);
    EXPECT_NEAR(3.0 * kFrameRate, static_cast<double>(info->videoFrames), 2);
    EXPECT_GT(PictureMean(out), 128);
  }
}

// A picture shorter than one output frame still gives one.
TEST(EncoderStreams, aOneFramePictureIsKept) {
  TempDir dir;
  const struct {
    const char *name, *codec, *format;
  } cases[] = {{"one.mkv", "mpeg4", "matroska"},
               {"one.asf", "wmv2", "asf"},
               {"one.swf", "flv", "swf"},
               {"one.mp4", "mpeg4", "mp4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = dir / c.name;
    MakeSource(source, {{"color=white:s=320x240:r=60"}},
               {"-frames:v", "1", "-c:v", c.codec, "-f", c.format});
    const auto out = Convert(source);
    const auto info = ProbeMedia(out);
    ASSERT_TRUE(info);
    EXPECT_EQ(1, info->videoFrames);
    EXPECT_GT(PictureMean(out), 128);
  }
}
