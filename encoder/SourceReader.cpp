// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/SourceReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

#include "encoder/AvHandles.h"

namespace {

// Size of the buffer given to the AVIO context. Once the context exists it owns this buffer, so
// the destructor frees context_->buffer rather than this allocation.
constexpr int kBufferSize = 64 * 1024;
// How long one wait for data lasts before the stop requests are looked at.
constexpr int kWaitMilliseconds = 50;

}  // namespace

// O_NONBLOCK keeps open() from waiting for a pipe's writer; reads can then answer EAGAIN on an
// empty pipe, which Read handles by polling.
SourceReader::SourceReader(const std::string& path, const StopControl& stop)
    : file_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), stop_(stop) {
  if (!file_.IsOpen())
    throw EncodeError("cannot open the source " + path + ": " + std::strerror(errno),
                      EncoderExit::SourceUnreadable);
  struct stat seen {};
  // Only a regular file gets a size and seeking; a pipe or device keeps size_ at -1, so
  // ReadFraction answers negative and Seek refuses.
  const bool regular = ::fstat(file_.Get(), &seen) == 0 && S_ISREG(seen.st_mode);
  if (regular) size_ = seen.st_size;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  // Read and Seek get this object back through the opaque pointer; the write flag 0 and null write
  // callback make the context read-only.
  if (buffer) context_ = avio_alloc_context(buffer, kBufferSize, 0, this, &Read, nullptr, &Seek);
  if (!context_) {
    av_free(buffer);
    throw EncodeError("out of memory (source)");
  }
  // With seekable 0, FFmpeg does not try to seek a pipe.
  context_->seekable = regular ? AVIO_SEEKABLE_NORMAL : 0;
}

SourceReader::~SourceReader() {
  // avio_context_free does not free the buffer, and the context may hold a different one than was
  // allocated, so it is freed from the context first.
  if (context_) av_freep(&context_->buffer);
  avio_context_free(&context_);
}

double SourceReader::ReadFraction() const {
  // For example, 25 MB read of a 100 MB file gives 0.25.
  if (size_ <= 0) return -1;
  return static_cast<double>(position_.load()) / static_cast<double>(size_);
}

int SourceReader::Read(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<SourceReader*>(opaque);
  while (true) {
    // AVERROR_EXIT makes FFmpeg abandon the read; it is checked before every wait, so a stop takes
    // effect within one 50 ms wait.
    if (self->stop_.Requested()) return AVERROR_EXIT;
    pollfd ready{self->file_.Get(), POLLIN, 0};
    const int waited = ::poll(&ready, 1, kWaitMilliseconds);
    if (waited < 0 && errno != EINTR) return AVERROR(errno);
    // A timeout (0) or an interrupted poll loops back to the stop check.
    if (waited <= 0) continue;
    const ssize_t n = ::read(self->file_.Get(), buffer, static_cast<size_t>(size));
    if (n > 0) {
      self->position_ += n;
      return static_cast<int>(n);
    }
    // A read of 0 bytes is the end of the file, or a pipe whose writer closed.
    if (n == 0) return AVERROR_EOF;
    if (errno != EAGAIN && errno != EINTR) return AVERROR(errno);
  }
}

int64_t SourceReader::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<SourceReader*>(opaque);
  if (whence == AVSEEK_SIZE) return self->size_ >= 0 ? self->size_ : AVERROR(ENOSYS);
  if (self->size_ < 0) return AVERROR(ESPIPE);
  // AVSEEK_FORCE is a flag bit, not a whence, so it is masked off before lseek.
  const off_t at = ::lseek(self->file_.Get(), offset, whence & ~AVSEEK_FORCE);
  if (at < 0) return AVERROR(errno);
  self->position_ = at;
  return at;
}
