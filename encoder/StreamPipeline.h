// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoder/AvHandles.h"
#include "encoder/Options.h"

#include <functional>
#include <memory>
#include <string>

// One source stream's road to the output: its decoder (used by the decoding
// thread only), then a filter graph, an encoder and an output stream (used by
// the encoding thread only; the picture's filters run on the decoding thread,
// see PicturePipeline). What differs between picture and sound lives in
// PicturePipeline and SoundPipeline.
class StreamPipeline {
 public:
  // Called with each encoded packet, its time stamps already in the output
  // stream's time base.
  using PacketSink = std::function<void(AVPacket*)>;
  using FrameSink = std::function<bool(FramePtr)>;     // false: stop decoding
  using FilteredSink = std::function<void(AVFrame*)>;  // a frame out of the filters

  // Opens the decoder for a picture or sound stream; throws EncodeError when
  // it cannot. origin (AV_TIME_BASE units) is the source moment that becomes
  // the output's 0 for both tracks.
  static std::unique_ptr<StreamPipeline> Open(AVFormatContext* input, int streamIndex,
                                              int64_t origin);
  virtual ~StreamPipeline() = default;
  StreamPipeline(const StreamPipeline&) = delete;
  StreamPipeline& operator=(const StreamPipeline&) = delete;

  AVMediaType Type() const { return source_->codecpar->codec_type; }
  int SourceIndex() const { return source_->index; }
  const char* Kind() const { return Type() == AVMEDIA_TYPE_VIDEO ? "video" : "audio"; }

  // Opens the encoder and adds the output stream; call before the header.
  void OpenEncoder(const EncoderOptions& options, AVFormatContext* output);

  // Decoding thread: one packet (null to drain the decoder) to frames.
  // Returns false when the sink refused a frame.
  virtual bool Decode(const AVPacket* packet, const FrameSink& sink);

  // Encoding thread: one decoded frame through the filters and the encoder
  // to packets.
  virtual void Encode(FramePtr frame, const PacketSink& sink) = 0;
  // Drains the filters and the encoder at the end.
  void Flush(const PacketSink& sink);

 protected:
  StreamPipeline(AVFormatContext* input, int streamIndex, int64_t origin);

  // What the decoder may leave out for these options; called before the
  // encoder opens, while no packet has reached the decoder.
  virtual void ReduceDecoding(const EncoderOptions&) {}
  // The decoder again at 1/2^lowres of the size and with this many threads
  // (0: FFmpeg's choice); the first one stays when the new one cannot open.
  void ReopenDecoder(int lowres, int threads);
  // The encoder for this kind, set up from the options before it opens.
  virtual const AVCodec* FindEncoder() const = 0;
  virtual void Configure(const EncoderOptions& options, AVCodecContext* enc,
                         AvSettings& settings) = 0;
  // After the encoder opened and its output stream exists.
  virtual void Opened() = 0;
  // A decoded frame, its pts already the best guess, before it is queued.
  virtual void Decoded(AVFrame*) {}
  // One frame out of the filters.
  virtual void Filtered(AVFrame* frame, const PacketSink& sink) = 0;
  // Where the graph's input ends (AV_NOPTS_VALUE: at its last frame); the
  // picture places it after its last frame's own length.
  virtual int64_t GraphEnd() const { return AV_NOPTS_VALUE; }
  // One encoded packet, still in the encoder's time base.
  virtual void Encoded(AVPacket*) {}
  // What waits between the filters and the encoder at the end.
  virtual void FlushQueued(const PacketSink&) {}

  void BuildGraph(const std::string& sourceArgs, const std::string& chain);
  void FlushGraph(const PacketSink& sink);
  // One frame into the filters, and whatever comes out on to Filtered().
  void AddToGraph(AVFrame* frame, const PacketSink& sink);
  // The same, with whatever comes out handed to out instead.
  void FilterFrame(AVFrame* frame, const FilteredSink& out);
  // Ends the filters' input and hands out what they still hold; once only.
  void FlushFilters(const FilteredSink& out);
  AVRational GraphTimeBase() const;
  void SendToEncoder(AVFrame* frame, const PacketSink& sink);
  // A time stamp counted from the common origin, in the source's time base.
  int64_t Rebase(int64_t pts) const;

  AVFormatContext* input_;
  AVStream* source_;
  CodecContextPtr decoder_;
  CodecContextPtr encoder_;
  AVStream* target_ = nullptr;
  FilterGraphPtr graph_;
  std::string graphInput_;  // the buffer filter's settings the graph was built for
  int64_t firstPacketTime_ = AV_NOPTS_VALUE;  // in the source's time base

 private:
  CodecContextPtr OpenDecoder(int lowres, int threads) const;
  void DrainGraph(const FilteredSink& out);
  int CloseGraphInput(int64_t endPts);

  AVFilterContext* bufferSource_ = nullptr;
  AVFilterContext* bufferSink_ = nullptr;
  bool graphClosed_ = false;  // the graph's input has ended
  FramePtr filtered_;
  PacketPtr encoded_;
  int64_t origin_ = 0;  // the common origin, in the source's time base
  int64_t decodeErrors_ = 0;
  int64_t framesDecoded_ = 0;
};
