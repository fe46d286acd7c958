// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileDescriptor.h"

#include <string>

// Where the new file is written: beside the output, without a name where the
// file system allows (so an encoder killed outright leaves nothing behind),
// else under a hidden name of its own; it takes the output's place only once
// it is complete. Whatever is at the output path stays as it is until then,
// and a file that is never committed is removed again; nothing else is ever
// deleted.
class OutputFile {
 public:
  // Refuses an output that is the source itself (also through a hard or a
  // symbolic link) or not a regular file (EncoderExit::OutputRefused), and
  // creates the temporary file (EncoderExit::OutputUnwritable when it cannot).
  OutputFile(const std::string& source, const std::string& output);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The path to write the file through (FFmpeg also reads it back from there).
  const std::string& TemporaryPath() const { return temporary_; }
  // Puts the written file in place of the output.
  void Commit();

 private:
  std::string HiddenName() const;
  void NameUnnamed();

  std::string output_;
  std::string target_;      // the output, or the file its symbolic link names
  std::string folder_;      // where target_ is
  std::string temporary_;   // a hidden name, or the unnamed file's path under /proc
  FileDescriptor unnamed_;  // the unnamed file, while it has no name
  unsigned mode_ = 0644;    // the permissions the output gets
  bool committed_ = false;
};

// Refuses a source path where nothing exists (EncoderExit::SourceMissing) or
// that is a folder (EncoderExit::SourceUnreadable).
void CheckSourcePath(const std::string& source);
