// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/SoundPipeline.h"

#include "encoder/AmrFrames.h"
#include "encoder/TrackStart.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The audio buffer filter's settings for a frame's sample rate, format and channels.
std::string AudioSourceArgs(const AVFrame* frame) {
  AVChannelLayout layout{};
  if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
    av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
  else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0)
    throw EncodeError("out of memory (channel layout)");
  char layoutText[128] = {};
  av_channel_layout_describe(&layout, layoutText, sizeof layoutText);
  av_channel_layout_uninit(&layout);
  const char* format = av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format));
  return "time_base=1/" + std::to_string(frame->sample_rate) +
         ":sample_rate=" + std::to_string(frame->sample_rate) +
         ":sample_fmt=" + (format ? format : "none") + ":channel_layout=" + layoutText;
}

// The encoder's list of sample rates; none means any.
bool SupportsSampleRate(const AVCodec* codec, int rate) {
  const int* rates = nullptr;
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
  const void* list = nullptr;
  if (avcodec_get_supported_config(nullptr, codec, AV_CODEC_CONFIG_SAMPLE_RATE, 0, &list, nullptr) <
      0)
    return false;
  rates = static_cast<const int*>(list);
#else
  rates = codec->supported_samplerates;
#endif
  bool supported = rates == nullptr;
  for (const int* r = rates; r && *r; ++r) supported |= *r == rate;
  return supported;
}

bool IsAmr(AVCodecID id) { return id == AV_CODEC_ID_AMR_NB || id == AV_CODEC_ID_AMR_WB; }

}  // namespace

SoundPipeline::SoundPipeline(AVFormatContext* input, int streamIndex, int64_t origin)
    : StreamPipeline(input, streamIndex, origin) {}

const AVCodec* SoundPipeline::FindEncoder() const { return avcodec_find_encoder_by_name("aac"); }

void SoundPipeline::Configure(const EncoderOptions& options, AVCodecContext* enc, AvSettings&) {
  outputSampleRate_ = options.sampleRate;
  outputChannels_ = options.channels;
  if (!SupportsSampleRate(enc->codec, options.sampleRate))
    throw EncodeError("the AAC encoder cannot use the sample rate " +
                      std::to_string(options.sampleRate) + " Hz");
  enc->sample_rate = options.sampleRate;
  enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&enc->ch_layout, options.channels);
  enc->bit_rate = options.audioBitRate;
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 26, 100)
  enc->profile = AV_PROFILE_AAC_LOW;
#else
  enc->profile = FF_PROFILE_AAC_LOW;
#endif
  enc->time_base = {1, options.sampleRate};
}

void SoundPipeline::Opened() {
  const AVCodecContext* enc = encoder_.get();
  samples_.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels,
                                     enc->frame_size > 0 ? enc->frame_size : 1024));
  if (!samples_) throw EncodeError("out of memory (audio queue)");
}

// FFmpeg 5.1's AMR decoders take one frame of a sample that packs several and
// drop the rest; each frame goes to the decoder on its own instead.
bool SoundPipeline::Decode(const AVPacket* packet, const FrameSink& sink) {
  if (!packet || !IsAmr(source_->codecpar->codec_id) || packet->size <= 0)
    return StreamPipeline::Decode(packet, sink);
  const auto sizes = AmrFrameSizes(packet->data, static_cast<size_t>(packet->size),
                                   source_->codecpar->codec_id == AV_CODEC_ID_AMR_WB);
  if (sizes.size() <= 1) return StreamPipeline::Decode(packet, sink);
  PacketPtr piece = NewPacket();
  size_t at = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    Check(av_packet_ref(piece.get(), packet), "cannot decode the audio");
    piece->data += at;
    piece->size = static_cast<int>(sizes[i]);
    if (i > 0) {
      // Later frames follow the first; Decoded() places them.
      piece->pts = piece->dts = AV_NOPTS_VALUE;
      piece->duration = 0;
    }
    at += sizes[i];
    const bool more = StreamPipeline::Decode(piece.get(), sink);
    av_packet_unref(piece.get());
    if (!more) return false;
  }
  return true;
}

// Frames without a time stamp (the first ones of an ASF sound) follow the
// frame before; the first of all starts where its packet does.
void SoundPipeline::Decoded(AVFrame* frame) {
  if (frame->pts == AV_NOPTS_VALUE)
    frame->pts = nextStamp_ != AV_NOPTS_VALUE ? nextStamp_ : firstPacketTime_;
  if (frame->pts != AV_NOPTS_VALUE && frame->sample_rate > 0)
    nextStamp_ = frame->pts + av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate},
                                           source_->time_base);
}

void SoundPipeline::BuildSoundGraph(const AVFrame* first) {
  const std::string chain =
      "aresample=" + std::to_string(outputSampleRate_) +
      ",aformat=sample_fmts=fltp:sample_rates=" + std::to_string(outputSampleRate_) +
      ":channel_layouts=" + (outputChannels_ == 1 ? "mono" : "stereo");
  BuildGraph(AudioSourceArgs(first), chain);
  graphSamples_ = 0;
}

void SoundPipeline::Encode(FramePtr frame, const PacketSink& sink) {
  if (graph_ && AudioSourceArgs(frame.get()) != graphInput_) {
    // The sound changed its rate, format or channels: the old graph's samples
    // go out first, then a graph for the new ones takes over.
    FlushGraph(sink);
    graph_.reset();
  }
  if (!graph_) BuildSoundGraph(frame.get());
  if (frame->pts != AV_NOPTS_VALUE && frame->sample_rate > 0) {
    // Silence leads sound that starts after the picture, and fills a pause
    // that the source's stamps leave, so the sound stays with the picture.
    const double at = static_cast<double>(Rebase(frame->pts)) * av_q2d(source_->time_base);
    FeedSilence(*frame, SilenceBefore(at, position_, !started_), sink);
  }
  started_ = true;
  // The output's time stamps count the samples, which keeps them rising and
  // gapless whatever the source's stamps do and across changes of the graph.
  frame->pts = graphSamples_;
  graphSamples_ += frame->nb_samples;
  if (frame->sample_rate > 0)
    position_ += static_cast<double>(frame->nb_samples) / frame->sample_rate;
  AddToGraph(frame.get(), sink);
}

// Silence in the frame's own format goes through the filters like the sound,
// a piece at a time, so a long lead needs no more memory than a short one.
void SoundPipeline::FeedSilence(const AVFrame& like, double seconds, const PacketSink& sink) {
  constexpr int kPiece = 4096;
  int64_t left = std::llround(seconds * like.sample_rate);
  if (left <= 0) return;
  position_ += static_cast<double>(left) / like.sample_rate;
  while (left > 0) {
    FramePtr silence = NewFrame();
    silence->nb_samples = static_cast<int>(std::min<int64_t>(left, kPiece));
    silence->format = like.format;
    silence->sample_rate = like.sample_rate;
    Check(av_channel_layout_copy(&silence->ch_layout, &like.ch_layout), "cannot encode the audio");
    Check(av_frame_get_buffer(silence.get(), 0), "cannot encode the audio");
    Check(av_samples_set_silence(silence->extended_data, 0, silence->nb_samples,
                                 silence->ch_layout.nb_channels,
                                 static_cast<AVSampleFormat>(like.format)),
          "cannot encode the audio");
    silence->pts = graphSamples_;
    graphSamples_ += silence->nb_samples;
    left -= silence->nb_samples;
    AddToGraph(silence.get(), sink);
  }
}

void SoundPipeline::Filtered(AVFrame* frame, const PacketSink& sink) {
  Check(av_audio_fifo_write(samples_.get(), reinterpret_cast<void**>(frame->extended_data),
                            frame->nb_samples),
        "cannot queue the audio");
  EncodeSamples(sink, false);
}

void SoundPipeline::FlushQueued(const PacketSink& sink) { EncodeSamples(sink, true); }

// The encoder takes frames of its own size only; a shorter one just at the end.
void SoundPipeline::EncodeSamples(const PacketSink& sink, bool last) {
  while (true) {
    const int queued = av_audio_fifo_size(samples_.get());
    const int size = encoder_->frame_size > 0 ? encoder_->frame_size : queued;
    if (queued == 0 || (queued < size && !last)) return;
    FramePtr frame = NewFrame();
    frame->nb_samples = std::min(queued, size);
    frame->format = encoder_->sample_fmt;
    frame->sample_rate = encoder_->sample_rate;
    Check(av_channel_layout_copy(&frame->ch_layout, &encoder_->ch_layout),
          "cannot encode the audio");
    Check(av_frame_get_buffer(frame.get(), 0), "cannot encode the audio");
    Check(av_audio_fifo_read(samples_.get(), reinterpret_cast<void**>(frame->extended_data),
                             frame->nb_samples),
          "cannot encode the audio");
    frame->pts = samplesEncoded_;
    samplesEncoded_ += frame->nb_samples;
    SendToEncoder(frame.get(), sink);
  }
}
