// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/ConsoleSession.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>

#include "console/ConsoleNotify.h"
#include "platform/SystemError.h"

namespace {

// Blocks until fd is readable (true) or the session's wake-up fired (false).
bool WaitReadable(int fd, int cancelFd) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
    int ready = ::poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[1].revents != 0) return false;
    if (fds[0].revents != 0) return true;
  }
}

// Bytes waiting in a pipe; 0 when it cannot tell.
std::uint64_t PendingBytes(const FileDescriptor& pipe) {
  int count = 0;
  if (!pipe.IsOpen() || ::ioctl(pipe.Get(), FIONREAD, &count) != 0 || count < 0) return 0;
  return static_cast<std::uint64_t>(count);
}

}  // namespace

bool TConsoleSession::HandOff(const std::shared_ptr<TConsoleNotice>& notice) {
  {
    std::lock_guard lock(mutex);
    if (cancelled) return false;
  }
  QCoreApplication::postEvent(notify, new TConsoleNoticeEvent(shared_from_this(), notice));
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] {
    return notice->state == TConsoleNotice::Done ||
           (cancelled && notice->state == TConsoleNotice::Pending);
  });
  if (notice->state == TConsoleNotice::Done) return true;
  notice->state = TConsoleNotice::Abandoned;
  return false;
}

void TConsoleSession::Cancel() {
  {
    std::lock_guard lock(mutex);
    cancelled = true;
  }
  changed.notify_all();
  if (cancelEvent.IsOpen()) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(cancelEvent.Get(), &one, sizeof one);
  }
}

void TConsoleSession::Start() {
  cancelEvent = FileDescriptor(::eventfd(0, EFD_CLOEXEC));
  if (!cancelEvent.IsOpen()) RaiseLastOSError();
  auto self = shared_from_this();
  // Each worker keeps the session alive while it runs.
  try {
    workers.emplace_back(
        [self] { self->ReadPipe(self->outputRead, self->outputProgress, TConsoleNotice::Output); });
    workers.emplace_back(
        [self] { self->ReadPipe(self->errorRead, self->errorProgress, TConsoleNotice::Error); });
    workers.emplace_back([self] { self->WaitForExit(); });
  } catch (...) {
    Cancel();
    Join();
    throw;
  }
}

void TConsoleSession::Join() {
  for (auto& worker : workers)
    if (worker.joinable()) worker.join();
}

void TConsoleSession::ReadPipe(FileDescriptor& pipe, ReaderProgress& progress,
                               TConsoleNotice::Kind kind) {
  const int fd = pipe.Get();
  char buffer[kConsoleReadSize];  // the thread's stack has room for it
  for (;;) {
    if (!WaitReadable(fd, cancelEvent.Get())) break;
    ssize_t count = 0;
    {
      // Counted together with the read, so the exit waiter's count of what
      // the pipe held is exact. The pipe is readable: this does not block.
      std::lock_guard lock(mutex);
      count = ::read(fd, buffer, sizeof buffer);
      if (count > 0) progress.taken += static_cast<std::uint64_t>(count);
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count == 0) break;  // every write end is closed
    auto notice = std::make_shared<TConsoleNotice>();
    if (count < 0) {
      // A pipe that fails once fails again: report it and end this reader.
      notice->kind = TConsoleNotice::ReadFailure;
      notice->text = SystemErrorText(errno);
      HandOff(notice);
      break;
    }
    notice->kind = kind;
    notice->data = buffer;
    notice->count = count;
    const bool handled = HandOff(notice);
    {
      std::lock_guard lock(mutex);
      progress.handled += static_cast<std::uint64_t>(count);
    }
    changed.notify_all();
    if (!handled) break;
  }
  {
    std::lock_guard lock(mutex);
    pipe = FileDescriptor();  // only this reader uses it; the exit waiter looks under the lock
    progress.open = false;
  }
  changed.notify_all();
  ++workersDone;
}

bool TConsoleSession::WaitForReadersAfterExit() {
  std::unique_lock lock(mutex);
  // Everything the child wrote is in its pipes now; what comes later is
  // another process's.
  const std::uint64_t outputTarget = outputProgress.taken + PendingBytes(outputRead);
  const std::uint64_t errorTarget = errorProgress.taken + PendingBytes(errorRead);
  const auto drained = [](const ReaderProgress& progress, std::uint64_t target) {
    return !progress.open || progress.handled >= target;
  };
  changed.wait(lock, [&] {
    return cancelled ||
           (drained(outputProgress, outputTarget) && drained(errorProgress, errorTarget));
  });
  return !cancelled;
}

void TConsoleSession::WaitForExit() {
  if (WaitReadable(processHandle, cancelEvent.Get()) && WaitForReadersAfterExit()) {
    auto notice = std::make_shared<TConsoleNotice>();
    notice->kind = TConsoleNotice::Ended;
    HandOff(notice);
  }
  ++workersDone;
}
