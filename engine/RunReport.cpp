// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunReport.h"

#include <algorithm>
#include <system_error>

#include "engine/EncoderProgress.h"

namespace {

// The finish question names at most this many failures; with 13 failures it lists the first 10 and
// fills failedMore with 3, while FinishDetailsText lists all of them.
constexpr size_t kListedFailures = 10;
// Every line in both finish texts ends with CR LF.
constexpr std::string_view kLineEnd = "\r\n";

// The unsigned cast makes only bytes 0x00 to 0x20 blank, so UTF-8 bytes of 0x80 and above count as
// text.
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Control characters (an error text's line breaks, a name's odd bytes) would
// break the list's layout.
std::string OneLine(std::string_view text) {
  // The length stays the same: each byte below space, and DEL, becomes one space, and bytes of
  // 0x80 and above pass unchanged.
  std::string line(text);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = ' ';
  return line;
}

}  // namespace

// Outcomes keep visiting order; an early stop counts as StoppedEarly, so Count(Failed) leaves it
// out even though it is listed among the failures.
void RunReport::AddFailure(EntryFailure failure) {
  outcomes_.push_back(failure.kind == EntryFailure::StoppedEarly ? EntryOutcome::StoppedEarly
                                                                 : EntryOutcome::Failed);
  failures_.push_back(std::move(failure));
}

// The entry counts as Failed but joins no failure list; a second call replaces the stored failure
// while still adding one more outcome.
void RunReport::SetEncoderNotStarted(EncoderStartFailure failure) {
  outcomes_.push_back(EntryOutcome::Failed);
  encoderNotStarted_ = std::move(failure);
}

int RunReport::Count(EntryOutcome outcome) const {
  return static_cast<int>(std::count(outcomes_.begin(), outcomes_.end(), outcome));
}

// Values are used in order and never scanned again, so a '%' inside a value stays. A place with no
// value left stays as written: "%d of %d" with only "5" gives "5 of %d". An unknown letter such as
// %x stays too, and so does a '%' at the very end.
std::string FillPattern(std::string_view pattern, const std::vector<std::string>& values,
                        std::string_view kinds) {
  std::string result;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size()) {
      const char kind = pattern[i + 1];
      if (kind == '%') {
        result += '%';
        ++i;
        continue;
      }
      if (kinds.find(kind) != std::string_view::npos && next < values.size()) {
        result += values[next++];
        ++i;
        continue;
      }
    }
    result += c;
  }
  return result;
}

// Walks backwards one line at a time; a CR LF pair yields an empty line between its bytes, which
// is skipped as blank. With "err\r\n  \r\n", the empty pieces and "  " are passed over and "err"
// is returned trimmed.
std::string LastTextLine(std::string_view text) {
  size_t end = text.size();
  while (end > 0) {
    size_t start = text.find_last_of("\r\n", end - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    std::string_view line = text.substr(start, end - start);
    if (!std::all_of(line.begin(), line.end(), IsBlankByte)) {
      while (!line.empty() && IsBlankByte(line.back())) line.remove_suffix(1);
      while (!line.empty() && IsBlankByte(line.front())) line.remove_prefix(1);
      return std::string(line);
    }
    // Moves end to just before the terminator byte that started this line; reaching start 0 ends
    // the walk.
    end = start == 0 ? 0 : start - 1;
  }
  return {};
}

std::string ShownName(std::string_view path) {
  const size_t slash = path.rfind('/');
  // A trailing '/' keeps the whole text rather than showing an empty name, so "a/b/" stays "a/b/".
  if (slash == std::string_view::npos || slash + 1 == path.size()) return std::string(path);
  return std::string(path.substr(slash + 1));
}

// Only the texts that carry a path or a system message go through OneLine. Fixed texts are
// returned as they are.
std::string FailureReason(const EntryFailure& failure, const FinishTexts& texts) {
  const std::string number = std::to_string(failure.number);
  const std::string output = ShownName(failure.output);
  switch (failure.kind) {
    case EntryFailure::EncoderFailed:
      return texts.reasonFailed;
    case EntryFailure::BadCommandLine:
      return texts.reasonBadCommandLine;
    case EntryFailure::SourceMissing:
      return texts.reasonSourceMissing;
    case EntryFailure::SourceUnreadable:
      return texts.reasonSourceUnreadable;
    case EntryFailure::OutputUnwritable:
      return OneLine(FillPattern(texts.reasonOutputUnwritable, {output}));
    case EntryFailure::OutputRefused:
      return OneLine(FillPattern(texts.reasonOutputRefused, {output}));
    case EntryFailure::NotAFile:
      return OneLine(FillPattern(texts.reasonNotAFile, {output}));
    case EntryFailure::PlaceholderFailed:
      // For this kind, number holds errno, which the system category turns into its message.
      return OneLine(FillPattern(texts.reasonPlaceholder,
                                 {output, std::system_category().message(failure.number)}));
    case EntryFailure::StoppedEarly:
      // A duration of 0 or less is unknown, so the shorter pattern names only the point reached.
      if (failure.duration <= 0)
        return FillPattern(texts.stoppedEarlyAt, {FormatClock(failure.reached)});
      return FillPattern(texts.stoppedEarly,
                         {FormatClock(failure.reached), FormatClock(failure.duration)});
    case EntryFailure::Signal:
      return FillPattern(texts.reasonSignal, {number});
    // ExitCode, and any kind value not listed above, falls through to the exit-code text with the
    // raw number.
    case EntryFailure::ExitCode:
      break;
  }
  return FillPattern(texts.reasonExitCode, {number});
}

namespace {

std::string EncoderNotStartedText(const EncoderStartFailure& failure, const FinishTexts& texts) {
  return OneLine(FillPattern(texts.encoderNotStarted,
                             {failure.program, std::system_category().message(failure.error)}));
}

}  // namespace

std::string FinishQuestionText(const RunReport& report, const FinishTexts& texts) {
  std::string text = texts.folderView;
  text += kLineEnd;
  // Without trouble the text is only folderView, CR LF, CR LF, finishInfo.
  if (report.HasTrouble()) {
    text += FillPattern(
        texts.convertedCount,
        {std::to_string(report.Count(EntryOutcome::Converted)), std::to_string(report.Visited())});
    text += kLineEnd;
    if (report.EncoderNotStarted()) {
      text += kLineEnd;
      text += EncoderNotStartedText(*report.EncoderNotStarted(), texts);
      text += kLineEnd;
    }
    const auto& failures = report.Failures();
    if (!failures.empty()) {
      text += kLineEnd;
      text += texts.failedFiles;
      for (size_t i = 0; i < std::min(failures.size(), kListedFailures); ++i) {
        const EntryFailure& failure = failures[i];
        text += kLineEnd;
        // The question shows only the name part; an empty source shows emptyEntry instead.
        text += failure.source.empty() ? texts.emptyEntry : OneLine(ShownName(failure.source));
        text += ": " + FailureReason(failure, texts);
      }
      if (failures.size() > kListedFailures) {
        text += kLineEnd;
        text += FillPattern(texts.failedMore, {std::to_string(failures.size() - kListedFailures)});
      }
      text += kLineEnd;
    }
  }
  text += kLineEnd;
  text += texts.finishInfo;
  return text;
}

std::string FinishDetailsText(const RunReport& report, const FinishTexts& texts) {
  // Every failure, not only the first ten: the details scroll.
  std::string text;
  // Paragraphs are separated by one empty line. The first line is unindented and later lines are
  // indented four spaces, and empty lines, such as a missing detail or output, are dropped.
  const auto paragraph = [&](const std::vector<std::string>& lines) {
    if (!text.empty()) text += kLineEnd;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      text += i == 0 ? "" : "    ";
      text += OneLine(lines[i]);
      text += kLineEnd;
    }
  };
  if (report.EncoderNotStarted())
    paragraph({EncoderNotStartedText(*report.EncoderNotStarted(), texts)});
  for (const EntryFailure& failure : report.Failures()) {
    // These kinds concern the output file, so its whole path is added on its own line; for other
    // kinds it is left out.
    const bool namesOutput = failure.kind == EntryFailure::OutputUnwritable ||
                             failure.kind == EntryFailure::OutputRefused ||
                             failure.kind == EntryFailure::NotAFile ||
                             failure.kind == EntryFailure::PlaceholderFailed ||
                             failure.kind == EntryFailure::StoppedEarly;
    paragraph({failure.source.empty() ? texts.emptyEntry : failure.source,
               FailureReason(failure, texts),
               namesOutput ? FillPattern(texts.outputFile, {failure.output}) : std::string(),
               failure.detail});
  }
  return text;
}
