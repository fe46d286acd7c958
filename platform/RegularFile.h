// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

// Files of the program folder (configuration, language and skin files) are
// only ever regular files. Reading one never waits on a FIFO or a device, and
// never takes more than a bound; a write never replaces anything else, nor a
// file the user may not write.

// Why a file could not be read whole; the text says it plainly ("is a
// folder", "is not a regular file", the system's message, ...).
class FileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a regular file (a symbolic link is followed), or nothing when
// no file is there. Anything else at the path is never opened in a way that
// can block: a folder, a FIFO, a socket or a device raises FileReadError, and
// so does a file larger than maxBytes or a failed read.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes);

// What a write may do to what stands at `path` (links not followed: pass the
// link's target).
enum class WriteTarget {
  Absent,    // nothing there: a new regular file may be made
  Writable,  // a regular file the user may write
  Refused,   // anything else: not a regular file, or one the user may not write
};
// A regular file counts as read-only when its mode gives no one write
// permission, also for root (who may write anything), as a read-only
// attribute would; otherwise the user's own permission decides.
WriteTarget CheckWriteTarget(const std::string& path);
