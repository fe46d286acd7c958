// SPDX-License-Identifier: GPL-3.0-or-later
// Public real-world files whose picture or sound used to be lost or misplaced.
// They lie in ../shared/media/realworld beside the project (or where
// VELBRIN_REALWORLD names); without them these tests are skipped.
#include "tests/encoder/EncoderRun.h"
#include "tests/support/TempDir.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::filesystem::path RealWorldFolder() {
  if (const char* named = std::getenv("VELBRIN_REALWORLD")) return named;
  return std::filesystem::path(VELBRIN_SOURCE_DIR) / "../shared/media/realworld";
}

struct TrackTimes {
  double videoStart = -1, videoSeconds = 0;  // -1: no picture
  double audioStart = -1, audioSeconds = 0;  // -1: no sound
};

// Each track's start and length as a player that ignores edit lists reads them.
TrackTimes ReadTrackTimes(const std::filesystem::path& file) {
  TrackTimes times;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "ignore_editlist", "1", 0);
  AVFormatContext* raw = nullptr;
  const int rc = avformat_open_input(&raw, file.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) return times;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(
      raw, [](AVFormatContext* c) { avformat_close_input(&c); });
  if (avformat_find_stream_info(raw, nullptr) < 0) return times;
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    const AVStream* s = raw->streams[i];
    const double start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time * av_q2d(s->time_base);
    const double length = s->duration == AV_NOPTS_VALUE ? 0 : s->duration * av_q2d(s->time_base);
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
      times.videoStart = start, times.videoSeconds = length;
    if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
      times.audioStart = start, times.audioSeconds = length;
  }
  return times;
}

}  // namespace

TEST(EncoderRealWorld, everyPictureAndSoundIsKeptAndStartsAtZero) {
  const auto folder = RealWorldFolder();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no real-world media at " << folder;
  TempDir dir;
  constexpr double kFrame = 50.0 / 749;  // one output frame
  // Lengths of what the source decodes: picture (0: none), sound (0: none).
  const struct {
    const char* file;
    double video, audio;
  } cases[] = {
      {"ft_fixture2.3gp", 9.67, 9.67},   // AMR-NB, five frames to a sample
      {"ft_fixture.asf", 27.24, 27.70},  // sound from 0.39 s, first frames unstamped
      {"ax_mp4_edit_list_positive_shift.mp4", 10.0, 10.0},  // picture from 1 s
      {"ft_fixture.wmv.asf", kFrame, 0.047},                // one picture shorter than a frame
      {"ft_fixture.swf", kFrame, 0},
      {"ruf_vp6_alphaoffset.swf", kFrame, 0},
      {"small_webm.webm", kFrame, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto source = folder / c.file;
    if (!std::filesystem::exists(source)) continue;
    const auto out = dir / (std::string(c.file) + ".3gp");
    const auto result = RunEncoder(EncoderArgs(source, out));
    ASSERT_EQ(0, result.exitCode) << result.err;
    const TrackTimes times = ReadTrackTimes(out);
    if (c.video > 0) {
      EXPECT_NEAR(0, times.videoStart, 0.001);
      EXPECT_NEAR(c.video, times.videoSeconds, kFrame + 0.01);
    } else {
      EXPECT_EQ(-1, times.videoStart);
    }
    if (c.audio > 0) {
      EXPECT_NEAR(0, times.audioStart, 0.001);
      // The usual edit list covers the AAC encoder's delay, read here as sound.
      EXPECT_NEAR(c.audio, times.audioSeconds - 1024.0 / 16000, 0.1);
    } else {
      EXPECT_EQ(-1, times.audioStart);
    }
  }
}
