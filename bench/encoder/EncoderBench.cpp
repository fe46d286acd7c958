// SPDX-License-Identifier: GPL-3.0-or-later
// libm9s against Debian's ffmpeg program with the same options, in one run:
// per source kind the processor and wall time against ffmpeg and the wall
// time against decoding alone, SSIM and file size; the 60 s 640x480 H.264
// source again with the other core kept busy; SSIM on a frame-aligned
// source; and the video bit rate at each size.
#include "bench/encoder/BenchRuns.h"
#include "bench/encoder/ChoiceRounds.h"
#include "bench/encoder/SourceKinds.h"
#include "tests/support/ChildProcess.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kRate = "749/50";  // -r 14.98

// The default choices; size and video rate replaceable.
std::vector<std::string> Options(const std::string& acodec, const std::string& size = "176x144",
                                 const std::string& rate = "120k") {
  return {"-vcodec", "mpeg4", "-acodec", acodec,  "-f",  "3gp",   "-b",  rate, "-r", "14.98",
          "-s",      size,    "-ar",     "16000", "-ab", "12.2k", "-ac", "2",  "-y"};
}

// The same line for both programs; ffmpeg also gets libm9s's rate-control
// tolerance (one second of the rate), so both aim alike.
std::vector<std::string> Ours(const std::string& source, const std::string& out,
                              const std::string& size = "176x144",
                              const std::string& rate = "120k") {
  std::vector<std::string> argv = {std::string(VELBRIN_PROGRAM_DIR) + "libm9s", "-i", source};
  for (const auto& o : Options("libfaac", size, rate)) argv.push_back(o);
  argv.push_back(out);
  return argv;
}

std::vector<std::string> Theirs(const std::string& source, const std::string& out,
                                const std::string& size = "176x144",
                                const std::string& rate = "120k") {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error",
                                   "-i",     source,     "-bt",          rate};
  for (const auto& o : Options("aac", size, rate)) argv.push_back(o);
  argv.push_back(out);
  return argv;
}

// The floor for any converter that decodes every frame in full.
std::vector<std::string> DecodeAlone(const std::string& source) {
  return {"ffmpeg", "-nostdin", "-loglevel", "error", "-i", source, "-f", "null", "-"};
}

// Video payload bit rate in kbit/s, from ffprobe's packet sizes.
double VideoKbps(const std::string& file) {
  const std::string sizes = RunChecked({"ffprobe", "-v", "error", "-select_streams", "v",
                                        "-show_entries", "packet=size", "-of", "csv=p=0", file});
  const std::string length = RunChecked(
      {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
  std::istringstream in(sizes);
  double bytes = 0;
  for (double v; in >> v;) bytes += v;
  return bytes * 8 / std::stod(length) / 1000;
}

struct Medians {
  std::vector<double> wall, processor, memory;
  void Add(const Sample& s) {
    wall.push_back(s.seconds);
    processor.push_back(s.processorSeconds);
    memory.push_back(static_cast<double>(s.maxKilobytes));
  }
};

// Alternating runs of libm9s, ffmpeg and (when wanted) decoding alone.
void CompareTimes(const std::string& source, const std::string& dir, int runs, bool decoding,
                  Medians& ours, Medians& theirs, Medians& decode) {
  for (int i = 0; i < runs; ++i) {
    Sample a{}, b{}, d{};
    RunChecked(Ours(source, dir + "/libm9s.3gp"), &a);
    RunChecked(Theirs(source, dir + "/ffmpeg.3gp"), &b);
    if (decoding) RunChecked(DecodeAlone(source), &d);
    ours.Add(a);
    theirs.Add(b);
    if (decoding) decode.Add(d);
  }
}

// ffmpeg's own picture at the output size and rate without coding: its
// frame rate step differs from the fps filter's, so each output is compared
// with the frames its own program chose.
std::string FfmpegReference(const std::string& source, const std::string& dir) {
  const std::string path = dir + "/ffmpeg-reference.y4m";
  RunChecked({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", source, "-an", "-r", "14.98",
              "-s", "176x144", "-pix_fmt", "yuv420p", path});
  return path;
}

void SourceKindRound(const SourceKind& kind, const std::string& dir, int runs) {
  const std::string source = dir + "/" + kind.file;
  Medians ours, theirs, decode;
  CompareTimes(source, dir, runs, true, ours, theirs, decode);
  const double ssimOurs = Ssim(dir + "/libm9s.3gp", "null", {"-noautorotate", "-i", source},
                               LibM9sReference(source, 176, 144, kRate));
  const double ssimTheirs = Ssim(dir + "/ffmpeg.3gp", "setpts=PTS-STARTPTS",
                                 {"-i", FfmpegReference(source, dir)}, "setpts=PTS-STARTPTS");
  const auto sizeOurs = std::filesystem::file_size(dir + "/libm9s.3gp");
  const auto sizeTheirs = std::filesystem::file_size(dir + "/ffmpeg.3gp");
  std::printf("%s (%d s), median of %d:\n", kind.name.c_str(), kind.seconds, runs);
  std::printf("  processor libm9s %.2f s, ffmpeg %.2f s: ratio %.2f\n", Median(ours.processor),
              Median(theirs.processor), Median(ours.processor) / Median(theirs.processor));
  std::printf(
      "  wall libm9s %.2f s, ffmpeg %.2f s: ratio %.2f; decoding alone %.2f s: ratio %.2f\n",
      Median(ours.wall), Median(theirs.wall), Median(ours.wall) / Median(theirs.wall),
      Median(decode.wall), Median(ours.wall) / Median(decode.wall));
  std::printf("  SSIM libm9s %.5f, ffmpeg %.5f (%+.4f); file %ju B against %ju B: ratio %.3f\n",
              ssimOurs, ssimTheirs, ssimOurs - ssimTheirs, static_cast<uintmax_t>(sizeOurs),
              static_cast<uintmax_t>(sizeTheirs),
              static_cast<double>(sizeOurs) / static_cast<double>(sizeTheirs));
  std::printf("  peak memory libm9s %.0f KB, ffmpeg %.0f KB: ratio %.2f\n", Median(ours.memory),
              Median(theirs.memory), Median(ours.memory) / Median(theirs.memory));
  std::fflush(stdout);
}

// The other core kept busy by a second process that only spins.
void BusyRound(const SourceKind& kind, const std::string& dir, int runs) {
  const std::string source = dir + "/" + kind.file;
  Medians ours, theirs, unused;
  {
    ChildProcess spinner({"sh", "-c", "while :; do :; done"});
    CompareTimes(source, dir, runs, false, ours, theirs, unused);
  }  // the spinner is killed here
  std::printf("%s with the other core spinning, median of %d:\n", kind.name.c_str(), runs);
  std::printf("  wall libm9s %.2f s, ffmpeg %.2f s: ratio %.2f\n", Median(ours.wall),
              Median(theirs.wall), Median(ours.wall) / Median(theirs.wall));
  std::printf("  processor libm9s %.2f s, ffmpeg %.2f s: ratio %.2f\n", Median(ours.processor),
              Median(theirs.processor), Median(ours.processor) / Median(theirs.processor));
  std::fflush(stdout);
}

// At the output rate each output frame is one source frame for both
// programs, so SSIM measures the coding and not how frames were dropped.
std::string QualityRound(const std::string& dir) {
  const SourceKind aligned{"H.264 640x480 14.98 fps",
                           "quality.mp4",
                           20,
                           {"testsrc2=size=640x480:rate=749/50", "-c:v", "libx264", "-c:a", "aac"}};
  MakeSource(aligned, dir);
  const std::string source = dir + "/quality.mp4";
  RunChecked(Ours(source, dir + "/q-libm9s.3gp"));
  RunChecked(Theirs(source, dir + "/q-ffmpeg.3gp"));
  const auto ssim = [&](const std::string& output) {
    return Ssim(output, "setpts=PTS-STARTPTS", {"-i", source}, "setpts=PTS-STARTPTS,scale=176:144");
  };
  const double ssimOurs = ssim(dir + "/q-libm9s.3gp");
  const double ssimTheirs = ssim(dir + "/q-ffmpeg.3gp");
  const auto sizeOurs = std::filesystem::file_size(dir + "/q-libm9s.3gp");
  const auto sizeTheirs = std::filesystem::file_size(dir + "/q-ffmpeg.3gp");
  std::printf("quality at the default choices (20 s source at 14.98 fps):\n");
  std::printf("  SSIM libm9s %.5f, ffmpeg %.5f (%+.4f); file %ju B against %ju B: ratio %.3f\n",
              ssimOurs, ssimTheirs, ssimOurs - ssimTheirs, static_cast<uintmax_t>(sizeOurs),
              static_cast<uintmax_t>(sizeTheirs),
              static_cast<double>(sizeOurs) / static_cast<double>(sizeTheirs));
  std::fflush(stdout);
  return source;
}

void BitRateRound(const std::string& dir, const std::string& main) {
  std::puts("video bit rate per size (10 s of the 25 fps source, 14.98 fps), kbit/s:");
  RunChecked({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", main, "-t", "10", "-c",
              "copy", dir + "/ten.mp4"});
  for (const char* size :
       {"128x96", "128x160", "176x144", "320x240", "352x288", "704x576", "1408x1152"}) {
    for (const char* rate : {"40k", "120k", "512k"}) {
      RunChecked(Ours(dir + "/ten.mp4", dir + "/s-libm9s.3gp", size, rate));
      RunChecked(Theirs(dir + "/ten.mp4", dir + "/s-ffmpeg.3gp", size, rate));
      const double wanted = std::stod(rate);
      const double ours = VideoKbps(dir + "/s-libm9s.3gp");
      const double theirs = VideoKbps(dir + "/s-ffmpeg.3gp");
      std::printf("  %-9s -b %-4s libm9s %7.1f (%.2f)   ffmpeg %7.1f (%.2f)\n", size, rate, ours,
                  ours / wanted, theirs, theirs / wanted);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::vector<std::string> flags(argv + std::min(argc, 2), argv + argc);
  const auto flag = [&](const char* f) { return std::ranges::count(flags, f) > 0; };
  const bool rates = !flag("--no-rates");
  const bool onlyChoices = flag("--only-choices");
  const auto dir =
      std::filesystem::temp_directory_path() / ("velbrin-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  try {
    std::printf("load average at the start: %.2f\n", LoadAverage());
    const auto kinds = SourceKinds();
    std::puts("making the sources ...");
    for (const auto& kind : kinds) MakeSource(kind, dir.string());
    std::printf("load average after making them: %.2f\n", LoadAverage());
    if (!onlyChoices) {
      for (const auto& kind : kinds) SourceKindRound(kind, dir.string(), runs);
      BusyRound(kinds.front(), dir.string(), runs);
    }
    const std::string aligned = QualityRound(dir.string());
    DecoderChoicesRound(kinds, dir.string(), runs);
    EncoderSearchRound(aligned, dir.string(), runs);
    std::printf("load average at the end: %.2f\n", LoadAverage());
    if (rates && !onlyChoices) BitRateRound(dir.string(), (dir / kinds.front().file).string());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_encoder: %s\n", e.what());
    std::filesystem::remove_all(dir);
    return 1;
  }
  std::filesystem::remove_all(dir);
  return 0;
}
