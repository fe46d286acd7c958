// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/StreamPipeline.h"

#include "encoder/PicturePipeline.h"
#include "encoder/SoundPipeline.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/log.h>
}

namespace {

// Decoders report a damaged packet in many ways (older ones return -1, some a
// "not implemented" for a garbled header). Only these mean the decoder itself
// cannot go on: out of memory, and a decoder in the wrong state, which would
// answer every call the same way.
bool IsDamagedData(int rc) {
  // Every negative code other than these four counts as damage in one packet; EAGAIN and EOF are
  // state answers that the callers handle themselves.
  return rc < 0 && rc != AVERROR(ENOMEM) && rc != AVERROR(EINVAL) && rc != AVERROR(EAGAIN) &&
         rc != AVERROR_EOF;
}

}  // namespace

// A video stream gets a PicturePipeline; every other type gets a SoundPipeline.
std::unique_ptr<StreamPipeline> StreamPipeline::Open(AVFormatContext* input, int streamIndex,
                                                     int64_t origin) {
  if (input->streams[streamIndex]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
    return std::make_unique<PicturePipeline>(input, streamIndex, origin);
  return std::make_unique<SoundPipeline>(input, streamIndex, origin);
}

StreamPipeline::StreamPipeline(AVFormatContext* input, int streamIndex, int64_t origin)
    : input_(input), source_(input->streams[streamIndex]) {
  // Lowres 0 and thread count 0 give the full decoder; ReopenDecoder may replace it later.
  decoder_ = OpenDecoder(0, 0);
  // The origin comes in microseconds; e.g. 1000000 with a 1/90000 time base becomes 90000, which
  // Rebase subtracts.
  origin_ = av_rescale_q(origin, AV_TIME_BASE_Q, source_->time_base);
  filtered_ = NewFrame();
  encoded_ = NewPacket();
}

CodecContextPtr StreamPipeline::OpenDecoder(int lowres, int threads) const {
  const AVCodec* codec = avcodec_find_decoder(source_->codecpar->codec_id);
  if (!codec)
    throw EncodeError(std::string("no decoder for the ") + Kind() + " codec " +
                      avcodec_get_name(source_->codecpar->codec_id));
  CodecContextPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder) throw EncodeError("out of memory (decoder)");
  Check(avcodec_parameters_to_context(decoder.get(), source_->codecpar),
        std::string("cannot set up the ") + Kind() + " decoder");
  decoder->pkt_timebase = source_->time_base;
  decoder->thread_count = threads;  // 0: as many as the machine has
  decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  decoder->lowres = lowres;
  if (Type() == AVMEDIA_TYPE_VIDEO)
    decoder->framerate = av_guess_frame_rate(input_, source_, nullptr);
  Check(avcodec_open2(decoder.get(), codec, nullptr),
        std::string("cannot open the ") + codec->name + " decoder");
  return decoder;
}

void StreamPipeline::ReopenDecoder(int lowres, int threads) {
  try {
    CodecContextPtr reduced = OpenDecoder(lowres, threads);
    // The reduced decoder is kept only when it still reports the requested lowres after opening;
    // otherwise, or when opening throws, the working decoder stays.
    if (reduced->lowres == lowres) decoder_ = std::move(reduced);
  } catch (const EncodeError&) {
    // The full decoder opened before and stays.
  }
}

void StreamPipeline::OpenEncoder(const EncoderOptions& options, AVFormatContext* output) {
  const AVCodec* codec = FindEncoder();
  if (!codec) throw EncodeError(std::string("this FFmpeg has no ") + Kind() + " encoder");
  encoder_.reset(avcodec_alloc_context3(codec));
  if (!encoder_) throw EncodeError("out of memory (encoder)");
  ReduceDecoding(options);
  AVCodecContext* enc = encoder_.get();
  AvSettings settings;
  Configure(options, enc, settings);
  // The global-header flag must be set before the encoder opens, so that it writes its headers as
  // extradata for containers that want them there.
  if (output->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(enc, codec, settings.Address()),
        std::string("cannot open the ") + codec->name + " encoder");
  // The output stream is created only after the encoder opened.
  target_ = avformat_new_stream(output, nullptr);
  if (!target_) throw EncodeError("out of memory (output stream)");
  // Opened runs after avcodec_open2, when values such as frame_size are known; SoundPipeline sizes
  // its queue from it.
  Opened();
  Check(avcodec_parameters_from_context(target_->codecpar, enc),
        "cannot describe the output stream");
  target_->time_base = enc->time_base;
}

bool StreamPipeline::Decode(const AVPacket* packet, const FrameSink& sink) {
  // Only the first packet's time is recorded, its pts or else its dts; SoundPipeline::Decoded
  // places the first untimed frame there.
  if (packet && firstPacketTime_ == AV_NOPTS_VALUE)
    firstPacketTime_ = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  int rc = avcodec_send_packet(decoder_.get(), packet);
  if (IsDamagedData(rc)) {
    // Damaged data in one packet: FFmpeg conceals it; the stream goes on.
    ++decodeErrors_;
    av_log(nullptr, AV_LOG_WARNING, "damaged %s data skipped\n", Kind());
    // With a null packet the decoder is being drained, so the receive loop still runs.
    if (packet) return true;  // at the end the decoder is still drained below
  } else if (rc < 0 && rc != AVERROR_EOF) {
    // Any other error ends decoding through Check; AVERROR_EOF from send is ignored.
    Check(rc, "cannot decode the ", Kind());
  }
  while (true) {
    FramePtr frame = NewFrame();
    rc = avcodec_receive_frame(decoder_.get(), frame.get());
    // EAGAIN means the decoder needs another packet; EOF means it is fully drained.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
    if (IsDamagedData(rc)) {
      ++decodeErrors_;
      continue;
    }
    Check(rc, "cannot decode the ", Kind());
    ++framesDecoded_;
    frame->pts = frame->best_effort_timestamp;
    Decoded(frame.get());
    // A sink answering false stops here; frames still in the decoder stay there.
    if (!sink(std::move(frame))) return false;
  }
  // At the drain, a stream that produced no frame but had errors fails; some damaged frames among
  // good ones are accepted.
  if (!packet && framesDecoded_ == 0 && decodeErrors_ > 0)
    throw EncodeError(std::string("the ") + Kind() + " stream cannot be decoded");
  return true;
}

int64_t StreamPipeline::Rebase(int64_t pts) const {
  // E.g. pts 90450 with origin 90000 gives 450; an unknown stamp stays unknown.
  return pts == AV_NOPTS_VALUE ? pts : pts - origin_;
}

void StreamPipeline::BuildGraph(const std::string& sourceArgs, const std::string& chain) {
  // Built aside and kept only when complete, so a failure leaves no half graph.
  FilterGraphPtr graph(avfilter_graph_alloc());
  if (!graph) throw EncodeError("out of memory (filter graph)");
  // The decoding and encoding threads already keep both cores busy; the
  // filters' own slice threads would only add hand-overs between them.
  graph->nb_threads = 1;
  const bool video = Type() == AVMEDIA_TYPE_VIDEO;
  const AVFilter* source = avfilter_get_by_name(video ? "buffer" : "abuffer");
  const AVFilter* sink = avfilter_get_by_name(video ? "buffersink" : "abuffersink");
  if (!source || !sink) throw EncodeError("this FFmpeg lacks its buffer filters");
  AVFilterContext* bufferSource = nullptr;
  AVFilterContext* bufferSink = nullptr;
  Check(avfilter_graph_create_filter(&bufferSource, source, "in", sourceArgs.c_str(), nullptr,
                                     graph.get()),
        std::string("cannot feed the ") + Kind() + " filters");
  Check(avfilter_graph_create_filter(&bufferSink, sink, "out", nullptr, nullptr, graph.get()),
        std::string("cannot set up the ") + Kind() + " filters");
  FilterInOutPtr outputs(avfilter_inout_alloc()), inputs(avfilter_inout_alloc());
  if (!outputs || !inputs) throw EncodeError("out of memory (filter links)");
  outputs->name = av_strdup("in");
  outputs->filter_ctx = bufferSource;
  inputs->name = av_strdup("out");
  inputs->filter_ctx = bufferSink;
  if (!outputs->name || !inputs->name) throw EncodeError("out of memory (filter links)");
  AVFilterInOut* in = inputs.release();
  AVFilterInOut* out = outputs.release();
  // The chain's unlabeled input reads from "in" and its output feeds "out"; the parser may change
  // both lists, which are freed whether or not it succeeds.
  int rc = avfilter_graph_parse_ptr(graph.get(), chain.c_str(), &in, &out, nullptr);
  avfilter_inout_free(&in);
  avfilter_inout_free(&out);
  Check(rc, std::string("cannot build the ") + Kind() + " filters");
  Check(avfilter_graph_config(graph.get(), nullptr),
        std::string("cannot set up the ") + Kind() + " filters");
  // graphClosed_ is reset so the new graph can be flushed once.
  graph_ = std::move(graph);
  graphClosed_ = false;
  bufferSource_ = bufferSource;
  bufferSink_ = bufferSink;
  // graphInput_ lets a subclass notice a change of input, as SoundPipeline does by comparing its
  // source arguments.
  graphInput_ = sourceArgs;
}

void StreamPipeline::AddToGraph(AVFrame* frame, const PacketSink& sink) {
  FilterFrame(frame, [&](AVFrame* filtered) { Filtered(filtered, sink); });
}

void StreamPipeline::FilterFrame(AVFrame* frame, const FilteredSink& out) {
  Check(av_buffersrc_add_frame_flags(bufferSource_, frame, 0), "cannot filter the ", Kind());
  DrainGraph(out);
}

void StreamPipeline::DrainGraph(const FilteredSink& out) {
  while (true) {
    // filtered_ is reused and unreferenced after each callback, so out must not keep the frame.
    int rc = av_buffersink_get_frame(bufferSink_, filtered_.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
    Check(rc, "cannot filter the ", Kind());
    out(filtered_.get());
    av_frame_unref(filtered_.get());
  }
}

AVRational StreamPipeline::GraphTimeBase() const {
  return av_buffersink_get_time_base(bufferSink_);
}

int StreamPipeline::CloseGraphInput(int64_t endPts) {
  // With a known end stamp the source is closed at that time; otherwise a null frame marks the
  // end.
  return endPts != AV_NOPTS_VALUE ? av_buffersrc_close(bufferSource_, endPts, 0)
                                  : av_buffersrc_add_frame_flags(bufferSource_, nullptr, 0);
}

void StreamPipeline::FlushGraph(const PacketSink& sink) {
  FlushFilters([&](AVFrame* filtered) { Filtered(filtered, sink); });
}

void StreamPipeline::FlushFilters(const FilteredSink& out) {
  // A graph is flushed at most once.
  if (graphClosed_) return;
  graphClosed_ = true;
  Check(CloseGraphInput(GraphEnd()), "cannot filter the ", Kind());
  DrainGraph(out);
}

void StreamPipeline::SendToEncoder(AVFrame* frame, const PacketSink& sink) {
  Check(avcodec_send_frame(encoder_.get(), frame), "cannot encode the ", Kind());
  while (true) {
    int rc = avcodec_receive_packet(encoder_.get(), encoded_.get());
    // EAGAIN means the encoder wants more frames; EOF comes after the null frame has drained it.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
    Check(rc, "cannot encode the ", Kind());
    // Encoded sees the packet in the encoder's time base, before it is rescaled to the stream's.
    Encoded(encoded_.get());
    av_packet_rescale_ts(encoded_.get(), encoder_->time_base, target_->time_base);
    encoded_->stream_index = target_->index;
    sink(encoded_.get());
    av_packet_unref(encoded_.get());
  }
}

void StreamPipeline::Flush(const PacketSink& sink) {
  // Order matters: the graph's remaining frames go to Filtered first, then queued samples, then a
  // null frame drains the encoder.
  if (graph_) FlushGraph(sink);
  FlushQueued(sink);
  SendToEncoder(nullptr, sink);
}
