// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ConversionRun.h"

#include <sys/stat.h>

#include <cerrno>

#include <QCoreApplication>
#include <QEventLoop>

#include "common/Unit_common.h"
#include "console/ConsoleIO.h"
#include "engine/CommandLine.h"
#include "engine/EncoderContract.h"
#include "engine/OutputPaths.h"
#include "engine/OverwritePolicy.h"
#include "platform/PathNames.h"
#include "platform/ShellWords.h"
#include "platform/SystemError.h"
#include "services/DefaultFolders.h"
#include "ui/ErrorDisplay.h"

// Marks the run active for the length of one StartRun. The flag it clears
// on leaving belongs to the run, which may be destroyed by an event handled
// inside the wait; `alive` tells whether it still exists.
class ConversionRun::ActiveScope {
 public:
  explicit ActiveScope(ConversionRun& run) : run_(run), alive_(run.alive_) { run_.active_ = true; }
  ~ActiveScope() {
    if (*alive_) run_.active_ = false;
  }
  ActiveScope(const ActiveScope&) = delete;
  ActiveScope& operator=(const ActiveScope&) = delete;
  // False once the run has been destroyed or its window is closing: touch nothing then.
  bool Usable() const { return *alive_ && !run_.closing_; }

 private:
  ConversionRun& run_;
  std::shared_ptr<bool> alive_;
};

ConversionRun::ConversionRun(IRunHost& host, std::unique_ptr<TConsoleIO> runner)
    : host_(host), runner_(std::move(runner)) {
  SetUpRunner();
}

ConversionRun::~ConversionRun() {
  // The runner stops its child and its workers while the host is still whole.
  runner_.reset();
  *alive_ = false;
}

void ConversionRun::SetUpRunner() {
  runner_->SetTerminateCommand(std::string(kEncoderQuitCommand));
  runner_->SetSplitMode(smSplitchar);
  runner_->SetEnableKill(true);
  runner_->SetStopProcessOnFree(true);
  runner_->OnReceiveOutput = [this](TConsoleIO*, const std::string& text) { ReceiveOutput(text); };
  runner_->OnReceiveError = [this](TConsoleIO*, const std::string& text) { ReceiveError(text); };
  runner_->OnProcessStatusChange = [this](TConsoleIO*, bool running) {
    RunnerStateChanged(running);
  };
}

namespace {

// Nothing at all at the source path: an empty entry, a deleted file, a
// dangling link. A source that exists but cannot be read is the encoder's to tell.
bool SourceMissing(const std::string& source) {
  struct stat info {};
  return source.empty() ||
         (::stat(source.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR));
}

// What a non-zero exit code of the encoder says about the entry: the kinds it
// tells carry its own numbers; a code of no known kind is told with its number.
EntryFailure::Kind FailureOfExitCode(int code) {
  static_assert(EntryFailure::StoppedEarly == ExitCode(EncoderExit::StoppedEarly));
  if (code < ExitCode(EncoderExit::Failed) || code > ExitCode(EncoderExit::StoppedEarly))
    return EntryFailure::ExitCode;
  return static_cast<EntryFailure::Kind>(code);
}

// The program word of the encoder command, as the runner would start it.
std::string ProgramOf(const std::string& command) {
  const auto words = SplitShellWords(command);
  return words && !words->empty() ? words->front() : command;
}

}  // namespace

void ConversionRun::StartOrStop() {
  if (closing_) return;  // the runner is gone or going
  if (runner_->IsRunning())
    StopRun();
  else
    StartRun();
}

void ConversionRun::StartRun() {
  // A Start handled inside this run's own wait would begin a second run
  // inside the first; only Stop acts while a run is active.
  if (active_ || closing_) return;
  const ActiveScope scope(*this);
  keepGoing_ = true;
  report_ = RunReport();
  std::string folder = host_.Choices().outputFolder;
  if (folder.empty()) folder = DefaultOutputFolder();
  EnsureOutputFolder(folder);

  const int count = host_.QueueCount();
  for (int i = 0; i < count; ++i) {
    if (!keepGoing_) return;
    // Entries removed during the run: the one that is gone ends the loop.
    if (i >= host_.QueueCount()) break;
    const std::string source = host_.SelectEntry(i);
    folder = WithTrailingSeparator(folder);
    if (SourceMissing(source)) {
      // Said before anything is asked, made or started for it.
      report_.AddFailure({source, EntryFailure::SourceMissing});
      continue;
    }
    const std::string output = OutputFor(folder, source);
    if (!scope.Usable()) return;
    if (output.empty()) {
      report_.Add(EntryOutcome::Skipped);
      continue;
    }
    if (!ConvertEntry(scope, source, output)) return;
    if (report_.EncoderNotStarted()) {
      // Every further entry would fail the same way: the encoder is the cause, named once.
      for (int rest = i + 1; rest < count; ++rest) report_.Add(EntryOutcome::Failed);
      break;
    }
  }
  Finish(scope, folder);
}

std::string ConversionRun::OutputFor(const std::string& folder, const std::string& source) {
  const std::string output = folder + OutputName(source);
  // A .3gp source in the output folder would be its own output: the
  // encoder would replace the very file it reads.
  if (IsSameFile(output, source)) return AutoName(output);
  return ResolveExistingOutput(output, overwritePolicy_, [this] { return host_.AskOverwrite(); });
}

bool ConversionRun::ConvertEntry(const ActiveScope& scope, const std::string& source,
                                 const std::string& output) {
  const OutputReservation reservation = ReserveOutput(output);
  if (reservation.state == OutputReservation::NotAFile) {
    report_.AddFailure({source, EntryFailure::NotAFile, 0, output});
    return true;
  }
  if (reservation.state == OutputReservation::Failed) {
    // No permission, no space, a name too long, a folder removed: this entry
    // fails and the run goes on.
    report_.AddFailure({source, EntryFailure::PlaceholderFailed, reservation.error, output});
    return true;
  }
  // The six lists are read as each entry starts, as the window shows them then.
  const std::string command = BuildCommandLine(frmCommon->ProgramFolder(), host_.Choices().settings,
                                               ShortPathForm(source), ShortPathForm(output));
  progress_ = EncoderProgress();  // each entry's progress starts afresh
  errorTail_.clear();
  stopped_ = false;
  try {
    runner_->Run(command, std::string(), false);
  } catch (const SystemError& error) {
    RemoveOwnPlaceholder(output, reservation);
    report_.SetEncoderNotStarted({ProgramOf(command), error.code().value()});
    return true;
  }
  if (!WaitForEncoder(scope)) return false;
  JudgeEntry(source, output, reservation);
  return true;
}

bool ConversionRun::WaitForEncoder(const ActiveScope& scope) {
  // Sleeps on the event queue until something arrives (a runner notice, a
  // repaint, a click), so the wait costs no processor time of its own.
  while (scope.Usable() && runner_->IsRunning())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return scope.Usable();
}

void ConversionRun::JudgeEntry(const std::string& source, const std::string& output,
                               const OutputReservation& reservation) {
  // Our own Stop ends the encoder as it likes (quit, or killed after the
  // wait): its partial file stays, as the user asked for it.
  if (stopped_) {
    report_.Add(EntryOutcome::Stopped);
    return;
  }
  const std::optional<TProcessExit>& exit = runner_->ExitStatus();
  if (exit && exit->Succeeded()) {
    report_.Add(EntryOutcome::Converted);
    return;
  }
  EntryFailure failure(source, EntryFailure::ExitCode, -1, output, LastTextLine(errorTail_));
  if (exit && !exit->Exited) {
    failure.kind = EntryFailure::Signal;
    failure.number = exit->Signal;
  } else if (exit) {
    failure.kind = FailureOfExitCode(exit->Code);
    failure.number = exit->Code;
  }
  if (failure.kind == EntryFailure::StoppedEarly) {
    // Stopped from elsewhere (a shutdown, a kill): not converted, but the
    // playable part the encoder closed stays.
    failure.reached = progress_.LatestTimeSeconds;
    failure.duration = progress_.DurationSeconds;
  } else {
    RemoveOwnPlaceholder(output, reservation);
  }
  report_.AddFailure(std::move(failure));
}

void ConversionRun::RunnerStateChanged(bool running) {
  host_.ShowRunning(running);
  frmCommon->KeepAwake(running);  // no sleep while an encoder runs
}

void ConversionRun::ReceiveOutput(std::string_view text) {
  // The text a stopped encoder still delivers must not write the status line again.
  if (!stopped_) RunGuarded([&] { ShowEncoderText(text); });
}

void ConversionRun::ReceiveError(std::string_view text) {
  // Only the last line counts: a bounded tail keeps it whatever the encoder
  // wrote before.
  constexpr size_t kTailBytes = 4096;
  errorTail_.append(text);
  if (errorTail_.size() > 2 * kTailBytes) errorTail_.erase(0, errorTail_.size() - kTailBytes);
  ReceiveOutput(text);
}

void ConversionRun::ShowEncoderText(std::string_view text) {
  host_.ShowProgress(UpdateProgress(progress_, text));
}

void ConversionRun::Finish(const ActiveScope& scope, const std::string& folder) {
  host_.ShowProgress(std::nullopt);
  if (PowerOffFollows() && frmCommon->ReadAutoPowerOff()) host_.ShowPowerOffCountdown();
  if (!scope.Usable()) return;
  if (host_.AskFinishQuestion(report_) && scope.Usable()) frmCommon->OpenDocument(folder);
}

bool ConversionRun::PowerOffFollows() const {
  // KeepGoing is cleared by Stop only.
  return keepGoing_ && report_.Visited() > 0 && !report_.EncoderNotStarted();
}

void ConversionRun::StopRun() {
  keepGoing_ = false;
  stopped_ = true;
  runner_->Stop();
  host_.ShowProgress(std::nullopt);
}

void ConversionRun::Shutdown() {
  closing_ = true;
  keepGoing_ = false;
  stopped_ = true;
  if (!runner_) return;
  if (runner_->IsRunning()) runner_->Stop();
  DeleteTempScript();
  // Releasing the runner also reaps the child and joins its workers, so
  // nothing of the run outlives the window. A close from inside one of the
  // runner's events (a message box it showed) leaves that to the destructor.
  if (!runner_->IsHandlingNotice()) runner_.reset();
}
