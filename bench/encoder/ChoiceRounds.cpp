// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/encoder/ChoiceRounds.h"

#include "bench/encoder/BenchRuns.h"
#include "encoder/Mpeg4Search.h"

#include <cstdio>

namespace {

// The output's picture: 749/50 is 14.98 fps, at 176x144.
constexpr const char* kShrink = "fps=749/50,scale=176:144";

// A labelled set of extra ffmpeg options to measure.
struct Variant {
  std::string name;
  std::vector<std::string> options;
};

// Median processor seconds of each command, run alternately.
std::vector<double> ProcessorTimes(const std::vector<std::vector<std::string>>& commands,
                                   int runs) {
  // Round i runs every command once before the next round, so load changes spread over all
  // commands instead of landing on one.
  std::vector<std::vector<double>> seconds(commands.size());
  for (int i = 0; i < runs; ++i)
    for (size_t c = 0; c < commands.size(); ++c) {
      Sample s{};
      RunChecked(commands[c], &s);
      seconds[c].push_back(s.processorSeconds);
    }
  std::vector<double> medians;
  for (auto& s : seconds) medians.push_back(Median(s));
  return medians;
}

}  // namespace

// commands[0] is plain decoding and commands[c + 1] holds choices[c], so seconds follows that same
// order.
void DecoderChoicesRound(const std::vector<SourceKind>& kinds, const std::string& dir, int runs) {
  const std::vector<Variant> choices = {{"no loop filter", {"-skip_loop_filter", "all"}},
                                        {"half-size decoding", {"-lowres", "1"}},
                                        {"one decoder thread", {"-threads", "1"}}};
  std::printf("decoder choices, decoding to 176x144 at 14.98 fps, median of %d:\n", runs);
  for (const auto& kind : kinds) {
    const std::string source = dir + "/" + kind.file;
    const auto decode = [&](const std::vector<std::string>& options) {
      // The options come before -i, so ffmpeg applies them to the input's decoder.
      return Join(Join({"ffmpeg", "-nostdin", "-loglevel", "error"}, options),
                  {"-i", source, "-an", "-vf", kShrink, "-f", "null", "-"});
    };
    // Plain decoding comes first, so seconds[0] is the baseline.
    std::vector<std::vector<std::string>> commands = {decode({})};
    for (const auto& c : choices) commands.push_back(decode(c.options));
    const std::vector<double> seconds = ProcessorTimes(commands, runs);
    // Each picture is written out first: two decoders in one ffmpeg can pair
    // different frames of a program stream.
    const auto picture = [&](const std::string& name, const std::vector<std::string>& options) {
      // "full" names the reference picture; the choices use their index, for example choice-0.y4m.
      const std::string path = dir + "/choice-" + name + ".y4m";
      RunChecked(Join(Join({"ffmpeg", "-nostdin", "-loglevel", "error", "-y"}, options),
                      {"-i", source, "-an", "-vf", kShrink, "-pix_fmt", "yuv420p", path}));
      return path;
    };
    const std::string full = picture("full", {});
    std::printf("  %s: full %.2f s\n", kind.name.c_str(), seconds[0]);
    for (size_t c = 0; c < choices.size(); ++c) {
      const double ssim =
          Ssim(picture(std::to_string(c), choices[c].options), "null", {"-i", full}, "null");
      std::printf("    %-19s %.2f s (%+.0f%%), SSIM against full %.5f\n", choices[c].name.c_str(),
                  seconds[c + 1], 100 * (seconds[c + 1] / seconds[0] - 1), ssim);
    }
    std::fflush(stdout);
  }
}

void EncoderSearchRound(const std::string& source, const std::string& dir, int runs) {
  // The source is scaled to 176x144 once, so the variants differ only in encoding.
  const std::string small = dir + "/search-source.y4m";
  RunChecked({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", source, "-an", "-vf",
              "scale=176:144", "-pix_fmt", "yuv420p", small});
  std::vector<std::string> chosen;
  // Each key and value pair becomes "-key value".
  for (const auto& [key, value] : Mpeg4SearchOptions(176, 144))
    chosen.insert(chosen.end(), {"-" + key, value});
  const std::vector<Variant> variants = {{"libm9s's choice", chosen},
                                         {"before",
                                          {"-mbd", "rd", "-flags", "+mv4", "-mpv_flags", "+mv0",
                                           "-subcmp", "satd", "-cmp", "satd", "-dia_size", "2"}},
                                         {"FFmpeg's defaults", {}}};
  std::vector<std::vector<std::string>> commands;
  // Output names search-0 to search-2 follow the variant index, which the SSIM loop below uses
  // again.
  for (size_t v = 0; v < variants.size(); ++v)
    commands.push_back(Join(Join({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", small,
                                  "-c:v", "mpeg4", "-b:v", "120k", "-bt", "120k", "-g", "74"},
                                 variants[v].options),
                            {dir + "/search-" + std::to_string(v) + ".m4v"}));
  const std::vector<double> seconds = ProcessorTimes(commands, runs);
  std::printf("MPEG-4 search options at 176x144 (20 s frame-aligned source), median of %d:\n",
              runs);
  for (size_t v = 0; v < variants.size(); ++v) {
    const double ssim =
        Ssim(dir + "/search-" + std::to_string(v) + ".m4v", "null", {"-i", small}, "null");
    std::printf("  %-18s %.2f s, SSIM %.5f\n", variants[v].name.c_str(), seconds[v], ssim);
  }
  std::fflush(stdout);
}
