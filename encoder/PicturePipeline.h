// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoder/DisposableFrames.h"
#include "encoder/PictureFit.h"
#include "encoder/SimpleProfileLevel.h"
#include "encoder/StreamPipeline.h"
#include "encoder/VideoRatePolicy.h"

#include <optional>

// The picture's road: upright, fitted to the output size in its true shape,
// at the output frame rate, to MPEG-4 Simple Profile at the chosen level.
// Its filters run on the decoding thread, which hands on filtered frames:
// the encoding thread also encodes the sound, and the two threads' shares of
// the work come out about even that way.
// It starts at the output's 0: a picture that starts after the sound is led
// by its first frame, and a picture shorter than one output frame still gives
// one.
class PicturePipeline : public StreamPipeline {
 public:
  PicturePipeline(AVFormatContext* input, int streamIndex, int64_t origin);

  // Leaves out the packets of pictures that nothing refers to and that the
  // frame rate step would drop, decodes the rest and filters what it decoded;
  // the sink gets filtered frames. At the end (null) the filters are drained.
  bool Decode(const AVPacket* packet, const FrameSink& sink) override;
  // One filtered frame to the encoder.
  void Encode(FramePtr frame, const PacketSink& sink) override;

 protected:
  void ReduceDecoding(const EncoderOptions& options) override;
  void Decoded(AVFrame* frame) override;
  const AVCodec* FindEncoder() const override;
  void Configure(const EncoderOptions& options, AVCodecContext* enc, AvSettings& settings) override;
  void Opened() override;
  void Filtered(AVFrame* frame, const PacketSink& sink) override;
  int64_t GraphEnd() const override;
  void Encoded(AVPacket* packet) override;

 private:
  void BuildPictureGraph(const AVFrame* first);
  // Gives a decoded frame its place in the output's time line.
  void Place(AVFrame* frame);
  PictureFit SourceFit(const AVFrame* first) const;
  bool LeftOut(const AVPacket& packet) const;

  AVRational sourceRate_{};            // guessed once, before the demuxer runs on its own
  AVRational filteredTimeBase_{1, 1};  // set before the first filtered frame is handed on
  int64_t nextPts_ = AV_NOPTS_VALUE;   // for frames without a time stamp
  int64_t firstPts_ = AV_NOPTS_VALUE;  // where the output picture starts
  Rate frameRate_{};
  SimpleProfileLevel level_{};
  VideoRatePolicy rate_;
  int outputWidth_ = 0;
  int outputHeight_ = 0;
  // Used by the decoding thread only, set before it starts.
  std::optional<UnitLayout> units_;  // set when disposable pictures can be told apart
  bool decodedOne_ = false;
};
