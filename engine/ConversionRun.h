// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ConversionSettings.h"
#include "engine/EncoderProgress.h"
#include "engine/RunReport.h"

struct OutputReservation;

class TConsoleIO;

// The window's choices a run reads: editOutputFolder as path bytes (empty:
// the default folder) and the six lists' settings.
struct RunChoices {
  std::string outputFolder;
  ConversionSettings settings;
};

// What a conversion run needs of the main window: the queue, the choices,
// the questions, and showing. TfrmMain implements it; the run itself holds
// no widget.
class IRunHost {
 public:
  virtual ~IRunHost() = default;
  virtual int QueueCount() const = 0;
  // Selects the entry in the list; returns its caption as path bytes.
  virtual std::string SelectEntry(int index) = 0;
  virtual RunChoices Choices() const = 0;
  // The existing-output prompt, modal; returns its AnswerCode.
  virtual int AskOverwrite() = 0;
  // An encoder started or ended: the queue and the choices lock while one runs.
  virtual void ShowRunning(bool encoderRunning) = 0;
  // The current entry's progress; none: the status line says Ready and the bar is empty.
  virtual void ShowProgress(const std::optional<ProgressView>& progress) = 0;
  virtual void ShowPowerOffCountdown() = 0;  // modal
  // msgFolderView CR LF CR LF msgFinishInfo, with the failures between the
  // two when there are any (FinishQuestionText) and their whole paths in the
  // details (FinishDetailsText); Yes = true.
  virtual bool AskFinishQuestion(const RunReport& report) = 0;
};

// One pass over the queue: output names, existing outputs, placeholder,
// encoder start and wait, the encoder's text, finishing steps. It owns the
// runner, the progress values and the remembered overwrite answer. Lives on
// the GUI thread. The wait sleeps on the GUI thread's event queue itself
// (runner notices, repaints and the Stop click are handled inside it), so
// the host needs no event pump.
class ConversionRun {
 public:
  ConversionRun(IRunHost& host, std::unique_ptr<TConsoleIO> runner);
  ~ConversionRun();
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;

  // The Start/Stop command: Stop while an encoder runs, otherwise Start. A
  // Start given inside a run's own wait is ignored: one run at a time.
  void StartOrStop();
  void StartRun();
  void StopRun();
  // The main window is closing (FormClose's engine share): stop a running
  // encoder, delete m9s.avs from the temporary folder and release the runner
  // (unless one of its own events is still being handled; the destructor
  // then does). A wait in progress ends without touching the runner again,
  // nothing further starts and no dialog shows.
  void Shutdown();

  // The runner's events: the encoder's standard output and error. Both
  // drive the progress; the error's last line is the reason kept when the
  // entry fails.
  void ReceiveOutput(std::string_view text);
  void ReceiveError(std::string_view text);

  // The remembered answer to the existing-output prompt (OverwritePolicy), 0 at start.
  void SetOverwritePolicy(int policy) { overwritePolicy_ = policy; }
  // The runner; only valid until Shutdown releases it.
  TConsoleIO& Runner() { return *runner_; }
  bool KeepGoing() const { return keepGoing_; }
  bool IsActive() const { return active_; }
  // The outcomes of the current or last run.
  const RunReport& Report() const { return report_; }

 private:
  class ActiveScope;
  // The runner as the encoder needs it: "quit" stops it, its lines split at
  // CR and LF, a kill follows when it does not end, and it stops when released.
  void SetUpRunner();
  void RunnerStateChanged(bool running);
  // The output path for a source, after the existing-output rules; empty: skip it.
  std::string OutputFor(const std::string& folder, const std::string& source);
  // Places the placeholder, starts the encoder and waits for it; false
  // when the run must end at once.
  bool ConvertEntry(const ActiveScope& scope, const std::string& source, const std::string& output);
  // Waits while the encoder runs; false when the run must end at once.
  bool WaitForEncoder(const ActiveScope& scope);
  // The entry's outcome from how its encoder ended.
  void JudgeEntry(const std::string& source, const std::string& output,
                  const OutputReservation& reservation);
  void ShowEncoderText(std::string_view text);
  // The power-off count-down follows only a whole queue worked through
  // without Stop, with at least one entry visited.
  bool PowerOffFollows() const;
  void Finish(const ActiveScope& scope, const std::string& folder);

  IRunHost& host_;
  std::unique_ptr<TConsoleIO> runner_;
  EncoderProgress progress_;
  int overwritePolicy_ = 0;
  bool keepGoing_ = true;
  bool active_ = false;
  bool closing_ = false;
  bool stopped_ = false;   // Stop was given during the current entry
  std::string errorTail_;  // the end of the current encoder's standard error
  RunReport report_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
