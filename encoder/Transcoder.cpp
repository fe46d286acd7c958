// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/Transcoder.h"

#include "encoder/AnnouncedLength.h"
#include "encoder/ProbeTrust.h"
#include "encoder/SourceStreams.h"

#include <new>
#include <string_view>

namespace {

// Paths go to FFmpeg through its file protocol, so no file name is ever read
// as another protocol or an option ("pipe:", "http:", "concat:...").
std::string FileUrl(const std::string& path) { return "file:" + path; }

}  // namespace

Transcoder::Transcoder(const EncoderOptions& options, const StopControl& stop,
                       ProgressReporter& progress)
    : options_(options), stop_(stop), progress_(progress) {}

Transcoder::~Transcoder() { StopDecoding(); }

void Transcoder::RecordError(const std::string& text, EncoderExit kind) {
  std::lock_guard lock(errorMutex_);
  if (!firstError_) firstError_.emplace(text, kind);
}

void Transcoder::Guard(const std::function<void()>& step, EncoderExit kind) {
  try {
    step();
  } catch (const EncodeError& e) {
    const bool memory = std::string_view(e.what()).starts_with("out of memory");
    RecordError(e.what(), e.Kind() != EncoderExit::Failed || memory ? e.Kind() : kind);
  } catch (const std::bad_alloc&) {
    RecordError("out of memory");
  } catch (const std::exception& e) {
    RecordError(std::string("unexpected failure: ") + e.what());
  }
}

void Transcoder::OpenInput() {
  constexpr EncoderExit kUnreadable = EncoderExit::SourceUnreadable;
  reader_ = std::make_unique<SourceReader>(options_.source, stop_);
  AvSettings settings;
  settings.Set("protocol_whitelist", "file");
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) throw EncodeError("out of memory (input)");
  raw->interrupt_callback = {&StopControl::InterruptCallback, const_cast<StopControl*>(&stop_)};
  raw->pb = reader_->Context();
  const int rc =
      avformat_open_input(&raw, FileUrl(options_.source).c_str(), nullptr, settings.Address());
  Check(rc, "cannot open the source ", options_.source, kUnreadable);  // FFmpeg freed raw
  input_.reset(raw);
  if (IsUnfoundedGuess(input_.get(), options_.source))
    throw EncodeError(options_.source + " is not a video file that can be read", kUnreadable);
  Check(avformat_find_stream_info(input_.get(), nullptr), "cannot read the streams of ",
        options_.source, kUnreadable);

  lookahead_.Fill(input_.get());
  const SourceStreams streams = FindSourceStreams(input_.get(), lookahead_.Counts());
  for (int index : streams.indexes)
    pipelines_.push_back(StreamPipeline::Open(input_.get(), index, streams.origin));
  if (pipelines_.empty())
    throw EncodeError("no video or audio stream to convert in " + options_.source, kUnreadable);

  std::vector<int> used;
  for (const auto& p : pipelines_) used.push_back(p->SourceIndex());
  progress_.Announce(TrustedSourceLength(input_.get(), used));
}

void Transcoder::OpenOutput() {
  constexpr EncoderExit kUnwritable = EncoderExit::OutputUnwritable;
  AVFormatContext* raw = nullptr;
  const std::string url = FileUrl(outputFile_->TemporaryPath());
  Check(avformat_alloc_output_context2(&raw, nullptr, "3gp", url.c_str()),
        "cannot set up the 3gp output");
  output_.reset(raw);
  for (auto& p : pipelines_) p->OpenEncoder(options_, output_.get());
  Check(avio_open2(&output_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr),
        "cannot write the output ", options_.output, kUnwritable);
  // The index goes before the media data when the file is finished, so
  // playback can start before the whole file has arrived.
  AvSettings settings;
  settings.Set("movflags", "+faststart");
  Check(avformat_write_header(output_.get(), settings.Address()), "cannot write the output ",
        options_.output, kUnwritable);
  headerWritten_ = true;
}

StreamPipeline* Transcoder::PipelineFor(int sourceIndex) {
  for (auto& p : pipelines_)
    if (p->SourceIndex() == sourceIndex) return p.get();
  return nullptr;
}

void Transcoder::DecodeLoop() {
  const auto decode = [this] {
    PacketPtr packet = NewPacket();
    bool more = true;
    while (more && !stop_.Requested()) {
      int rc = lookahead_.Next(input_.get(), packet.get());
      if (rc < 0 && stop_.Requested()) return;  // the read was interrupted on purpose
      // FFmpeg's demuxers report a failed read as the end of the file too;
      // only the input's own error state tells the two apart.
      if (rc == AVERROR_EOF && input_->pb && input_->pb->error < 0) rc = input_->pb->error;
      if (rc == AVERROR_EOF) break;
      // Some demuxers (NSV's) end a whole file with an error code of their own while
      // the input itself reached its end without an I/O error: that is the end.
      if (rc < 0 && input_->pb && avio_feof(input_->pb) && input_->pb->error >= 0) break;
      Check(rc, "cannot read the source ", options_.source, EncoderExit::SourceUnreadable);
      StreamPipeline* pipeline = PipelineFor(packet->stream_index);
      if (pipeline) {
        const int index = packet->stream_index;
        more = pipeline->Decode(packet.get(), [&](FramePtr frame) {
          return queue_.Push({index, std::move(frame)});
        });
      }
      av_packet_unref(packet.get());
    }
    if (!more || stop_.Requested()) return;
    for (auto& p : pipelines_) {
      const int index = p->SourceIndex();
      p->Decode(nullptr, [&](FramePtr frame) { return queue_.Push({index, std::move(frame)}); });
    }
    sourceEnded_ = true;
  };
  // What fails here is reading or decoding the source.
  Guard(decode, EncoderExit::SourceUnreadable);
  queue_.Push({-1, nullptr});  // the end, whatever ended it
}

void Transcoder::StopDecoding() {
  queue_.Close();
  if (decoder_.joinable()) decoder_.join();
}

void Transcoder::WritePacket(AVPacket* packet) {
  const AVStream* s = output_->streams[packet->stream_index];
  if (packet->pts != AV_NOPTS_VALUE)
    progress_.Advance(static_cast<double>(packet->pts + packet->duration) * av_q2d(s->time_base),
                      reader_->ReadFraction());
  Check(av_interleaved_write_frame(output_.get(), packet), "cannot write the output ",
        options_.output, EncoderExit::OutputUnwritable);
  ++packetsWritten_;
}

void Transcoder::EncodeLoop() {
  const auto sink = [this](AVPacket* packet) { WritePacket(packet); };
  while (!stop_.Requested()) {
    {
      std::lock_guard lock(errorMutex_);
      if (firstError_) return;
    }
    // The decoding thread always ends with an end mark, also after a stop
    // or a failure, so this wait needs no time limit.
    auto item = queue_.Pop();
    if (!item || !item->frame) {  // the source is done
      wholeSource_ = sourceEnded_.load();
      return;
    }
    PipelineFor(item->stream)->Encode(std::move(item->frame), sink);
  }
}

void Transcoder::Finish() {
  const auto sink = [this](AVPacket* packet) { WritePacket(packet); };
  // Every step is tried even after one failed: without the trailer the file
  // would not play at all.
  for (auto& p : pipelines_) Guard([&] { p->Flush(sink); });
  constexpr EncoderExit kUnwritable = EncoderExit::OutputUnwritable;
  Guard([this] {
    Check(av_write_trailer(output_.get()), "cannot finish the output ", options_.output,
          kUnwritable);
  });
  Guard([this] {
    Check(avio_closep(&output_->pb), "cannot finish the output ", options_.output, kUnwritable);
  });
  if (packetsWritten_ == 0 && !stop_.Requested()) {
    // A file without a single sample would pass for a video that plays nothing.
    RecordError("nothing to convert: no picture or sound could be decoded from " + options_.source,
                EncoderExit::SourceUnreadable);
  }
  std::lock_guard lock(errorMutex_);
  progress_.Finish(wholeSource_ && !firstError_);
}

void Transcoder::Run() {
  // Both paths are judged before anything is opened or written.
  CheckSourcePath(options_.source);
  outputFile_ = std::make_unique<OutputFile>(options_.source, options_.output);
  try {
    OpenInput();
    OpenOutput();
  } catch (const EncodeError&) {
    // A stop while opening interrupts FFmpeg's reads, and a demuxer may turn
    // the cut-off read into any error of its own (an MP4 without its index
    // reads as invalid data): with a stop requested that is no failure, and
    // nothing was written yet.
    if (stop_.Requested() && !headerWritten_) return;
    throw;
  }
  decoder_ = std::thread([this] { DecodeLoop(); });
  Guard([this] { EncodeLoop(); });
  StopDecoding();
  // The file is completed even after a failure, so what was converted stays
  // playable; a later failure never hides the first one.
  Guard([this] { Finish(); });
  {
    std::lock_guard lock(errorMutex_);
    if (firstError_) throw *firstError_;  // the output path stays as it was
  }
  // A stop before the first sample leaves nothing worth a place.
  if (packetsWritten_ > 0) outputFile_->Commit();
}
