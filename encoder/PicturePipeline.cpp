// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/PicturePipeline.h"

#include "encoder/DecodingChoice.h"
#include "encoder/DisposableFrames.h"
#include "encoder/Mpeg4Search.h"
#include "encoder/TrackStart.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <string>

namespace {

std::string Fraction(AVRational r) { return std::to_string(r.num) + "/" + std::to_string(r.den); }

// A decoded frame's own length, in the stream's time base (0 when unknown).
int64_t FrameDuration(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
  return frame->duration;
#else
  return frame->pkt_duration;
#endif
}

// The source's display matrix: on the stream's parameters since FFmpeg 6.1,
// on the stream itself before.
const int32_t* DisplayMatrix(const AVStream* stream) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
  const AVPacketSideData* data =
      av_packet_side_data_get(stream->codecpar->coded_side_data,
                              stream->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
  if (!data || data->size < 9 * 4) return nullptr;
  return reinterpret_cast<const int32_t*>(data->data);
#else
  size_t size = 0;
  const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  return data && size >= 9 * 4 ? reinterpret_cast<const int32_t*>(data) : nullptr;
#endif
}

// The part of each decoded picture that is meant to be shown (QuickTime's
// clean aperture, which FFmpeg hands on since 7.1), in the frame's own pixels:
// reduced-size decoding shrinks the margins with the picture. Rows are kept in
// pairs so that fields stay fields.
struct ShownArea {
  int x = 0, y = 0, width = 0, height = 0;
};

ShownArea ShownPart(const AVStream* stream, const AVFrame* frame) {
  ShownArea whole{0, 0, frame->width, frame->height};
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
  const AVCodecParameters* par = stream->codecpar;
  const AVPacketSideData* data = av_packet_side_data_get(
      par->coded_side_data, par->nb_coded_side_data, AV_PKT_DATA_FRAME_CROPPING);
  if (!data || data->size < 16 || par->width <= 0 || par->height <= 0) return whole;
  const auto scaled = [](uint32_t margin, int decoded, int coded) {
    return static_cast<int>(static_cast<int64_t>(margin) * decoded / coded);
  };
  const int top = scaled(AV_RL32(data->data), frame->height, par->height) / 2 * 2;
  const int bottom = scaled(AV_RL32(data->data + 4), frame->height, par->height) / 2 * 2;
  const int left = scaled(AV_RL32(data->data + 8), frame->width, par->width);
  const int right = scaled(AV_RL32(data->data + 12), frame->width, par->width);
  const ShownArea shown{left, top, frame->width - left - right, frame->height - top - bottom};
  // Margins that leave too little are a broken header, not a picture.
  if (shown.width < frame->width / 2 || shown.height < frame->height / 2) return whole;
  return shown;
#else
  (void)stream;
  return whole;
#endif
}

bool InterlacedStream(const AVCodecParameters* par) {
  return par->field_order == AV_FIELD_TT || par->field_order == AV_FIELD_BB ||
         par->field_order == AV_FIELD_TB || par->field_order == AV_FIELD_BT;
}

// The encoder holds its rate-control buffer in the side data of its
// parameters; the container's decoder configuration reads it from there.
void CopyBufferDescription(const AVCodecContext* enc, AVStream* stream) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
  (void)enc, (void)stream;  // avcodec_parameters_from_context copies it
#else
  for (int i = 0; i < enc->nb_coded_side_data; ++i) {
    const AVPacketSideData& sd = enc->coded_side_data[i];
    uint8_t* copy = av_stream_new_side_data(stream, sd.type, sd.size);
    if (!copy) throw EncodeError("out of memory (stream side data)");
    std::copy(sd.data, sd.data + sd.size, copy);
  }
#endif
}

// Puts the level and its buffer into the encoder's global headers.
void ClaimLevel(AVCodecContext* enc, const SimpleProfileLevel& level) {
  const std::string headers(reinterpret_cast<const char*>(enc->extradata),
                            static_cast<size_t>(enc->extradata_size));
  const std::string rewritten =
      WithLevelAndBuffer(headers, level, enc->rc_initial_buffer_occupancy);
  if (rewritten.empty()) throw EncodeError("cannot describe the video buffer in the stream header");
  auto* data = static_cast<uint8_t*>(av_mallocz(rewritten.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!data) throw EncodeError("out of memory (stream header)");
  std::copy(rewritten.begin(), rewritten.end(), data);
  av_free(enc->extradata);
  enc->extradata = data;
  enc->extradata_size = static_cast<int>(rewritten.size());
}

}  // namespace

PicturePipeline::PicturePipeline(AVFormatContext* input, int streamIndex, int64_t origin)
    : StreamPipeline(input, streamIndex, origin),
      sourceRate_(av_guess_frame_rate(input, input->streams[streamIndex], nullptr)) {}

void PicturePipeline::ReduceDecoding(const EncoderOptions& options) {
  outputWidth_ = options.width;
  outputHeight_ = options.height;
  frameRate_ = options.frameRate;
  const AVCodecParameters* par = source_->codecpar;
  const FittedSize shown = ShownInSource(SourceFit(nullptr));
  const DecodingChoice choice = ChooseDecoding({.codedWidth = par->width,
                                                .codedHeight = par->height,
                                                .shownWidth = shown.width,
                                                .shownHeight = shown.height,
                                                .maxLowres = decoder_->codec->max_lowres,
                                                .interlaced = InterlacedStream(par)});
  if (choice.lowres > 0 || choice.threads > 0) ReopenDecoder(choice.lowres, choice.threads);
  if (choice.skipLoopFilter) decoder_->skip_loop_filter = AVDISCARD_ALL;
  // The deinterlacer needs every frame's neighbours; one field of each does not.
  const PictureFit fit = SourceFit(nullptr);
  if (!fit.interlacedStream || OneFieldEnough(fit))
    units_ = DisposableLayout(par->codec_id, par->extradata,
                              static_cast<size_t>(std::max(par->extradata_size, 0)));
}

bool PicturePipeline::LeftOut(const AVPacket& packet) const {
  if (!units_ || !decodedOne_ || packet.pts == AV_NOPTS_VALUE) return false;
  int64_t step = packet.duration;
  if (step <= 0 && sourceRate_.num > 0 && sourceRate_.den > 0)
    step = av_rescale_q(1, av_inv_q(sourceRate_), source_->time_base);
  return DroppedByRateStep(Rebase(packet.pts), step, source_->time_base,
                           {frameRate_.num, frameRate_.den}) &&
         Disposable(packet.data, static_cast<size_t>(packet.size), *units_);
}

bool PicturePipeline::Decode(const AVPacket* packet, const FrameSink& sink) {
  if (packet && LeftOut(*packet)) return true;
  bool accepted = true;
  const auto handOn = [&](AVFrame* filtered) {
    if (!accepted) return;
    FramePtr frame = NewFrame();
    av_frame_move_ref(frame.get(), filtered);
    accepted = sink(std::move(frame));
  };
  const bool more = StreamPipeline::Decode(packet, [&](FramePtr frame) {
    Place(frame.get());
    FilterFrame(frame.get(), handOn);
    return accepted;
  });
  if (!packet && more && accepted && graph_) FlushFilters(handOn);
  return more && accepted;
}

void PicturePipeline::Decoded(AVFrame*) { decodedOne_ = true; }

const AVCodec* PicturePipeline::FindEncoder() const {
  return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

void PicturePipeline::Configure(const EncoderOptions& options, AVCodecContext* enc,
                                AvSettings& settings) {
  frameRate_ = options.frameRate;
  outputWidth_ = options.width;
  outputHeight_ = options.height;
  enc->width = options.width;
  enc->height = options.height;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->framerate = {frameRate_.num, frameRate_.den};
  enc->time_base = {frameRate_.den, frameRate_.num};
  enc->sample_aspect_ratio = {1, 1};  // the picture is fitted with bars instead
  // FFmpeg's rate control ends a few percent above its target, mostly from
  // the first key frame; aiming that much lower lands on the asked rate.
  enc->bit_rate = options.videoBitRate * 49 / 50;
  // FFmpeg's default tolerance lets the average drift far above the target.
  enc->bit_rate_tolerance = static_cast<int>(options.videoBitRate);
  // The rate control keeps the claimed level's buffer, so the claim holds.
  level_ = ChooseLevel(options.width, options.height, frameRate_, options.videoBitRate);
  enc->level = level_.indication;
  enc->rc_max_rate = level_.maxBitRate;
  enc->rc_buffer_size = static_cast<int>(level_.bufferBits);
  enc->rc_initial_buffer_occupancy = enc->rc_buffer_size * 3 / 4;
  // A key frame every few seconds: seeking stays quick, and far fewer bits
  // go to pictures that repeat what the one before showed.
  enc->gop_size = std::max(12, 5 * frameRate_.num / frameRate_.den);
  // Small pictures gain nothing from slices; larger ones use both cores.
  enc->thread_count = options.width * options.height >= 320 * 240 ? 0 : 1;
  enc->thread_type = FF_THREAD_SLICE;
  for (const auto& [key, value] : Mpeg4SearchOptions(enc->width, enc->height))
    settings.Set(key.c_str(), value.c_str());
}

void PicturePipeline::Opened() {
  AVCodecContext* enc = encoder_.get();
  if (enc->extradata) ClaimLevel(enc, level_);
  CopyBufferDescription(enc, target_);
  target_->avg_frame_rate = enc->framerate;
  target_->sample_aspect_ratio = enc->sample_aspect_ratio;
  rate_ = VideoRatePolicy(enc);
}

// The picture's shape from a decoded frame, or before the first one from
// the stream's parameters.
PictureFit PicturePipeline::SourceFit(const AVFrame* first) const {
  // The container's pixel shape wins over the codec's (Matroska's display
  // size, QuickTime's pasp, AVI's vprp), as FFmpeg's own program decides.
  AVRational sar = av_guess_sample_aspect_ratio(input_, source_, const_cast<AVFrame*>(first));
  if (sar.num <= 0 || sar.den <= 0) sar = {1, 1};
  const ShownArea shown = first ? ShownPart(source_, first)
                                 : ShownArea{0, 0, source_->codecpar->width,
                                             source_->codecpar->height};
  return {.sourceWidth = shown.width,
          .sourceHeight = shown.height,
          .aspectNum = sar.num,
          .aspectDen = sar.den,
          .displayMatrix = DisplayMatrix(source_),
          .interlacedStream = InterlacedStream(source_->codecpar),
          .outputWidth = outputWidth_,
          .outputHeight = outputHeight_};
}

void PicturePipeline::BuildPictureGraph(const AVFrame* first) {
  const PictureFit fit = SourceFit(first);
  const AVRational sar{fit.aspectNum, fit.aspectDen};
  std::string sourceArgs =
      "video_size=" + std::to_string(first->width) + "x" + std::to_string(first->height) +
      ":pix_fmt=" + std::to_string(first->format) + ":time_base=" + Fraction(source_->time_base) +
      ":pixel_aspect=" + Fraction(sar);
  if (sourceRate_.num > 0 && sourceRate_.den > 0)
    sourceArgs += ":frame_rate=" + Fraction(sourceRate_);
  const ShownArea shown = ShownPart(source_, first);
  std::string crop;
  if (shown.width != first->width || shown.height != first->height)
    crop = "crop=" + std::to_string(shown.width) + ":" + std::to_string(shown.height) + ":" +
           std::to_string(shown.x) + ":" + std::to_string(shown.y) + ":exact=1,";
  // Frames are dropped to the output rate first, so dropped ones are never scaled.
  const std::string chain = crop + FiltersBeforeRate(fit) +
                            "fps=fps=" + Fraction({frameRate_.num, frameRate_.den}) + "," +
                            FiltersAfterRate(fit) + "format=yuv420p";
  BuildGraph(sourceArgs, chain);
  filteredTimeBase_ = GraphTimeBase();
}

void PicturePipeline::Encode(FramePtr frame, const PacketSink& sink) {
  Filtered(frame.get(), sink);
}

void PicturePipeline::Place(AVFrame* frame) {
  if (!graph_) BuildPictureGraph(frame);
  int64_t pts = Rebase(frame->pts);
  if (pts == AV_NOPTS_VALUE) pts = nextPts_ == AV_NOPTS_VALUE ? 0 : nextPts_;
  // A picture that starts after the sound shows its first frame from 0 on,
  // so the tracks start together without an edit list.
  if (firstPts_ == AV_NOPTS_VALUE) {
    pts -= LeadBefore(pts, 0);
    firstPts_ = pts;
  }
  int64_t step = std::max<int64_t>(FrameDuration(frame), 0);
  if (step == 0 && sourceRate_.num > 0)
    step = av_rescale_q(1, av_inv_q(sourceRate_), source_->time_base);
  nextPts_ = pts + (step > 0 ? step : 1);
  frame->pts = pts;
}

// The end is placed after the last frame's own length, so the frame rate
// step keeps that frame instead of ending the picture at its start; and at
// least one output frame after the start, so a picture shorter than one
// output frame still gives one.
int64_t PicturePipeline::GraphEnd() const {
  if (nextPts_ == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  const int64_t oneFrame = av_rescale_q_rnd(1, AVRational{frameRate_.den, frameRate_.num},
                                            source_->time_base, AV_ROUND_UP);
  return std::max(nextPts_, firstPts_ + oneFrame);
}

void PicturePipeline::Filtered(AVFrame* frame, const PacketSink& sink) {
  if (frame->pts != AV_NOPTS_VALUE)
    frame->pts = av_rescale_q(frame->pts, filteredTimeBase_, encoder_->time_base);
  frame->pict_type = AV_PICTURE_TYPE_NONE;
  if (!rate_.OverBudget(frame->pts)) SendToEncoder(frame, sink);
}

void PicturePipeline::Encoded(AVPacket* packet) { rate_.Account(packet); }
