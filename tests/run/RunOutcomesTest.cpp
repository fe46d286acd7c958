// SPDX-License-Identifier: GPL-3.0-or-later
// Each entry's outcome: failures reported and cleaned up, Stop, queue edits
// during a run, things in the way of the output, and the encoder's end with us.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <vector>

#include <QLabel>
#include <QTableView>
#include <QTextDocument>

#include "app/PlainToolTip.h"
#include "app/UnitMain.h"
#include "engine/OverwritePolicy.h"
#include "engine/RunReport.h"
#include "queue/QueueModel.h"
#include "tests/run/RunTestBase.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/qt/FindControl.h"
#include "services/PathText.h"

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

// Renders a path as the program displays it, so that expected texts match exactly.
QString Text(const fs::path& path) { return PathToText(path.string()); }

// Builds a report from three plain outcomes and seven failures, then compares the finish
// question's list and the details paragraphs exactly.
TEST(RunReport, FinishTextNamesEachFileOnceWithItsReasonAndDetailsHoldThePaths) {
  struct Case {
    EntryFailure failure;
    const char* listed;   // the finish question's line
    const char* details;  // the details' paragraph, lines joined by '|'
  };
  // Makes a StoppedEarly failure with code 7 and the given reached and duration seconds. With a
  // duration of 0, as in the "e" case, the text drops the "of" part, and 61 seconds shows as
  // 00:01:01.
  const auto stoppedEarly = [](const char* source, const char* output, int64_t reached,
                               int64_t duration) {
    EntryFailure failure(source, EntryFailure::StoppedEarly, 7, output);
    failure.reached = reached;
    failure.duration = duration;
    return failure;
  };
  const std::vector<Case> cases = {
      {{"/v/a.avi", EntryFailure::SourceMissing},
       "a.avi: The file does not exist.",
       "/v/a.avi|    The file does not exist."},
      {{"/v/b.avi", EntryFailure::SourceUnreadable, 4, "/o/b.3gp",
        "libm9s: '/v/b.avi': Invalid data"},
       "b.avi: The file cannot be read, or it holds no picture or sound to convert.",
       "/v/b.avi|    The file cannot be read, or it holds no picture or sound to convert.|"
       "    libm9s: '/v/b.avi': Invalid data"},
      {{"/v/c.avi", EntryFailure::PlaceholderFailed, EACCES, "/o/c.3gp"},
       "c.avi: The output file c.3gp cannot be created: Permission denied.",
       "/v/c.avi|    The output file c.3gp cannot be created: Permission denied.|"
       "    Output file: /o/c.3gp"},
      {stoppedEarly("/v/d.avi", "/o/d.3gp", 1, 4),
       "d.avi: Stopped early at 00:00:01 of 00:00:04; the partial file is kept.",
       "/v/d.avi|    Stopped early at 00:00:01 of 00:00:04; the partial file is kept.|"
       "    Output file: /o/d.3gp"},
      {stoppedEarly("/v/e", "/o/e.3gp", 61, 0),
       "e: Stopped early at 00:01:01; the partial file is kept.",
       "/v/e|    Stopped early at 00:01:01; the partial file is kept.|    Output file: /o/e.3gp"},
      {{"/v/f.avi", EntryFailure::Signal, 9},
       "f.avi: The encoder was ended by signal 9.",
       "/v/f.avi|    The encoder was ended by signal 9."},
      {{"", EntryFailure::ExitCode, 42},
       "(empty entry): The encoder ended with exit code 42.",
       "(empty entry)|    The encoder ended with exit code 42."},
  };
  // Three outcomes plus seven failures make 10 files; one of them was converted, which gives "1 of
  // 10".
  RunReport report;
  report.Add(EntryOutcome::Converted);
  report.Add(EntryOutcome::Skipped);
  report.Add(EntryOutcome::Stopped);
  QStringList listed, details;
  for (const Case& c : cases) {
    report.AddFailure(c.failure);
    listed << c.listed;
    // Each details paragraph ends in CRLF and the paragraphs are joined by another CRLF, so a
    // blank line separates them.
    details << QString(c.details).replace("|", "\r\n") + "\r\n";
  }
  // The two stoppedEarly cases are counted as StoppedEarly by AddFailure.
  EXPECT_EQ(report.Count(EntryOutcome::StoppedEarly), 2);
  const FinishTexts texts;
  EXPECT_EQ(QString::fromStdString(FinishQuestionText(report, texts)),
            "Conversion finished.\r\n1 of 10 files were converted.\r\n\r\n"
            "These files were not converted:\r\n" +
                listed.join("\r\n") + "\r\n\r\nOpen the output folder now?");
  EXPECT_EQ(QString::fromStdString(FinishDetailsText(report, texts)), details.join("\r\n"));

  // Past ten the rest is counted; the details still hold them all.
  for (int i = 0; i < 5; ++i) report.AddFailure({"/v/x.avi", EntryFailure::EncoderFailed});
  // There are now 7 + 5 = 12 failures. The question lists ten of them and ends with "...and 2
  // more." before the blank line and the question.
  const QStringList lines = QString::fromStdString(FinishQuestionText(report, texts)).split("\r\n");
  EXPECT_EQ(lines.mid(lines.size() - 3),
            (QStringList{"...and 2 more.", "", "Open the output folder now?"}));
  EXPECT_EQ(QString::fromStdString(FinishDetailsText(report, texts)).count("/v/x.avi"), 5);

  // Nothing failed: the described text, and no details.
  RunReport clean;
  clean.Add(EntryOutcome::Converted);
  clean.Add(EntryOutcome::Stopped);
  // With no failure, neither the count line nor the "not converted" list appears.
  EXPECT_EQ(FinishQuestionText(clean, texts),
            "Conversion finished.\r\n\r\nOpen the output folder now?");
  EXPECT_EQ(FinishDetailsText(clean, texts), "");
  // LastTextLine returns the last line that holds non-blank text, skipping the trailing " " line
  // and the CRLF endings.
  EXPECT_EQ(LastTextLine("warning\nlibm9s: bad\r\n \n"), "libm9s: bad");
}

// The expected total of 3 counts the two added outcomes plus one entry recorded by
// SetEncoderNotStarted. No source is blamed for the start failure.
TEST(RunReport, AnEncoderThatCannotStartIsNamedOnceNotBlamedOnEachSource) {
  RunReport report;
  report.Add(EntryOutcome::Converted);
  report.SetEncoderNotStarted({"/opt/velbrin/libm9s", ENOENT});
  report.Add(EntryOutcome::Failed);
  const std::string text = FinishQuestionText(report, FinishTexts());
  EXPECT_EQ(text,
            "Conversion finished.\r\n1 of 3 files were converted.\r\n\r\n"
            "The encoder /opt/velbrin/libm9s could not be started: No such file or directory.\r\n"
            "\r\nOpen the output folder now?");
}

TEST_F(RunTest, FailedEntriesLeaveNothingAndTheFinishQuestionNamesThem) {
  MainWindowSession session(ProgramFolder());
  // A folder "<b>x<" holds the file: the path shows the markup-like text whole.
  const fs::path good = Source("in/<b>x</b> &amp;.avi", MediaKind::Avi);
  std::string noise(64 * 1024, '\0');
  // The fixed seed of 7 makes the noise bytes the same on every run.
  std::mt19937 random(7);
  for (char& byte : noise) byte = static_cast<char>(random());
  WriteFileBytes(dir / "in" / "broken.avi", noise);
  for (const fs::path& source : {good, dir / "in" / "broken.avi", dir / "in" / "missing.avi"})
    session.Queue(source);
  session.Entries().Append(QString());  // an entry emptied in place
  const fs::path out = dir / "out";
  session.SetOutputFolder(out.string());

  session.ClickConvert();

  ExpectValid3gp(out / "b> &amp;.3gp", 1);
  // Exactly one file in the output folder shows that none of the three failed entries left
  // anything behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
  ASSERT_EQ(session.prompts.finishTexts.size(), 1);
  const QStringList lines = session.prompts.finishTexts[0].split("\r\n");
  EXPECT_EQ(lines.mid(1, 3),
            (QStringList{"1 of 4 files were converted.", "", "These files were not converted:"}));
  // libm9s tells an unreadable source apart by its exit code; one that
  // does not yet says only that it failed.
  EXPECT_TRUE(lines[4] == "broken.avi: " + QString::fromStdString(FinishTexts().reasonFailed) ||
              lines[4] ==
                  "broken.avi: " + QString::fromStdString(FinishTexts().reasonSourceUnreadable))
      << lines[4].toStdString();
  EXPECT_EQ(lines[5], "missing.avi: The file does not exist.");
  // An empty entry is shown as "(empty entry)" with the missing-file reason.
  EXPECT_EQ(lines[6], "(empty entry): The file does not exist.");
  // The details hold the whole paths and the encoder's own line.
  const QString details = session.prompts.finishDetails[0];
  EXPECT_TRUE(details.contains(Text(dir / "in" / "broken.avi") + "\r\n")) << details.toStdString();
  EXPECT_TRUE(details.contains("\r\n    libm9s: ")) << details.toStdString();
  EXPECT_TRUE(details.contains(Text(dir / "in" / "missing.avi") + "\r\n"));
  // After the three failure lines at indices 4 to 6 come only a blank line and the question.
  EXPECT_EQ(lines.mid(7), (QStringList{"", "Open the output folder now?"}));
  EXPECT_TRUE(session.errors.isEmpty());
  // The name is shown as the characters it holds, never read as markup.
  QLabel* status = Find<QLabel>(&session.window(), "labelCurrentInfo");
  EXPECT_EQ(status->textFormat(), Qt::PlainText);
  const auto shown = std::find_if(session.samples.begin(), session.samples.end(),
                                  [&](const auto& s) { return s.text.endsWith(Text(good)); });
  ASSERT_NE(shown, session.samples.end());
  QTextDocument hint;
  // The hint is turned into rich text and read back; it must equal the status text, so markup
  // characters in the name are escaped rather than interpreted.
  hint.setHtml(PlainTextAsRichText(shown->hint));
  EXPECT_EQ(hint.toPlainText(), shown->text);
}

// The second ClickConvert, run from WhenStatus, acts as Stop during the first of two entries. The
// held source is released only after the run has ended.
TEST_F(RunTest, StopDuringTheFirstOfTwoLeavesReadyAndZeroForGood) {
  MainWindowSession session(ProgramFolder());
  const fs::path a = dir / "in" / "a.mp4";
  auto feeder = SlowSource(a, /*hold=*/true);
  session.Queue(a);
  session.Queue(Source("in/b.avi", MediaKind::Avi));
  session.SetOutputFolder((dir / "out").string());
  session.WhenStatus([](const auto& s) { return s.text.contains("1/2") && s.bar >= 1; },
                     [&] { session.ClickConvert(); });
  session.ClickConvert();
  feeder->Release();
  EXPECT_EQ(session.window().Run().Report().Count(EntryOutcome::Stopped), 1);
  EXPECT_GT(ProbeMedia(dir / "out" / "a.3gp")->durationSeconds, 0);  // the partial file stays
  const auto ready = [&] { return session.StatusText() == "Ready" && session.BarValue() == 0; };
  EXPECT_TRUE(ready());
  // WaitFor returning false means ready() held for the whole second after the release, so the late
  // data revived neither the status nor the bar.
  EXPECT_FALSE(WaitFor([&] { return !ready(); }, milliseconds(1000)));
}

// Queue edits handled inside the first entry's conversion (run under ASan in CI).
TEST_F(RunTest, RemoveAndClearAllDuringARunNeverReadPastTheQueue) {
  // One pass removes the selected second row of two; the other clears all three entries.
  for (const bool clearAll : {false, true}) {
    MainWindowSession session(ProgramFolder());
    const int count = clearAll ? 3 : 2;
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < count; ++i)
      session.Queue(Source(std::string("in/") + names[i] + ".avi", MediaKind::Avi));
    const fs::path out = dir / (clearAll ? "out-clear" : "out-remove");
    session.SetOutputFolder(out.string());
    TfrmMain& window = session.window();
    // The edit runs inside the handler of the first entry's status, while row 0 is still
    // converting.
    session.WhenStatus([](const auto& s) { return s.text.contains("1/"); },
                       [&] {
                         Find<QTableView>(&window, "listViewFiles")->selectRow(1);
                         clearAll ? window.ActionFileClearAllExecute()
                                  : window.ActionFileDeleteExecute();
                       },
                       /*insideTheHandler=*/true);
    session.ClickConvert();
    // Only a converts; b and c never start. Remove leaves one entry and clear all leaves none.
    ExpectValid3gp(out / "a.3gp", 1);
    EXPECT_FALSE(fs::exists(out / "b.3gp"));
    EXPECT_FALSE(fs::exists(out / "c.3gp"));
    EXPECT_EQ(session.prompts.finishTexts.size(), 1) << clearAll;
    EXPECT_EQ(session.Entries().Count(), clearAll ? 0 : 1);
  }
}

// A FIFO, a symlink to a file elsewhere and a folder occupy three output paths. Each entry fails
// quickly, and the fourth source still converts.
TEST_F(RunTest, PipeLinkAndFolderAtTheOutputPathFailAtOnceAndTheRunGoesOn) {
  MainWindowSession session(ProgramFolder());
  const fs::path out = dir / "out";
  fs::create_directories(out / "folder.3gp");
  ASSERT_EQ(::mkfifo((out / "pipe.3gp").c_str(), 0644), 0);
  WriteFileBytes(dir / "elsewhere", "target");
  fs::create_symlink(dir / "elsewhere", out / "link.3gp");
  for (const char* name : {"pipe", "link", "folder", "good"})
    session.Queue(Source(std::string("in/") + name + ".avi", MediaKind::Avi));
  // Every existing output is set to be overwritten, so the kind of object at the path is the only
  // reason these entries fail.
  session.window().Run().SetOverwritePolicy(kOverwriteAll);
  session.SetOutputFolder(out.string());
  const auto start = std::chrono::steady_clock::now();
  auto goodStarted = start;
  session.WhenStatus([](const auto& s) { return s.text.contains("4/4"); },
                     [&] { goodStarted = std::chrono::steady_clock::now(); });
  session.ClickConvert();
  EXPECT_LT(goodStarted - start, std::chrono::seconds(3));  // three failures, a second each at most
  // This check shows the 4/4 callback actually ran and changed goodStarted.
  EXPECT_GT(goodStarted, start);
  ASSERT_EQ(session.prompts.finishTexts.size(), 1);
  for (const std::string name : {"pipe", "link", "folder"}) {
    EXPECT_TRUE(session.prompts.finishTexts[0].contains(QString::fromStdString(
        name + ".avi: Something other than a file is at the output path " + name + ".3gp.")));
    EXPECT_TRUE(
        session.prompts.finishDetails[0].contains("Output file: " + Text(out / (name + ".3gp"))));
  }
  // The link's target, the FIFO and the folder are all left as they were.
  EXPECT_EQ(ReadFileBytes(dir / "elsewhere"), "target");
  EXPECT_TRUE(fs::is_fifo(out / "pipe.3gp"));
  EXPECT_TRUE(fs::is_directory(out / "folder.3gp"));
  ExpectValid3gp(out / "good.3gp", 1);
}

// The encoder has begun writing its new file in the folder (unnamed until it
// is complete): more than a header's worth is in a file it holds open there.
bool WritesInto(pid_t encoder, const fs::path& folder) {
  std::error_code error;
  // Lists the encoder's open descriptors under /proc. If the process is gone, error is set and the
  // loop does not run.
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(encoder) + "/fd", error)) {
    std::error_code linkError;
    // Each descriptor entry is a symlink whose target is the opened file's path.
    const std::string target = fs::read_symlink(fd.path(), linkError).string();
    struct stat seen {};
    // stat follows the descriptor link to the open file itself, so the size is what has been
    // written so far, even when the file has no name in the folder.
    if (!linkError && target.starts_with(folder.string() + "/") &&
        ::stat(fd.path().c_str(), &seen) == 0 && S_ISREG(seen.st_mode) && seen.st_size > 6)
      return true;
  }
  return false;
}

// The Velbrin process of the test below: a run on its own main window.
TEST_F(RunTest, ChildVelbrinRun) {
  // Runs only when the parent test has set these variables; a plain test run skips it.
  const char* source = std::getenv("VELBRIN_TEST_CHILD_SOURCE");
  if (source == nullptr) GTEST_SKIP() << "only as the child of EncoderStopsWhenVelbrinIsKilled";
  // The encoder, started below, inherits this process's pid in LIBM9S_PARENT_PID through the
  // environment.
  setenv("LIBM9S_PARENT_PID", std::to_string(getpid()).c_str(), 1);  // as the program does
  MainWindowSession session(ProgramFolder());
  session.Queue(source);
  session.SetOutputFolder(std::getenv("VELBRIN_TEST_CHILD_OUT"));
  session.ClickConvert();
}

// Runs ChildVelbrinRun as a separate process and waits until its encoder is writing into the
// output folder and the feeder has fed at least 20 times. It then kills that process and expects
// the encoder to end within 2 seconds, leaving a probeable partial file.
TEST_F(RunTest, EncoderStopsWhenVelbrinIsKilled) {
  const fs::path source = dir / "in" / "slow.mp4";
  auto feeder = SlowSource(source, /*hold=*/false);
  const EnvOverride sourceName("VELBRIN_TEST_CHILD_SOURCE", source.string());
  const EnvOverride outName("VELBRIN_TEST_CHILD_OUT", dir.folder() + "out");
  // /proc/self/exe starts this same test binary again, filtered to the child test.
  ChildProcess velbrin({"/proc/self/exe", "--gtest_filter=RunTest.ChildVelbrinRun"});
  std::vector<pid_t> encoders;
  ASSERT_TRUE(WaitFor(
      [&] {
        encoders = EncoderChildren(velbrin.pid());
        return !encoders.empty() && WritesInto(encoders[0], dir / "out") && feeder->Fed() >= 20;
      },
      milliseconds(60000)));
  // SIGKILL cannot be caught, so the killed process gets no chance to stop its encoder itself.
  velbrin.Signal(SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return ProcessGone(encoders[0]); }, milliseconds(2000)));
  const auto partial = ProbeMedia(dir / "out" / "slow.3gp");
  ASSERT_TRUE(partial.has_value());
  EXPECT_GT(partial->durationSeconds, 0);
}

}  // namespace
