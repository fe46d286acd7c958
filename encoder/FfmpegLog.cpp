// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/FfmpegLog.h"

#include <atomic>
#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// FFmpeg's log callback carries no pointer of ours: the one live instance.
std::atomic<FfmpegLog*> active{nullptr};
// A damaged source can report an error per packet; the last ones are enough.
constexpr size_t kHeldLines = 20;

}  // namespace

FfmpegLog::FfmpegLog() {
  active = this;
  av_log_set_level(AV_LOG_ERROR);
  av_log_set_callback([](void* owner, int level, const char* format, va_list args) {
    if (level > av_log_get_level()) return;
    if (FfmpegLog* log = active.load()) log->Add(owner, level, format, args);
  });
}

FfmpegLog::~FfmpegLog() {
  av_log_set_callback(av_log_default_callback);
  active = nullptr;
}

void FfmpegLog::Add(void* owner, int level, const char* format, va_list args) {
  char text[1024];
  std::lock_guard lock(mutex_);
  // The prefix starts a line only, as FFmpeg's own log has it.
  av_log_format_line2(owner, level, format, args, text, sizeof text, &printPrefix_);
  partial_ += text;
  if (partial_.empty() || partial_.back() != '\n') return;
  held_.push_back(partial_);
  if (held_.size() > kHeldLines) held_.pop_front();
  // The message alone for our own line: the prefix names FFmpeg's parts.
  std::string message = std::move(partial_);
  partial_.clear();
  if (const size_t close = message.find("] ");
      message.starts_with('[') && close != std::string::npos)
    message.erase(0, close + 2);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  lastError_ = message;
}

std::string FfmpegLog::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

void FfmpegLog::Release() {
  std::lock_guard lock(mutex_);
  for (const auto& line : held_) std::fputs(line.c_str(), stderr);
  held_.clear();
  std::fflush(stderr);
}

std::string WithDetail(const std::string& line, const std::string& detail) {
  if (detail.empty() || line.find(detail) != std::string::npos) return line;
  return line + " (" + detail + ")";
}
