// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/OutputFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "encoder/AvHandles.h"
#include "platform/FileDescriptor.h"

namespace {

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Unwritable(const std::string& output, int error) {
  throw EncodeError("cannot write the output " + output + ": " + Reason(error),
                    EncoderExit::OutputUnwritable);
}

// The file the output names, through a symbolic link; the output itself
// when nothing is there yet or the link leads nowhere.
std::string TargetOf(const std::string& source, const std::string& output) {
  struct stat link {};
  if (::lstat(output.c_str(), &link) != 0) {
    if (errno == ENOENT) return output;
    Unwritable(output, errno);
  }
  struct stat seen {};
  if (::stat(output.c_str(), &seen) != 0) return output;  // a dangling link is replaced
  if (!S_ISREG(seen.st_mode))
    throw EncodeError("the output " + output + " is not a regular file; it is left as it is",
                      EncoderExit::OutputRefused);
  struct stat src {};
  if (::stat(source.c_str(), &src) == 0 && src.st_dev == seen.st_dev && src.st_ino == seen.st_ino)
    throw EncodeError("the output " + output + " is the source itself; it is left as it is",
                      EncoderExit::OutputRefused);
  if (!S_ISLNK(link.st_mode)) return output;
  std::error_code error;
  const auto resolved = std::filesystem::canonical(output, error);
  if (error) Unwritable(output, error.value());
  return resolved.string();
}

// The replacement keeps the permissions of the file it replaces; a new file
// gets those of a plain create. A file we may not write stays as it is, as
// writing into it would have failed.
mode_t ModeFor(const std::string& output, const std::string& target) {
  struct stat seen {};
  if (::stat(target.c_str(), &seen) == 0) {
    if (::access(target.c_str(), W_OK) != 0) Unwritable(output, errno);
    return seen.st_mode & 07777;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void CheckSourcePath(const std::string& source) {
  struct stat seen {};
  if (::stat(source.c_str(), &seen) != 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      throw EncodeError("the source " + source + " does not exist", EncoderExit::SourceMissing);
    throw EncodeError("cannot open the source " + source + ": " + Reason(errno),
                      EncoderExit::SourceUnreadable);
  }
  if (S_ISDIR(seen.st_mode))
    throw EncodeError("the source " + source + " is a folder, not a video file",
                      EncoderExit::SourceUnreadable);
}

OutputFile::OutputFile(const std::string& source, const std::string& output)
    : output_(output), target_(TargetOf(source, output)) {
  mode_ = ModeFor(output, target_);
  const std::filesystem::path folder = std::filesystem::path(target_).parent_path();
  folder_ = folder.empty() ? "." : folder.string();
  unnamed_ = FileDescriptor(::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (unnamed_.IsOpen()) {
    temporary_ = "/proc/self/fd/" + std::to_string(unnamed_.Get());
    if (::access(temporary_.c_str(), W_OK) == 0) return;
    unnamed_ = FileDescriptor();  // no /proc to reach it through
  }
  // FAT memory cards and network shares have no unnamed files.
  temporary_ = HiddenName();
  const int fd = ::mkostemps(temporary_.data(), 5, O_CLOEXEC);
  if (fd < 0) Unwritable(output, errno);
  FileDescriptor(fd).TryClose();  // FFmpeg opens it by name, as its muxer reads it back
}

// A short fixed name: the output's own name may already be as long as a name
// can be.
std::string OutputFile::HiddenName() const { return folder_ + "/.libm9s-XXXXXX.part"; }

OutputFile::~OutputFile() {
  if (!committed_ && !unnamed_.IsOpen() && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::Commit() {
  // On the disk before its name is: a power cut never leaves an empty file
  // where the old one was.
  FileDescriptor reopened;
  int fd = unnamed_.Get();
  if (!unnamed_.IsOpen()) {
    reopened = FileDescriptor(::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC));
    fd = reopened.Get();
  }
  if (fd < 0 || ::fsync(fd) != 0 || ::fchmod(fd, mode_) != 0) Unwritable(output_, errno);
  if (unnamed_.IsOpen()) NameUnnamed();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Unwritable(output_, errno);
  committed_ = true;
}

void OutputFile::NameUnnamed() {
  // A link cannot replace a file, so the file takes a hidden name first and
  // keeps it only until the rename.
  for (int attempt = 0;; ++attempt) {
    std::string named = HiddenName();
    const int reserved = ::mkostemps(named.data(), 5, O_CLOEXEC);
    if (reserved < 0) Unwritable(output_, errno);
    FileDescriptor(reserved).TryClose();
    ::unlink(named.c_str());
    if (::linkat(AT_FDCWD, temporary_.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = named;
      unnamed_ = FileDescriptor();
      return;
    }
    if (errno != EEXIST || attempt == 10) Unwritable(output_, errno);
  }
}
