// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FifoWatchdog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

FifoWatchdog::FifoWatchdog(std::vector<std::string> fifos, std::chrono::milliseconds bound)
    : fifos_(std::move(fifos)) {
  for (const std::string& fifo : fifos_)
    if (::mkfifo(fifo.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + fifo);
  thread_ = std::thread([this, bound] { Watch(bound); });
}

FifoWatchdog::~FifoWatchdog() { Release(); }

bool FifoWatchdog::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  released_.notify_all();
  if (thread_.joinable()) thread_.join();
  return fired_;
}

void FifoWatchdog::Watch(std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto until = std::chrono::steady_clock::now() + bound;
  // Every stuck party is let go, again and again, until the guard ends.
  while (!released_.wait_until(lock, until, [this] { return done_; })) {
    fired_ = true;
    lock.unlock();
    for (const std::string& fifo : fifos_) {
      // A reader end lets a stuck writer's open through; a writer end, a stuck reader's.
      const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
      if (reader >= 0) ::close(reader);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lock.lock();
  }
}
