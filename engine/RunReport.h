// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/EncoderContract.h"

// How one visited queue entry ended.
enum class EntryOutcome { Converted, Failed, Skipped, Stopped, StoppedEarly };

// Why an entry was not converted, kept for the finish question.
struct EntryFailure {
  enum Kind {
    ExitCode,  // an exit code of no known kind; number: the code
    // The kinds the encoder's exit codes tell, numbered as those codes.
    EncoderFailed = static_cast<int>(EncoderExit::Failed),  // it could not convert the source
    BadCommandLine,     // the encoder did not accept its command line
    SourceMissing,      // nothing exists at the source path
    SourceUnreadable,   // the source cannot be read or holds nothing to convert
    OutputUnwritable,   // the encoder could not write the output
    OutputRefused,      // the encoder refused the output path
    StoppedEarly,       // stopped from elsewhere: reached and duration in seconds
    Signal,             // number: the signal that ended the encoder
    NotAFile,           // something other than a regular file is at the output path
    PlaceholderFailed,  // the output file could not be made; number: errno
  };
  EntryFailure(std::string source, Kind kind, int number = 0, std::string output = {},
               std::string detail = {})
      : source(std::move(source)),
        kind(kind),
        number(number),
        detail(std::move(detail)),
        output(std::move(output)) {}
  std::string source;  // the entry's path bytes
  Kind kind;
  int number;
  std::string detail;  // the encoder's last error line
  std::string output;  // the output path, where the reason concerns it
  int64_t reached = 0;
  int64_t duration = 0;  // 0: unknown
};

// The encoder program that could not be started, and the system's reason.
struct EncoderStartFailure {
  std::string program;
  int error = 0;
};

// The words of the finish question, UTF-8; the defaults stand in for keys a
// language file lacks. Patterns take %d and %s in order; %% gives %.
struct FinishTexts {
  std::string folderView = "Conversion finished.";
  std::string finishInfo = "Open the output folder now?";
  std::string convertedCount = "%d of %d files were converted.";
  std::string failedFiles = "These files were not converted:";
  std::string failedMore = "...and %d more.";
  std::string reasonExitCode = "The encoder ended with exit code %d.";
  std::string reasonSignal = "The encoder was ended by signal %d.";
  std::string reasonNotAFile = "Something other than a file is at the output path %s.";
  std::string emptyEntry = "(empty entry)";
  std::string reasonFailed = "The encoder could not convert this file.";
  std::string reasonBadCommandLine = "The encoder did not accept its command line.";
  std::string reasonSourceMissing = "The file does not exist.";
  std::string reasonSourceUnreadable =
      "The file cannot be read, or it holds no picture or sound to convert.";
  std::string reasonOutputUnwritable = "The output file %s cannot be written.";
  std::string reasonOutputRefused = "The encoder refused the output file %s.";
  std::string reasonPlaceholder = "The output file %s cannot be created: %s.";
  std::string stoppedEarly = "Stopped early at %s of %s; the partial file is kept.";
  std::string stoppedEarlyAt = "Stopped early at %s; the partial file is kept.";
  std::string encoderNotStarted = "The encoder %s could not be started: %s.";
  std::string outputFile = "Output file: %s";
};

// The outcomes of one conversion run, in the order the entries were visited.
class RunReport {
 public:
  void Add(EntryOutcome outcome) { outcomes_.push_back(outcome); }
  // A failed or early-stopped entry, listed in the finish question.
  void AddFailure(EntryFailure failure);
  // The entry whose encoder could not be started: the encoder is named once
  // as the cause, instead of a reason for every entry.
  void SetEncoderNotStarted(EncoderStartFailure failure);
  int Visited() const { return static_cast<int>(outcomes_.size()); }
  int Count(EntryOutcome outcome) const;
  const std::vector<EntryFailure>& Failures() const { return failures_; }
  const std::optional<EncoderStartFailure>& EncoderNotStarted() const { return encoderNotStarted_; }
  // Something to tell beyond the described finish question.
  bool HasTrouble() const { return !failures_.empty() || encoderNotStarted_.has_value(); }

 private:
  std::vector<EntryOutcome> outcomes_;
  std::vector<EntryFailure> failures_;
  std::optional<EncoderStartFailure> encoderNotStarted_;
};

// The finish question: folderView CR LF CR LF finishInfo when nothing failed;
// otherwise the converted count and each failed file by its name with its
// reason (the first ten, then how many more) stand between the two.
std::string FinishQuestionText(const RunReport& report, const FinishTexts& texts);
// The finish question's details: each failed file's whole path, its reason,
// its output path where that matters, and the encoder's own line. Empty when
// nothing failed.
std::string FinishDetailsText(const RunReport& report, const FinishTexts& texts);
// The reason shown for one failed entry, on one line, naming its output by name.
std::string FailureReason(const EntryFailure& failure, const FinishTexts& texts);
// The entry's file name (after the last '/'), or the whole text when it has none.
std::string ShownName(std::string_view path);
// The pattern with each %d or %s (each place whose letter is in `kinds`) filled
// by the next value; %% gives %, every other byte stands as it is. A language
// text never reaches printf.
std::string FillPattern(std::string_view pattern, const std::vector<std::string>& values,
                        std::string_view kinds = "ds");
// The last line of text that holds more than blanks, without its line end.
std::string LastTextLine(std::string_view text);
