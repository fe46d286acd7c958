// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/MediaFixtures.h"

#include "tests/support/ChildProcess.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <memory>
#include <stdexcept>

namespace {

// One row per kind: the extension, the ffmpeg -f muxer name, and encoder arguments that are added
// only when that stream is present.
struct KindRecipe {
  MediaKind kind;
  const char* extension;
  const char* muxer;
  std::vector<std::string> video;
  std::vector<std::string> audio;
};

const std::vector<KindRecipe>& Recipes() {
  // Built once; this order is the order AllMediaKinds returns. The 3gp video arguments set the
  // output size with -s, whatever the shape asks for.
  static const std::vector<KindRecipe> recipes = {
      {MediaKind::Avi, ".avi", "avi", {"-c:v", "mpeg4"}, {"-c:a", "libmp3lame"}},
      {MediaKind::Mpg, ".mpg", "mpeg", {"-c:v", "mpeg1video"}, {"-c:a", "mp2"}},
      {MediaKind::Dat, ".dat", "mpeg", {"-c:v", "mpeg1video"}, {"-c:a", "mp2"}},
      {MediaKind::Vob, ".vob", "vob", {"-c:v", "mpeg2video"}, {"-c:a", "ac3"}},
      {MediaKind::Wmv, ".wmv", "asf", {"-c:v", "wmv2"}, {"-c:a", "wmav2"}},
      {MediaKind::Asf, ".asf", "asf", {"-c:v", "msmpeg4"}, {"-c:a", "wmav1"}},
      {MediaKind::Rm, ".rm", "rm", {"-c:v", "rv20"}, {"-c:a", "ac3"}},
      {MediaKind::Mov, ".mov", "mov", {"-c:v", "libx264", "-preset", "ultrafast"}, {"-c:a", "aac"}},
      {MediaKind::Qt, ".qt", "mov", {"-c:v", "mpeg4"}, {"-c:a", "pcm_s16le"}},
      {MediaKind::Mp4, ".mp4", "mp4", {"-c:v", "libx264", "-preset", "ultrafast"}, {"-c:a", "aac"}},
      {MediaKind::Mkv, ".mkv", "matroska", {"-c:v", "mpeg4"}, {"-c:a", "libvorbis"}},
      {MediaKind::Swf, ".swf", "swf", {"-c:v", "flv"}, {"-c:a", "libmp3lame"}},
      {MediaKind::ThreeGp, ".3gp", "3gp", {"-c:v", "h263", "-s", "176x144"}, {"-c:a", "aac"}},
  };
  return recipes;
}

// A linear search; a kind that is not in the table throws invalid_argument, which MediaExtension
// and MakeMedia pass on.
const KindRecipe& RecipeOf(MediaKind kind) {
  for (const auto& r : Recipes())
    if (r.kind == kind) return r;
  throw std::invalid_argument("unknown media kind");
}

// std::to_string prints six decimals, so 1.5 becomes 1.500000 for -t.
std::string Seconds(double s) { return std::to_string(s); }

// Deleters for unique_ptr; both libav calls take the address of a pointer, so each one gets a
// local copy.
struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

std::vector<MediaKind> AllMediaKinds() {
  std::vector<MediaKind> kinds;
  for (const auto& r : Recipes()) kinds.push_back(r.kind);
  return kinds;
}

std::string MediaExtension(MediaKind kind) { return RecipeOf(kind).extension; }

// Builds one ffmpeg command: lavfi inputs for a test picture and a beeping 440 Hz tone in the
// shape's size, rate and sample rate, then -ac, -t, the caller's output arguments and the path.
// The inputs come before the caller's arguments, so those apply to the output file.
void MakeMediaWith(const std::filesystem::path& path, double seconds, MediaStreams streams,
                   const MediaShape& shape, const std::vector<std::string>& outputArgs) {
  std::vector<std::string> args = {"ffmpeg",    "-nostdin", "-hide_banner",
                                   "-loglevel", "error",    "-y"};
  if (streams.video) {
    args.insert(args.end(),
                {"-f", "lavfi", "-i",
                 "testsrc2=size=" + std::to_string(shape.width) + "x" +
                     std::to_string(shape.height) + ":rate=" + std::to_string(shape.frameRate)});
  }
  if (streams.audio) {
    args.insert(args.end(), {"-f", "lavfi", "-i",
                             "sine=frequency=440:beep_factor=4:sample_rate=" +
                                 std::to_string(shape.sampleRate)});
    args.insert(args.end(), {"-ac", std::to_string(shape.channels)});
  }
  // Checked before running: without either stream, ffmpeg would get no input.
  if (!streams.video && !streams.audio) throw std::invalid_argument("a file needs a stream");
  args.insert(args.end(), {"-t", Seconds(seconds)});
  args.insert(args.end(), outputArgs.begin(), outputArgs.end());
  args.push_back(path.string());
  std::string output;
  // The captured output goes into the exception message; the command gets a five-minute bound.
  int code = RunCommand(args, std::chrono::minutes(5), &output);
  if (code != 0) throw std::runtime_error("ffmpeg could not make " + path.string() + ": " + output);
}

void MakeMedia(const std::filesystem::path& path, MediaKind kind, double seconds,
               MediaStreams streams, const MediaShape& shape) {
  const KindRecipe& recipe = RecipeOf(kind);
  std::vector<std::string> args;
  if (streams.video) args.insert(args.end(), recipe.video.begin(), recipe.video.end());
  if (streams.audio) args.insert(args.end(), recipe.audio.begin(), recipe.audio.end());
  // -f names the muxer, so the container follows the kind rather than the path's extension.
  args.insert(args.end(), {"-f", recipe.muxer});
  MakeMediaWith(path, seconds, streams, shape, args);
}

// Reads the container's format, duration and bit rate, then the codec and shape of the best video
// and audio streams, then every packet, counting video frames, their bytes and audio packets. On
// any failure it stores the reason in error, when given, and returns nullopt.
std::optional<MediaInfo> ProbeMedia(const std::filesystem::path& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<MediaInfo> {
    if (error) *error = why;
    return std::nullopt;
  };
  AVFormatContext* raw = nullptr;
  int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (rc < 0) return fail("cannot open: " + ErrorText(rc));
  // Held from here on, so every later return closes the input.
  std::unique_ptr<AVFormatContext, InputCloser> input(raw);
  rc = avformat_find_stream_info(input.get(), nullptr);
  if (rc < 0) return fail("no stream info: " + ErrorText(rc));

  MediaInfo info;
  info.formatName = input->iformat->name;
  // Durations are in AV_TIME_BASE units: 2500000 becomes 2.5 seconds. An unknown duration keeps
  // the default.
  if (input->duration != AV_NOPTS_VALUE)
    info.durationSeconds = static_cast<double>(input->duration) / AV_TIME_BASE;
  info.bitRate = input->bit_rate;
  // A negative result leaves that side's fields at their defaults; since no packet carries a
  // negative stream index, nothing is counted for it either.
  int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  int audio = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (video >= 0) {
    const AVStream* s = input->streams[video];
    info.videoCodec = avcodec_get_name(s->codecpar->codec_id);
    info.width = s->codecpar->width;
    info.height = s->codecpar->height;
    if (s->avg_frame_rate.den != 0) info.frameRate = av_q2d(s->avg_frame_rate);
    info.videoBitRate = s->codecpar->bit_rate;
  }
  if (audio >= 0) {
    const AVStream* s = input->streams[audio];
    info.audioCodec = avcodec_get_name(s->codecpar->codec_id);
    const char* profile = avcodec_profile_name(s->codecpar->codec_id, s->codecpar->profile);
    // A codec with no profile name gives an empty string.
    info.audioProfile = profile ? profile : "";
    info.sampleRate = s->codecpar->sample_rate;
    info.channels = s->codecpar->ch_layout.nb_channels;
    info.audioBitRate = s->codecpar->bit_rate;
  }
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  if (!packet) return fail("out of memory");
  while ((rc = av_read_frame(input.get(), packet.get())) >= 0) {
    if (packet->stream_index == video) {
      ++info.videoFrames;
      info.videoBytes += packet->size;
    } else if (packet->stream_index == audio) {
      ++info.audioPackets;
    }
    // Unreferenced each time, so the one allocated packet is reused for the whole read.
    av_packet_unref(packet.get());
  }
  // Some demuxers (NSV) end with an error code instead of AVERROR_EOF once
  // their bytes run out; ffmpeg takes both as the end of the input.
  const bool drained = input->pb && avio_feof(input->pb);
  if (rc != AVERROR_EOF && !drained) return fail("read error: " + ErrorText(rc));
  return info;
}
