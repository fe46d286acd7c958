// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avio.h>
}

#include "encoder/StopControl.h"
#include "platform/FileDescriptor.h"

// FFmpeg's reads of the source. A read never blocks longer than a moment
// without looking at the stop requests, so a source that stalls (a pipe whose
// writer stops sending) still lets the encoder stop at once; FFmpeg's own
// file reads would wait for the next byte.
class SourceReader {
 public:
  // Opens the source without waiting for a pipe's writer; throws EncodeError
  // (EncoderExit::SourceUnreadable) when it cannot.
  SourceReader(const std::string& path, const StopControl& stop);
  ~SourceReader();
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  AVIOContext* Context() const { return context_; }
  // How much of the source was read, 0..1; negative when its size is unknown.
  double ReadFraction() const;

 private:
  static int Read(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);

  FileDescriptor file_;
  const StopControl& stop_;
  int64_t size_ = -1;  // regular files only
  std::atomic<int64_t> position_{0};
  AVIOContext* context_ = nullptr;
};
