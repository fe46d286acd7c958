// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoder/StreamPipeline.h"

// The sound's road: resampled to the output's rate and channels, in whole
// encoder frames, to AAC. It starts at the output's 0: sound that starts
// after the picture is led by silence, and a pause
// between the source's frames is kept as silence. AMR samples that pack several frames
// are decoded frame by frame, so none is lost.
class SoundPipeline : public StreamPipeline {
 public:
  SoundPipeline(AVFormatContext* input, int streamIndex, int64_t origin);

  bool Decode(const AVPacket* packet, const FrameSink& sink) override;
  void Encode(FramePtr frame, const PacketSink& sink) override;

 protected:
  const AVCodec* FindEncoder() const override;
  void Configure(const EncoderOptions& options, AVCodecContext* enc, AvSettings& settings) override;
  void Opened() override;
  void Decoded(AVFrame* frame) override;
  void Filtered(AVFrame* frame, const PacketSink& sink) override;
  void FlushQueued(const PacketSink& sink) override;

 private:
  void BuildSoundGraph(const AVFrame* first);
  void FeedSilence(const AVFrame& like, double seconds, const PacketSink& sink);
  void EncodeSamples(const PacketSink& sink, bool last);

  AudioFifoPtr samples_;                // filtered sound waiting for a whole encoder frame
  int64_t nextStamp_ = AV_NOPTS_VALUE;  // decoding thread: where the next frame follows
  int64_t graphSamples_ = 0;            // samples given to the current graph
  double position_ = 0;                 // seconds of sound given so far, from the origin
  bool started_ = false;
  int64_t samplesEncoded_ = 0;
  int outputSampleRate_ = 0;
  int outputChannels_ = 0;
};
