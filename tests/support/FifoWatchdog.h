// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Makes FIFOs at the given paths and guards the code that must never wait on
// them: if the guard is still held after the bound, the watchdog opens each
// FIFO from the other side, so a reader or writer stuck on it goes on and the
// test can fail instead of hanging. Fired() tells whether that was needed.
class FifoWatchdog {
 public:
  FifoWatchdog(std::vector<std::string> fifos, std::chrono::milliseconds bound);
  ~FifoWatchdog();
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;

  // Ends the guard; true when the watchdog had to step in.
  bool Release();
  bool Fired() const { return fired_; }

 private:
  void Watch(std::chrono::milliseconds bound);

  std::vector<std::string> fifos_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool done_ = false;
  bool fired_ = false;
  std::thread thread_;
};
