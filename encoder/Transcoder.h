// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoder/AvHandles.h"
#include "encoder/FrameQueue.h"
#include "encoder/Options.h"
#include "encoder/OutputFile.h"
#include "encoder/PacketLookahead.h"
#include "encoder/ProgressMarkers.h"
#include "encoder/SourceReader.h"
#include "encoder/StopControl.h"
#include "encoder/StreamPipeline.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One conversion: the source, the output, a pipeline per used stream and the
// decoding thread that feeds them. Run() returns when the output is complete
// and in place (also after an early stop) and throws EncodeError with the
// first failure, leaving the output path as it was.
class Transcoder {
 public:
  Transcoder(const EncoderOptions& options, const StopControl& stop, ProgressReporter& progress);
  ~Transcoder();
  Transcoder(const Transcoder&) = delete;
  Transcoder& operator=(const Transcoder&) = delete;

  void Run();
  // A stop was asked for before the whole source was converted.
  bool StoppedEarly() const { return stop_.Requested() && !wholeSource_; }

 private:
  void OpenInput();
  void OpenOutput();
  void DecodeLoop();
  void EncodeLoop();
  void Finish();
  void WritePacket(AVPacket* packet);
  void StopDecoding();
  void RecordError(const std::string& text, EncoderExit kind = EncoderExit::Failed);
  // Runs one step; whatever it throws becomes the recorded error, so no
  // exception ends a thread or skips completing the output. A failure of no
  // particular kind counts as the step's own kind.
  void Guard(const std::function<void()>& step, EncoderExit kind = EncoderExit::Failed);
  StreamPipeline* PipelineFor(int sourceIndex);

  EncoderOptions options_;
  const StopControl& stop_;
  ProgressReporter& progress_;
  std::unique_ptr<OutputFile> outputFile_;
  std::unique_ptr<SourceReader> reader_;  // outlives the input that reads through it
  InputContextPtr input_;
  PacketLookahead lookahead_;  // read ahead for the choice of streams
  OutputContextPtr output_;
  std::vector<std::unique_ptr<StreamPipeline>> pipelines_;
  // Deep enough that neither thread waits for the other when the work per
  // frame swings (a key frame to decode, a burst of sound to encode): small
  // shrunk frames cost little to hold, large ones are bounded by their bytes.
  FrameQueue queue_{512, 24 << 20};
  std::thread decoder_;
  std::mutex errorMutex_;
  std::optional<EncodeError> firstError_;
  std::atomic<bool> sourceEnded_{false};  // the decoding thread reached the source's end
  bool wholeSource_ = false;  // and everything it decoded was encoded; encoding thread only
  bool headerWritten_ = false;
  int64_t packetsWritten_ = 0;  // by the encoding thread only
};
