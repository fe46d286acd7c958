// SPDX-License-Identifier: GPL-3.0-or-later
// NSV and Smacker: kinds the converter reads for which no public sample exists,
// so the fixtures are written here; FFmpeg must decode them whole, and libm9s
// must turn each into a 3GP with its picture and its sound.
#include "tests/encoder/EncoderRun.h"
#include "tests/encoder/OutputInspection.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LegacyMedia.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

struct LegacyCase {
  const char* name;  // the file name, whose extension names the kind
  std::function<void(const std::filesystem::path&)> make;
  const char* demuxer;
  const char* videoCodec;
  const char* audioCodec;  // empty: no sound
  int pictures;
  double seconds;
};

const std::vector<LegacyCase>& Cases() {
  static const std::vector<LegacyCase> cases = {
      {"clip.nsv", [](const auto& p) { MakeNsv(p, 2.0); }, "nsv", "mpeg4", "mp3", 50, 2.0},
      {"clip.smk", [](const auto& p) { MakeSmacker(p); }, "smk", "smackvideo", "pcm_s16le", 20,
       2.0},
      {"silent.smk", [](const auto& p) { MakeSmacker(p, {.sampleRate = 0}); }, "smk", "smackvideo",
       "", 20, 2.0},
  };
  return cases;
}

// What FFmpeg's decoders give for the first stream of a kind ("v" or "a"):
// frames and the stream's length in seconds, from ffprobe.
struct Decoded {
  long frames = 0;
  double seconds = 0;
};
Decoded DecodeStream(const std::filesystem::path& file, const char* kind) {
  std::string output;
  const int code = RunCommand(
      {"ffprobe", "-v", "quiet", "-count_frames", "-select_streams", std::string(kind) + ":0",
       "-show_entries", "stream=nb_read_frames:format=duration", "-of", "default=nw=1:nk=1",
       file.string()},
      std::chrono::minutes(2), &output);
  EXPECT_EQ(0, code) << output;
  Decoded decoded;
  std::istringstream in(output);
  std::string frames, seconds;
  in >> frames >> seconds;
  decoded.frames = frames.empty() || frames == "N/A" ? 0 : std::stol(frames);
  decoded.seconds = seconds.empty() || seconds == "N/A" ? 0 : std::stod(seconds);
  return decoded;
}

}  // namespace

TEST(LegacyKinds, ffmpegReadsEveryWrittenFileAndDecodesEveryFrame) {
  TempDir dir;
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto file = dir / c.name;
    c.make(file);
    std::string error;
    auto info = ProbeMedia(file, &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(c.demuxer, info->formatName);
    EXPECT_EQ(c.videoCodec, info->videoCodec);
    EXPECT_EQ(c.audioCodec, info->audioCodec);
    EXPECT_NEAR(c.seconds, info->durationSeconds, 0.05);
    EXPECT_EQ(c.pictures, DecodeStream(file, "v").frames);
    if (*c.audioCodec) {
      EXPECT_GT(DecodeStream(file, "a").frames, 0);
    }
  }
}

TEST(LegacyKinds, eachConvertsIntoA3gpWithItsPictureAndSound) {
  TempDir dir;
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto source = dir / c.name;
    const auto out = dir / (std::string(c.name) + ".3gp");
    c.make(source);
    auto result = RunEncoder(EncoderArgs(source, out));
    EXPECT_EQ(0, result.exitCode) << result.err;
    EXPECT_TRUE(OwnMessages(result.err).empty()) << result.err;
    auto info = ProbeMedia(out);
    ASSERT_TRUE(info) << out;
    EXPECT_EQ("mpeg4", info->videoCodec);
    // Every picture is kept: the output lasts as long, within one output frame.
    EXPECT_NEAR(c.seconds, DecodeStream(out, "v").frames / 14.98, 1 / 14.98 + 0.01);
    if (*c.audioCodec) {
      EXPECT_EQ("aac", info->audioCodec);
      EXPECT_NEAR(c.seconds, info->audioPackets * 1024.0 / info->sampleRate, 0.15);
    } else {
      EXPECT_EQ("", info->audioCodec);
    }
  }
}

// The Smacker picture is one palette colour that brightens frame by frame:
// the converted pictures brighten too, so palette and video chunks were read.
TEST(LegacyKinds, smackerPaletteChangesReachTheConvertedPictures) {
  TempDir dir;
  const auto source = dir / "grey.smk";
  const auto out = dir / "grey.3gp";
  MakeSmacker(source);
  auto result = RunEncoder(EncoderArgs(source, out));
  ASSERT_EQ(0, result.exitCode) << result.err;
  const std::string luma = DecodeLuma({"-i", out.string()}, "");
  constexpr size_t kFrame = 176 * 144;
  ASSERT_GE(luma.size(), 2 * kFrame);
  // The middle rows: a letterbox may frame the picture.
  const double first = RowsMean(luma.substr(0, kFrame), 176, 60, 84);
  const double last = RowsMean(luma.substr(luma.size() - kFrame), 176, 60, 84);
  EXPECT_LT(first, 40);
  EXPECT_GT(last, 200);
}
