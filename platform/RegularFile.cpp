// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"

namespace {

[[noreturn]] void Fail(const std::string& reason) { throw FileReadError(reason); }

[[noreturn]] void FailWithErrno() { Fail(std::strerror(errno)); }

// Refuses what is not a regular file, naming what it is.
void RequireRegular(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return;
  if (S_ISDIR(info.st_mode)) Fail("it is a folder");
  Fail("it is not a regular file");
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  // Looked at before it is opened: opening a FIFO waits for a writer, and
  // opening a device can act on it.
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    FailWithErrno();
  }
  RequireRegular(before);
  // Non-blocking and checked again: the name may have been swapped meanwhile.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.IsOpen()) {
    if (errno == ENOENT) return std::nullopt;
    FailWithErrno();
  }
  struct stat opened {};
  if (::fstat(fd.Get(), &opened) != 0) FailWithErrno();
  RequireRegular(opened);
  if (static_cast<unsigned long long>(opened.st_size) > maxBytes)
    Fail("it is larger than " + std::to_string(maxBytes) + " bytes");
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(opened.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailWithErrno();
    if (n == 0) break;
    // A file that grows while it is read is still held to the bound.
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
      Fail("it is larger than " + std::to_string(maxBytes) + " bytes");
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

WriteTarget CheckWriteTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0)
    return errno == ENOENT ? WriteTarget::Absent : WriteTarget::Refused;
  if (!S_ISREG(info.st_mode)) return WriteTarget::Refused;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return WriteTarget::Refused;
  return ::access(path.c_str(), W_OK) == 0 ? WriteTarget::Writable : WriteTarget::Refused;
}
