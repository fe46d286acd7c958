// SPDX-License-Identifier: GPL-3.0-or-later
// Runs that meet faults, hostile names and a window closed mid-run.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>

#include <QPushButton>

#include "app/UnitMain.h"
#include "console/ConsoleIO.h"
#include "engine/OutputPaths.h"
#include "engine/UnitOverWrite.h"
#include "tests/run/RunTestBase.h"
#include "tests/support/qt/FindControl.h"
#include "services/PathText.h"

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

// The program folder has no encoder and auto power-off is on. Convert is clicked twice, to show
// the failure leaves the window ready for another attempt and that each attempt ends in its own
// finish text rather than an error box.
TEST_F(RunTest, MissingEncoderIsNamedOnceAsTheCauseAndLeavesTheWindowUsable) {
  const std::string program = ProgramFolder(/*withEncoder=*/false);
  MainWindowSession session(program, /*autoPowerOff=*/true);
  session.Queue(Source("in/a.avi", MediaKind::Avi));
  session.Queue(Source("in/b.avi", MediaKind::Avi));
  const fs::path out = dir / "out";
  session.SetOutputFolder(out.string());
  // Each pass adds exactly one finish text: after attempt 1 the list holds 1, after attempt 2 it
  // holds 2, which the ASSERT_EQ against the loop counter checks.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    session.ClickConvert();
    EXPECT_TRUE(session.errors.isEmpty()) << session.errors.join("\n").toStdString();
    EXPECT_FALSE(fs::exists(out / "a.3gp"));
    EXPECT_FALSE(fs::exists(out / "b.3gp"));
    ASSERT_EQ(session.prompts.finishTexts.size(), attempt);
    const QString text = session.prompts.finishTexts.back();
    // A start failure is named once for the whole run, not once per source; the check on "a.avi"
    // below confirms that no per-file line appears.
    EXPECT_EQ(text.count("could not be started"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("0 of 2 files were converted."));
    // The expected encoder path is the program folder's text with "libm9s" appended directly, so
    // that text must already end in a separator.
    EXPECT_TRUE(text.contains("The encoder " + PathToText(program) +
                              "libm9s could not be started: No such file or directory."))
        << text.toStdString();
    EXPECT_FALSE(text.contains("a.avi")) << text.toStdString();
    // Even with auto power-off requested, a run whose encoder never started shows no countdown.
    EXPECT_EQ(session.prompts.countdowns, 0);
    // After the finish text the runner is inactive and both Convert and Add are enabled again,
    // which is what lets the second pass run.
    EXPECT_FALSE(session.window().Run().IsActive());
    EXPECT_TRUE(Find<QAction>(&session.window(), "ActionConvertNow")->isEnabled());
    EXPECT_TRUE(Find<QAction>(&session.window(), "ActionFileAdd")->isEnabled());
  }
}

// The source exists when queued and is deleted before Convert. Its entry must fail without leaving
// a gone.3gp, and b.avi must still convert in the same run.
TEST_F(RunTest, SourceDeletedAfterQueueingFailsWithoutAFileAndTheRunGoesOn) {
  MainWindowSession session(ProgramFolder());
  const fs::path gone = Source("in/gone.avi", MediaKind::Avi);
  session.Queue(gone);
  session.Queue(Source("in/b.avi", MediaKind::Avi));
  fs::remove(gone);
  const fs::path out = dir / "out";
  session.SetOutputFolder(out.string());
  session.ClickConvert();
  EXPECT_FALSE(fs::exists(out / "gone.3gp"));
  ExpectValid3gp(out / "b.3gp", 1);
  EXPECT_EQ(session.prompts.finishTexts.size(), 1);
}

// An output that cannot be made fails its entry with the reason and the
// path; the run goes on and the files already converted are summed up.
TEST_F(RunTest, OutputThatCannotBeMadeFailsItsEntryAndTheRunGoesOn) {
  MainWindowSession session(ProgramFolder(), /*autoPowerOff=*/true);
  session.Queue(Source("in/a.avi", MediaKind::Avi));
  // Its output name, ".rm" made ".3gp", is longer than a file name may be.
  const std::string longName(252, 'n');
  // The source name is 252 + 3 = 255 bytes, so it can be written. The output name is 252 + 4 = 256
  // bytes and is refused with the "File name too long" reason checked below.
  session.Queue(Source("in/" + longName + ".rm", MediaKind::Rm));
  session.Queue(Source("in/b.avi", MediaKind::Avi));
  const fs::path out = dir / "out";
  session.SetOutputFolder(out.string());
  session.ClickConvert();
  EXPECT_TRUE(session.errors.isEmpty()) << session.errors.join("\n").toStdString();
  ExpectValid3gp(out / "a.3gp", 1);
  ExpectValid3gp(out / "b.3gp", 1);
  ASSERT_EQ(session.prompts.finishTexts.size(), 1);
  const QStringList lines = session.prompts.finishTexts[0].split("\r\n");
  // There are seven lines: heading, count, blank, the "not converted" heading, the one failure,
  // blank, and the question.
  ASSERT_EQ(lines.size(), 7) << lines.join("\n").toStdString();
  EXPECT_EQ(lines[1], "2 of 3 files were converted.");
  EXPECT_EQ(lines[4], QString::fromStdString(longName + ".rm: The output file " + longName +
                                             ".3gp cannot be created: File name too long."));
  // The question names only the output file. The details carry its full path.
  EXPECT_TRUE(session.prompts.finishDetails[0].contains(
      "Output file: " + PathToText((out / (longName + ".3gp")).string())));
  EXPECT_EQ(session.prompts.countdowns, 1);  // the whole queue was worked through

  // A folder that cannot exist: every entry fails the same way, nothing stops.
  WriteFileBytes(dir / "plain-file", "x");
  // "plain-file" is a regular file, so no folder can be made beneath it. Each entry fails with
  // "Not a directory" instead of the run stopping at the first one.
  session.SetOutputFolder((dir / "plain-file" / "out").string());
  session.ClickConvert();
  EXPECT_TRUE(session.errors.isEmpty());
  ASSERT_EQ(session.prompts.finishTexts.size(), 2);
  EXPECT_TRUE(session.prompts.finishTexts[1].contains(
      "a.avi: The output file a.3gp cannot be created: Not a directory."));
  EXPECT_FALSE(session.window().Run().IsActive());
}

// A source of 4096 identical bytes that the encoder cannot read. It must leave no probeable
// broken.3gp, the next source must still convert, and no error box may appear.
TEST_F(RunTest, SourceTheEncoderCannotReadDoesNotEndTheRun) {
  MainWindowSession session(ProgramFolder());
  fs::create_directories(dir / "in");
  WriteFileBytes(dir / "in" / "broken.avi", std::string(4096, '\x5a'));
  session.Queue(dir / "in" / "broken.avi");
  session.Queue(Source("in/good.mkv", MediaKind::Mkv));
  const fs::path out = dir / "out";
  session.SetOutputFolder(out.string());
  session.ClickConvert();
  EXPECT_FALSE(ProbeMedia(out / "broken.3gp").has_value());
  ExpectValid3gp(out / "good.3gp", 1);
  EXPECT_EQ(session.prompts.finishTexts.size(), 1);
  EXPECT_TRUE(session.errors.isEmpty()) << session.errors.join("\n").toStdString();
}

// The names hold blanks, quotes, shell variables and command substitutions, separators, a
// backslash, non-ASCII bytes and a leading dash. Each must reach the encoder as one literal
// argument and still convert.
TEST_F(RunTest, HostileNamesConvertAndNothingInThemRuns) {
  const std::vector<std::string> names = {
      "with blank.avi",    "it's \"quoted\".avi",      "$HOME $(touch made1).avi",
      "`touch made2`.avi", "semi;touch made3;.avi",    "back\\slash & amp | pipe.avi",
      "日本語 é.avi",      "\xff\xfe latin1 \xe9.avi", "-i leading dash.avi",
  };
  const fs::path in = dir / "in";
  fs::create_directories(in);
  const fs::path made = Source("made.avi", MediaKind::Avi);
  MainWindowSession session(ProgramFolder());
  for (const auto& name : names) {
    fs::copy_file(made, in / name);
    session.Queue(in / name);
  }
  // The output folder's own name holds a command substitution, so the output path is tested as
  // well as the sources.
  const fs::path out = dir / "out $(touch made4)";
  session.SetOutputFolder(out.string());
  // The encoder inherits our working folder: anything a name ran would land here.
  const fs::path cwd = fs::current_path();
  // The working folder is switched to the test folder only around Convert and then restored. Any
  // marker a shell created would land inside dir, where the recursive search below looks.
  fs::current_path(dir.path());
  session.ClickConvert();
  fs::current_path(cwd);
  // Each expected output is OutputName of its source name, so this checks that every hostile name
  // was converted.
  for (const auto& name : names) ExpectValid3gp(out / OutputName(name), 1);
  for (const char* file : {"made1", "made2", "made3", "made4"}) {
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      EXPECT_NE(entry.path().filename(), file) << entry.path();
    EXPECT_FALSE(fs::exists(cwd / file));
  }
  EXPECT_TRUE(session.errors.isEmpty()) << session.errors.join("\n").toStdString();
}

// Both passes close the window once the first of two entries shows progress. With "inside" true,
// WhenStatus runs the close within the runner's event; otherwise it runs after it.
TEST_F(RunTest, ClosingTheWindowMidRunStopsTheEncoderQuickly) {
  // With TMPDIR pointing at the test folder, the m9s.avs written there before each pass is
  // expected to be gone after the close.
  const EnvOverride tmp("TMPDIR", dir.path().string());
  // After the runner's event, and from inside it (a message box it showed).
  for (bool inside : {false, true}) {
    SCOPED_TRACE(inside ? "inside the event" : "after the event");
    WriteFileBytes(dir / "m9s.avs", "script");
    MainWindowSession session(ProgramFolder(), /*autoPowerOff=*/true);
    const std::string run = inside ? "inside" : "after";
    const fs::path slow = dir / run / "slow.mp4";
    // The held source keeps the first entry's encoder working until the window closes.
    auto feeder = SlowSource(slow, /*hold=*/true);
    session.Queue(slow);
    session.Queue(Source(run + "/next.avi", MediaKind::Avi));
    const fs::path out = dir / run / "out";
    session.SetOutputFolder(out.string());
    std::vector<pid_t> encoders;
    std::chrono::steady_clock::time_point closedAt;
    session.WhenStatus(
        [](const MainWindowSession::Sample& s) { return s.text.contains("1/2") && s.bar >= 1; },
        [&] {
          // The encoder pids are captured at the moment of the close so they can be checked once
          // the run has ended.
          encoders = EncoderChildren();
          closedAt = std::chrono::steady_clock::now();
          session.CloseWindow();
        },
        inside);

    // ClickConvert returns when the run ends. The time from the close to here must stay under 2
    // seconds.
    session.ClickConvert();
    const auto ended = std::chrono::steady_clock::now();

    ASSERT_EQ(encoders.size(), 1u);
    EXPECT_LT(ended - closedAt, milliseconds(2000));
    EXPECT_TRUE(ProcessGone(encoders[0]));
    EXPECT_TRUE(EncoderChildren().empty());
    EXPECT_FALSE(fs::exists(out / "next.3gp"));  // nothing further started
    // A closed window shows no countdown and no finish question, even with auto power-off on.
    EXPECT_EQ(session.prompts.countdowns, 0);
    EXPECT_TRUE(session.prompts.finishTexts.isEmpty());
    EXPECT_TRUE(session.errors.isEmpty()) << session.errors.join("\n").toStdString();
    EXPECT_FALSE(fs::exists(dir / "m9s.avs"));
    // A Start after the close starts nothing.
    session.ClickConvert();
    EXPECT_TRUE(EncoderChildren().empty());
  }
}

}  // namespace
