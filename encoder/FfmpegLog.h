// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdarg>
#include <deque>
#include <mutex>
#include <string>

// FFmpeg's own messages while it is alive: only errors are kept, and held
// back, so that a failure ends with one line of ours alone (which names
// FFmpeg's last error as its detail). After a conversion they are written as
// they came. One instance per process: FFmpeg's log has no context of its own.
class FfmpegLog {
 public:
  FfmpegLog();
  ~FfmpegLog();
  FfmpegLog(const FfmpegLog&) = delete;
  FfmpegLog& operator=(const FfmpegLog&) = delete;

  // The last error FFmpeg reported, without its source prefix; empty if none.
  std::string LastError() const;
  // Writes the held messages to standard error.
  void Release();

 private:
  void Add(void* owner, int level, const char* format, va_list args);

  mutable std::mutex mutex_;
  std::deque<std::string> held_;
  std::string lastError_;
  std::string partial_;  // a message whose line has not ended yet
  int printPrefix_ = 1;
};

// Our failure line with FFmpeg's last error as its detail, when it adds one.
std::string WithDetail(const std::string& line, const std::string& detail);
