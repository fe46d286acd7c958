// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Where the new file is written: beside the output, under a name of its own,
// renamed over the output only once it is complete. Whatever is at the
// output path stays as it is until then, and a file that is never committed
// is removed again; nothing else is ever deleted.
class OutputFile {
 public:
  // Refuses an output that is the source itself (also through a hard or a
  // symbolic link) or not a regular file (EncoderExit::OutputRefused), and
  // creates the temporary file (EncoderExit::OutputUnwritable when it cannot).
  OutputFile(const std::string& source, const std::string& output);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The file to write, in the output's folder.
  const std::string& TemporaryPath() const { return temporary_; }
  // Puts the written file in place of the output.
  void Commit();

 private:
  std::string output_;
  std::string target_;  // the output, or the file its symbolic link names
  std::string temporary_;
  unsigned mode_ = 0644;  // the permissions the output gets
  bool committed_ = false;
};

// Refuses a source path where nothing exists (EncoderExit::SourceMissing) or
// that is a folder (EncoderExit::SourceUnreadable).
void CheckSourcePath(const std::string& source);
