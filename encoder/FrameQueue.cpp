// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/FrameQueue.h"

namespace {

// Counts every buffer the frame refers to, extended ones included; the null end marker counts 0.
size_t FrameBytes(const AVFrame* frame) {
  if (!frame) return 0;
  size_t bytes = 0;
  for (const AVBufferRef* buffer : frame->buf)
    if (buffer) bytes += buffer->size;
  for (int i = 0; i < frame->nb_extended_buf; ++i) bytes += frame->extended_buf[i]->size;
  return bytes;
}

}  // namespace

bool FrameQueue::Full(size_t incoming) const {
  // With nothing queued no limit applies; otherwise the frame count, or the bytes including the
  // incoming frame, decide.
  if (items_.empty()) return false;
  return items_.size() >= capacity_ || bytes_ + incoming > byteCapacity_;
}

bool FrameQueue::Push(QueuedFrame item) {
  const size_t bytes = FrameBytes(item.frame.get());
  std::unique_lock lock(mutex_);
  // The bytes are counted before locking; one condition variable serves both sides, hence
  // notify_all on every change.
  changed_.wait(lock, [&] { return closed_ || !Full(bytes); });
  if (closed_) return false;
  items_.emplace_back(std::move(item), bytes);
  bytes_ += bytes;
  changed_.notify_all();
  return true;
}

std::optional<QueuedFrame> FrameQueue::Pop() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || !items_.empty(); });
  // The wait also ends on Close, so an empty queue at this point means the queue is closed.
  if (items_.empty()) return std::nullopt;
  auto [item, bytes] = std::move(items_.front());
  items_.pop_front();
  bytes_ -= bytes;
  changed_.notify_all();
  return std::move(item);
}

void FrameQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}
