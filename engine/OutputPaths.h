// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

// The file-system side of a conversion run, in plain path bytes.

// The output file name of a source: its name part (after the last '/') with
// the extension (from the last '.' in that name part) replaced by ".3gp", or
// ".3gp" appended when there is none. On Linux only '/' separates: a ':' is
// an ordinary byte of a file name.
std::string OutputName(std::string_view source);
// Creates the folder (trailing '/' ignored) with its missing parents when no
// directory of that name exists. A failure is not reported here: the first
// write into the folder reports it.
void EnsureOutputFolder(const std::string& folder);
// What reserving an output name found and did.
struct OutputReservation {
  enum State {
    Created,   // a new placeholder file of 6 bytes ("temp" CR LF)
    Existing,  // a regular file was there already; it is left exactly as it was
    NotAFile,  // a folder, a link, a pipe or another non-file is at the path
    Failed,    // the file could not be made or written: error holds errno
  };
  State state = Failed;
  int error = 0;
  // The placeholder's identity (Created only), so that only our own file is ever deleted.
  dev_t device = 0;
  ino_t inode = 0;
};
// Reserves the output name: creates the placeholder "temp" CR LF when nothing
// is at the path. An existing regular file is never truncated: the encoder
// writes beside it and replaces it only once the new file is complete. It
// never blocks and never follows a symbolic link; a placeholder that cannot be
// written whole is removed again.
OutputReservation ReserveOutput(const std::string& path);
// Deletes the placeholder of a failed entry, when the file at the path is
// still the one ReserveOutput created (also when the encoder wrote into it).
// An earlier file, or one the encoder put in its place, stays.
void RemoveOwnPlaceholder(const std::string& path, const OutputReservation& reservation);
// Linux has no short names: the path itself, or the empty text when nothing exists at it.
std::string ShortPathForm(const std::string& path);
// True when both paths exist and name the same file (hard links and
// different spellings included).
bool IsSameFile(const std::string& a, const std::string& b);
// $TMPDIR, else /tmp, with a trailing '/'.
std::string TempFolder();
// Deletes the file m9s.avs in the temporary folder if one is there.
void DeleteTempScript();
