// SPDX-License-Identifier: GPL-3.0-or-later
// What libm9s believes of a source: the probe's guess, the announced length.
#include "encoder/AnnouncedLength.h"
#include "encoder/ProbeTrust.h"
#include "engine/EncoderContract.h"
#include "engine/EncoderProgress.h"
#include "tests/encoder/EncoderRun.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <random>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Reads an hours:minutes:seconds clock such as 00:01:02.50, which gives 62.5. Fields that sscanf
// cannot read stay 0.
double ClockSeconds(const std::string& text) {
  int hours = 0, minutes = 0;
  double seconds = 0;
  std::sscanf(text.c_str(), "%d:%d:%lf", &hours, &minutes, &seconds);
  return hours * 3600.0 + minutes * 60.0 + seconds;
}

// The markers of one run, in seconds, in the order printed.
struct Marker {
  // Set for a duration marker, clear for a time marker.
  bool duration;
  double seconds;
};

// When one line holds both kinds, the duration is pushed first. Durations are clock text, and
// times are plain seconds read by stod, which throws on text that is not a number.
std::vector<Marker> Markers(const EncoderResult& r) {
  std::vector<Marker> markers;
  for (const auto& line : r.lines) {
    const std::string d = ExtractMarkedValue(line.text, kDurationMarkerOpen, kDurationMarkerClose);
    const std::string t = ExtractMarkedValue(line.text, kTimeMarkerOpen, kTimeMarkerClose);
    if (!d.empty()) markers.push_back({true, ClockSeconds(d)});
    if (!t.empty()) markers.push_back({false, std::stod(t)});
  }
  return markers;
}

// A file of the public real-world media beside the project (or beside the
// folder of its work trees).
std::optional<fs::path> RealWorldFile(const std::string& name) {
  // The first location where the file exists wins.
  for (const char* up : {"../shared", "../../shared"}) {
    const fs::path file = fs::path(VELBRIN_SOURCE_DIR) / up / "media/realworld" / name;
    if (fs::exists(file)) return file;
  }
  return std::nullopt;
}

// Bytes that are nothing, but open with a valid H.263 picture header.
std::string NoiseLikeH263() {
  // A fixed seed of 5 makes every run see the same 4096 bytes after the six-byte header.
  std::string bytes = {'\0', '\0', '\x80', '\x02', '\x0a', '\0'};
  std::mt19937 random(5);
  // Each mt19937 output is cut down to one char.
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(random());
  return bytes;
}

}  // namespace

TEST(ProbeTrust, onlyALowScoreGuessOfABareStreamUnderAnotherNameIsUnfounded) {
  struct Case {
    ProbeGuess guess;
    bool unfounded;
  };
  const Case cases[] = {
      {{"h263", "", 25, "/m/noise.avi"}, true},
      {{"h263", "", 25, "/m/noise.AVI"}, true},
      {{"mpegvideo", "", 25, "clip.wmv"}, true},
      {{"mp3", "mp2,mp3,m2a,mpa", 24, "film.mkv"}, true},
      {{"h263", "", 50, "/m/noise.avi"}, false},      // found with confidence
      {{"h263", "", 25, "/m/clip.h263"}, false},      // named for what it is
      {{"mpegvideo", "", 25, "/m/clip.mpg"}, false},  // an MPEG-1 stream as .mpg
      {{"m4v", "m4v", 25, "/m/clip.M4V"}, false},     // the demuxer's own extension
      {{"amr", "amr", 25, "/m/voice.3gp"}, false},    // a container of its own
      {{"avi", "avi", 25, "/m/broken.avi"}, false},   // not a bare stream
      {{"h263", "", 25, "/m.avi/noise"}, false},      // no name to contradict
      {{"h263", "", 25, "/m/.hidden"}, false},
  };
  for (const auto& c : cases) {
    // The trace names each case by format and file name, since the cases have no names.
    SCOPED_TRACE(std::string(c.guess.format) + " " + std::string(c.guess.fileName));
    EXPECT_EQ(c.unfounded, IsUnfoundedGuess(c.guess));
  }
}

// Start returns the trusted length. Advance returns a new announcement or nothing, and every
// announcement must exceed the position already reached. Finish returns a corrected length or
// nothing. In the look-ahead case, 0.1 s at 0.5 read is the baseline. At 1 s, 0.1 of the file took
// 0.9 s, so the remaining 0.4 needs 3.6 s, giving 4.6 s. Without a pace, 4 s passed is raised by
// half to 6 s.
TEST(AnnouncedLength, aLengthThatProvesWrongIsCorrected) {
  constexpr int64_t kSecond = 1000000;
  struct Step {
    double seconds;
    double readFraction;
    std::optional<int64_t> announced;
  };
  struct Case {
    const char* name;
    std::optional<int64_t> trusted;
    std::vector<Step> steps;
    bool wholeSource;
    double endSeconds;
    std::optional<int64_t> finalLength;
  };
  const Case cases[] = {
      {"a true length stays", 10 * kSecond, {{5, 0.5, {}}, {10.1, 1, {}}}, true, 10.1, {}},
      {"a passed length is raised by the pace of reading",
       kSecond / 50,
       {{1, 0.125, 1600000}, {2, 0.25, 8 * kSecond}, {7.9, 1, {}}},
       true,
       7.9,
       7900000},
      {"without a pace, by half as much again",
       2 * kSecond,
       {{4, -1, 6 * kSecond}},
       true,
       4,
       4 * kSecond},
      {"an unknown length is estimated once the pace shows",
       {},
       {{0.5, 0.125, {}}, {0.6, 0.13, {}}, {1, 0.25, 4 * kSecond}, {3, 0.6, {}}},
       true,
       4,
       {}},
      {"the look ahead read before converting does not count",
       {},
       {{0.1, 0.5, {}}, {1, 0.6, 4600000}},
       true,
       4.6,
       {}},
      {"a truncated source ends at what it held",
       60 * kSecond,
       {{20, 0.9, {}}},
       true,
       20,
       20 * kSecond},
      {"a stop keeps the source's length", 60 * kSecond, {{20, 0.3, {}}}, false, 20, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnnouncedLength length;
    EXPECT_EQ(c.trusted, length.Start(c.trusted));
    for (const auto& step : c.steps) {
      const auto announced = length.Advance(step.seconds, step.readFraction);
      EXPECT_EQ(step.announced, announced) << "at " << step.seconds;
      if (announced) {
        EXPECT_GT(*announced, step.seconds * 1e6);
      }
    }
    EXPECT_EQ(c.finalLength, length.Finish(c.endSeconds, c.wholeSource));
  }
}

// The header is in AV_TIME_BASE units and stream durations are in milliseconds. A header counted
// from the bit rate is not trusted. A 20 s header over a used stream of 2 s gives 2 s. With no
// header, the longest known stream gives the length.
TEST(AnnouncedLength, onlyALengthTheSourceBearsOutIsTrusted) {
  constexpr int64_t kSecond = AV_TIME_BASE;
  struct Stream {
    int64_t duration;  // in 1/1000 s; AV_NOPTS_VALUE when unknown
  };
  struct Case {
    const char* name;
    int64_t header;
    AVDurationEstimationMethod method;
    std::vector<Stream> streams;
    std::optional<int64_t> trusted;
  };
  const Case cases[] = {
      {"header and streams agree",
       10 * kSecond,
       AVFMT_DURATION_FROM_PTS,
       {{10000}, {9900}},
       10 * kSecond},
      {"only from the bit rate", 10 * kSecond, AVFMT_DURATION_FROM_BITRATE, {{AV_NOPTS_VALUE}}, {}},
      {"a field left at unknown",
       143165 * kSecond,
       AVFMT_DURATION_FROM_STREAM,
       {{0xFFFFFFFFLL}},
       {}},
      {"a header counting a longer unused track",
       20 * kSecond,
       AVFMT_DURATION_FROM_STREAM,
       {{2000}},
       2 * kSecond},
      {"streams only",
       AV_NOPTS_VALUE,
       AVFMT_DURATION_FROM_STREAM,
       {{3000}, {AV_NOPTS_VALUE}},
       3 * kSecond},
      {"nothing known", AV_NOPTS_VALUE, AVFMT_DURATION_FROM_PTS, {{AV_NOPTS_VALUE}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No file is opened: the fields are set directly on a freshly allocated context, which
    // avformat_free_context releases.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(avformat_alloc_context(),
                                                                       avformat_free_context);
    ASSERT_TRUE(input);
    input->duration = c.header;
    input->duration_estimation_method = c.method;
    std::vector<int> used;
    for (const auto& stream : c.streams) {
      AVStream* s = avformat_new_stream(input.get(), nullptr);
      ASSERT_TRUE(s);
      // With this time base, a duration of 10000 is 10 s.
      s->time_base = {1, 1000};
      s->duration = stream.duration;
      // Every created stream is passed to the function as used.
      used.push_back(s->index);
    }
    EXPECT_EQ(c.trusted, TrustedSourceLength(input.get(), used));
  }
}

// Run end to end: whatever the header says, the last duration marker is the
// length converted, so a bar driven by the markers ends at its end; a length
// once passed is never announced.
TEST(EncoderMarkers, theLastDurationMarkerIsTheLengthConverted) {
  // A raw MPEG-1 video stream announces a wrong length from its bit rate. The same bytes are
  // copied to a .mpg name as a second case.
  TempDir dir;
  MakeMediaWith(dir / "stream.m1v", 6.0, {.audio = false}, {},
                {"-c:v", "mpeg1video", "-b:v", "2M", "-f", "mpeg1video"});
  fs::copy_file(dir / "stream.m1v", dir / "stream.mpg");
  MakeMediaWith(dir / "whole.mp4", 6.0, {}, {}, {"-c:v", "mpeg4", "-movflags", "+faststart"});
  const std::string whole = ReadFileBytes(dir / "whole.mp4");
  // With faststart the header sits at the front, so half the bytes still announce 6 s while only
  // part of the picture can be decoded.
  WriteFileBytes(dir / "cut.mp4", whole.substr(0, whole.size() / 2));
  MakeMedia(dir / "true.avi", MediaKind::Avi, 3.0);
  // A 2 s picture beside a subtitle track lasting 20 s, which the header counts.
  WriteFileBytes(dir / "late.srt", "1\n00:00:19,000 --> 00:00:20,000\nlate\n\n");
  // Maps the test picture and the subtitle into one MP4 as mpeg4 and mov_text. The header then
  // counts the subtitle's 20 s.
  ASSERT_EQ(0, RunCommand({"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                           "testsrc2=size=320x240:rate=25:duration=2", "-i",
                           (dir / "late.srt").string(), "-map", "0", "-map", "1", "-c:v", "mpeg4",
                           "-c:s", "mov_text", (dir / "subtitled.mp4").string()},
                          std::chrono::minutes(2)));
  struct Case {
    fs::path source;
    double length;        // converted, within a frame or two
    bool announcedFirst;  // that length is announced before converting
    bool quiet = true;    // FFmpeg only warns: nothing reaches standard error
  };
  std::vector<Case> cases = {
      {dir / "stream.m1v", 6.0, false},  // announces 0.04 s from its bit rate
      {dir / "stream.mpg", 6.0, false},
      {dir / "cut.mp4", 3.0, false, false},  // announces the whole length; a partial file
      {dir / "true.avi", 3.0, true},
      {dir / "subtitled.mp4", 2.0, true},
  };
  // Uses ../shared/media/realworld when present: a fragmented MP4 whose
  // header says 39:46:05 for about a second, and an AMR file, a bare stream
  // named for what it is.
  const auto fragmented = RealWorldFile("exo_mp4_sample_fragmented.mp4");
  const auto amr = RealWorldFile("exo_amr_sample_nb.amr");
  // Both real-world cases are added only when both files are found.
  if (fragmented && amr) {
    cases.push_back({*fragmented, 1.0, false});
    cases.push_back({*amr, 4.4, false});
  } else
    std::printf("../shared/media/realworld is absent: its two cases are skipped\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.filename().string());
    const EncoderResult r = RunEncoder(EncoderArgs(c.source, dir / "out.3gp"));
    EXPECT_EQ(ExitCode(EncoderExit::Converted), r.exitCode) << r.err;
    if (c.quiet) {
      EXPECT_EQ("", r.err);
    }
    const auto markers = Markers(r);
    // There must be at least two markers, and the run must end on a time marker, the position the
    // conversion reached.
    ASSERT_GE(markers.size(), 2u);
    ASSERT_FALSE(markers.back().duration);
    const double last = markers.back().seconds;
    // For cut.mp4, 3.0 with a margin of 1.6 accepts any cut point.
    EXPECT_NEAR(c.length, last, c.length / 2 + 0.1);  // the cut may fall anywhere
    const auto lastDuration =
        std::find_if(markers.rbegin(), markers.rend(), [](const Marker& m) { return m.duration; });
    ASSERT_NE(markers.rend(), lastDuration) << r.out;
    // The last duration must match the end reached: at 6 s the allowed gap is 0.05 + 0.06 = 0.11
    // s.
    EXPECT_NEAR(last, lastDuration->seconds, 0.05 + 0.01 * last) << r.out;
    if (c.announcedFirst) {
      EXPECT_TRUE(markers.front().duration) << r.out;
      EXPECT_NEAR(c.length, markers.front().seconds, 0.1) << r.out;
    }
    // No duration marker may be shorter than the latest time marker before it (0.01 s of slack),
    // nor reach an hour. This keeps out lengths already passed and the fragmented file's header
    // length.
    double reached = 0;
    for (const auto& m : markers) {
      if (!m.duration) {
        reached = m.seconds;
        continue;
      }
      EXPECT_GE(m.seconds + 0.01, reached) << r.out;
      EXPECT_LT(m.seconds, 3600) << r.out;
    }
  }
}

// The noise must be refused as unreadable with exactly one line on standard error, and no output
// file is created.
TEST(EncoderRefusal, noiseThatLooksALittleLikeABareStreamIsNotConverted) {
  TempDir dir;
  const std::string noise = NoiseLikeH263();
  WriteFileBytes(dir / "noise.avi", noise);
  const EncoderResult r = RunEncoder(EncoderArgs(dir / "noise.avi", dir / "out.3gp"), 10s);
  EXPECT_EQ(ExitCode(EncoderExit::SourceUnreadable), r.exitCode);
  const auto own = OwnMessages(r.err);
  ASSERT_EQ(1u, own.size()) << r.err;
  EXPECT_EQ(own[0] + "\n", r.err);
  EXPECT_NE(std::string::npos, own[0].find("noise.avi is not a video file that can be read"));
  EXPECT_FALSE(fs::exists(dir / "out.3gp"));
}

TEST(EncoderUsage, theUsageTextNamesEveryExitCode) {
  ChildProcess child({EncoderProgram(), "-h"});
  // value_or(-1) turns a timeout into a failed assertion.
  ASSERT_EQ(0, child.Wait(10s).value_or(-1));
  // Each code from 0 through StoppedEarly's must start a usage line, indented by two spaces and
  // followed by two spaces.
  for (int code = 0; code <= ExitCode(EncoderExit::StoppedEarly); ++code)
    EXPECT_NE(std::string::npos, child.Output().find("\n  " + std::to_string(code) + "  ")) << code;
}
