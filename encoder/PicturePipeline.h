// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoder/SimpleProfileLevel.h"
#include "encoder/StreamPipeline.h"
#include "encoder/VideoRatePolicy.h"

// The picture's road: upright, fitted to the output size in its true shape,
// at the output frame rate, to MPEG-4 Simple Profile at the chosen level.
// It starts at the output's 0: a picture that starts after the sound is led
// by its first frame, and a picture shorter than one output frame still gives
// one.
class PicturePipeline : public StreamPipeline {
 public:
  PicturePipeline(AVFormatContext* input, int streamIndex, int64_t origin);

  void Encode(FramePtr frame, const PacketSink& sink) override;

 protected:
  const AVCodec* FindEncoder() const override;
  void Configure(const EncoderOptions& options, AVCodecContext* enc, AvSettings& settings) override;
  void Opened() override;
  void Filtered(AVFrame* frame, const PacketSink& sink) override;
  int64_t GraphEnd() const override;
  void Encoded(AVPacket* packet) override;

 private:
  void BuildPictureGraph(const AVFrame* first);

  AVRational sourceRate_{};            // guessed once, before the demuxer runs on its own
  int64_t nextPts_ = AV_NOPTS_VALUE;   // for frames without a time stamp
  int64_t firstPts_ = AV_NOPTS_VALUE;  // where the output picture starts
  Rate frameRate_{};
  SimpleProfileLevel level_{};
  VideoRatePolicy rate_;
  int outputWidth_ = 0;
  int outputHeight_ = 0;
};
