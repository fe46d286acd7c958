// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoder/AvHandles.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// One decoded frame on its way from the decoding thread to the encoding one;
// a null frame marks the end of the source.
struct QueuedFrame {
  int stream = -1;  // index of the source stream
  FramePtr frame;
};

// A bounded hand-over between two threads. Closing it wakes both sides: the
// producer's pushes fail from then on, the consumer still gets what is queued.
// It holds at most `capacity` frames and, beyond its first frame, at most
// `byteCapacity` bytes of frame data, so a deep queue of small frames stays
// cheap and a single frame larger than the whole budget still passes.
class FrameQueue {
 public:
  FrameQueue(size_t capacity, size_t byteCapacity)
      : capacity_(capacity), byteCapacity_(byteCapacity) {}

  // Waits while the queue is full; false once it is closed.
  bool Push(QueuedFrame item);
  // Waits for an item; empty only when closed and drained.
  std::optional<QueuedFrame> Pop();
  void Close();

 private:
  bool Full(size_t incoming) const;

  const size_t capacity_;
  const size_t byteCapacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<QueuedFrame, size_t>> items_;  // with each frame's bytes
  size_t bytes_ = 0;
  bool closed_ = false;
};
