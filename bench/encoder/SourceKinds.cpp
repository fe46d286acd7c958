// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/encoder/SourceKinds.h"

#include "bench/encoder/BenchRuns.h"
#include "encoder/PictureFit.h"

extern "C" {
#include <libavformat/version.h>
#include <libavutil/display.h>
}

#include <map>
#include <sstream>

namespace {

// Splits each key=value line at its first '=', and a later duplicate key overwrites an earlier
// one. Keys ffprobe leaves out are absent, so a later values[...] lookup yields an empty string.
std::map<std::string, std::string> ProbePicture(const std::string& source) {
  std::istringstream text(
      RunChecked({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                  "stream=width,height,sample_aspect_ratio,field_order:"
                  "stream_side_data=rotation",
                  "-of", "default=nw=1", source}));
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(text, line);)
    if (const auto eq = line.find('='); eq != std::string::npos)
      values[line.substr(0, eq)] = line.substr(eq + 1);
  return values;
}

}  // namespace

// In each kind, picture[0] is the lavfi picture source and the rest are output options; a final
// true marks the turned phone clip.
std::vector<SourceKind> SourceKinds() {
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-c:a", "aac"};
  return {
      {"H.264 640x480 25 fps + AAC, MP4", "h264-640.mp4", 60,
       Join({"testsrc2=size=640x480:rate=25"}, h264)},
      {"H.264 1280x720 30 fps + AAC, MP4", "h264-720.mp4", 20,
       Join({"testsrc2=size=1280x720:rate=30"}, h264)},
      {"HEVC 1920x1080 30 fps phone clip, turned + AAC, MP4",
       "hevc-phone.mp4",
       10,
       {"testsrc2=size=1920x1080:rate=30", "-c:v", "libx265", "-preset", "veryfast", "-x265-params",
        "log-level=error", "-tag:v", "hvc1", "-c:a", "aac"},
       true},
      {"MPEG-2 720x576 interlaced + MP2, DVD program stream",
       "mpeg2-dvd.mpg",
       20,
       // Fifty pictures a second, two woven into each frame: 25 interlaced frames a second.
       {"testsrc2=size=720x576:rate=50",
        "-vf",
        "tinterlace=interleave_top,fieldorder=tff",
        "-flags",
        "+ilme+ildct",
        "-c:v",
        "mpeg2video",
        "-b:v",
        "6M",
        "-maxrate",
        "9M",
        "-bufsize",
        "1835k",
        "-g",
        "12",
        "-bf",
        "2",
        "-c:a",
        "mp2",
        "-b:a",
        "192k",
        "-f",
        "vob"}},
      {"MPEG-4 ASP 640x480 25 fps B-frames + MP3, AVI",
       "mpeg4-asp.avi",
       20,
       {"testsrc2=size=640x480:rate=25", "-c:v", "mpeg4", "-vtag", "XVID", "-q:v", "4", "-bf", "2",
        "-flags", "+mv4+aic", "-c:a", "libmp3lame", "-b:a", "128k"}},
      {"VP9 1280x720 30 fps + Opus, WebM",
       "vp9.webm",
       10,
       {"testsrc2=size=1280x720:rate=30", "-c:v", "libvpx-vp9", "-b:v", "2M", "-deadline",
        "realtime", "-cpu-used", "8", "-row-mt", "1", "-c:a", "libopus"}},
  };
}

void MakeSource(const SourceKind& kind, const std::string& dir) {
  // The sine tone is a second lavfi input, and -t limits the output to kind.seconds.
  std::vector<std::string> argv = {
      "ffmpeg",       "-nostdin",
      "-hide_banner", "-loglevel",
      "error",        "-y",
      "-f",           "lavfi",
      "-i",           kind.picture.front(),
      "-f",           "lavfi",
      "-i",           "sine=frequency=440:beep_factor=4:sample_rate=48000",
      "-ac",          "2",
      "-t",           std::to_string(kind.seconds)};
  // The rest of picture goes after -t, so it acts as output options: codecs, filters and format.
  argv.insert(argv.end(), kind.picture.begin() + 1, kind.picture.end());
  const std::string path = dir + "/" + kind.file;
  const std::string plain = dir + "/plain-" + kind.file;
  argv.push_back(kind.turned ? plain : path);
  RunChecked(argv);
  if (!kind.turned) return;
    // FFmpeg 7 takes the turn as an input option, in counter-clockwise degrees.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
  RunChecked({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-display_rotation:v", "270", "-i",
              plain, "-c", "copy", path});
#else
  // Older versions carry the turn as stream metadata on the output instead.
  RunChecked({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", plain, "-c", "copy",
              "-metadata:s:v", "rotate=270", path});
#endif
}

// Builds a filter chain that turns the source into the picture libm9s aims at: timestamps moved to
// start at 0, deinterlacing for interlaced streams, the fps step, and then the shaping filters
// FiltersAfterRate derives from PictureFit.
std::string LibM9sReference(const std::string& source, int width, int height,
                            const std::string& rate) {
  auto values = ProbePicture(source);
  // The matrix is filled only for a turned source; otherwise nullptr is passed, so its contents
  // are never read.
  int32_t matrix[9];
  const bool turned = !values["rotation"].empty();
  // ffprobe gives the counter-clockwise angle; the matrix is set clockwise.
  if (turned) av_display_rotation_set(matrix, -std::stod(values["rotation"]));
  int sarNum = 1, sarDen = 1;
  // An unparsable ratio such as N/A leaves 1:1, and a zero part is replaced by 1 below.
  std::sscanf(values["sample_aspect_ratio"].c_str(), "%d:%d", &sarNum, &sarDen);
  const std::string order = values["field_order"];
  const PictureFit fit{
      .sourceWidth = std::stoi(values["width"]),
      .sourceHeight = std::stoi(values["height"]),
      .aspectNum = sarNum > 0 ? sarNum : 1,
      .aspectDen = sarDen > 0 ? sarDen : 1,
      .displayMatrix = turned ? matrix : nullptr,
      .interlacedStream = order == "tt" || order == "bb" || order == "tb" || order == "bt",
      .outputWidth = width,
      .outputHeight = height};
  // libm9s's output starts at the source's first moment, its first frame led
  // to 0: the fps filter from 0 repeats the first frame the same way.
  const std::string start =
      values["start_time"].empty() || values["start_time"] == "N/A" ? "0" : values["start_time"];
  // For a progressive source at 749/50 the chain begins
  // "setpts=PTS-(0)/TB,fps=fps=749/50:start_time=0," and FiltersAfterRate's filters follow.
  std::string chain = "setpts=PTS-(" + start + ")/TB," +
                      (fit.interlacedStream ? "yadif=deint=all," : "") + "fps=fps=" + rate +
                      ":start_time=0," + FiltersAfterRate(fit);
  chain.pop_back();  // the last comma
  return chain;
}
