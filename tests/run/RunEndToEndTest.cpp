// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs on the real main window with the real encoder.
#include <filesystem>
#include <string>

#include <QAccessible>
#include <QAction>
#include <QLineEdit>

#include <QCheckBox>
#include <QPushButton>

#include "app/UnitMain.h"
#include "console/ConsoleIO.h"
#include "engine/UnitOverWrite.h"
#include "tests/run/RunTestBase.h"
#include "tests/support/qt/FindControl.h"
#include "services/PathText.h"

namespace fs = std::filesystem;

namespace {

// Turns a path into the QString form PathToText gives, which the window's texts are compared in.
QString Text(const fs::path& path) { return PathToText(path.string()); }

// What the window has screen readers say, while it lives.
class Announcements {
 public:
  // Installs Record as the accessibility update handler, keeps the one before, and clears the
  // shared list so each instance starts empty.
  Announcements() : earlier_(QAccessible::installUpdateHandler(&Record)) { said().clear(); }
  // Puts the earlier handler back, so events after this object is gone are no longer recorded.
  ~Announcements() { QAccessible::installUpdateHandler(earlier_); }
  static QStringList& said() {
    // A static list, since the handler is a plain function with no object to hold it.
    static QStringList texts;
    return texts;
  }

 private:
  static void Record(QAccessibleEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Only announcement events are kept; before Qt 6.8 nothing is recorded and the list stays
    // empty.
    if (event->type() == QAccessible::Announcement)
      said() << static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#else
    (void)event;
#endif
  }
  QAccessible::UpdateHandler earlier_;
};

TEST_F(RunTest, ThreeKindsGiveThreeOutputsAndOneFinishQuestion) {
  MainWindowSession session(ProgramFolder());
  // Three sources of different kinds, the second two seconds long, go to an output folder whose
  // parents do not exist yet; the finish question is answered Yes.
  const fs::path a = Source("in/a.avi", MediaKind::Avi);
  const fs::path b = Source("in/b.mkv", MediaKind::Mkv, 2);
  const fs::path c = Source("in2/c.mov", MediaKind::Mov);
  for (const auto& source : {a, b, c}) session.Queue(source);
  const fs::path out = dir / "out" / "deep" / "er";  // missing parents, no trailing '/'
  session.SetOutputFolder(out.string());
  session.prompts.finishAnswer = true;
  Announcements announcements;

  session.ClickConvert();

  ExpectValid3gp(out / "a.3gp", 1);
  ExpectValid3gp(out / "b.3gp", 2);
  ExpectValid3gp(out / "c.3gp", 1);
  ASSERT_EQ(session.prompts.finishTexts.size(), 1);
  EXPECT_TRUE(session.prompts.finishTexts[0].endsWith(
      "|Conversion finished.\r\n\r\nOpen the output folder now?"));
  // After entries were visited the folder is opened with a trailing '/', though it was set without
  // one.
  EXPECT_EQ(session.shell.opened, QStringList{Text(out) + "/"});
  EXPECT_EQ(session.prompts.countdowns, 0);
  EXPECT_TRUE(session.errors.isEmpty()) << session.errors.join("\n").toStdString();
  // Once done, the bar is back at 0 and the status reads Ready.
  EXPECT_EQ(session.BarValue(), 0);
  EXPECT_EQ(session.StatusText(), "Ready");
  // Each entry's line named it with its place in the queue and its duration.
  int seen = 0;
  const std::pair<QString, fs::path> expected[] = {{"Converting file 1/3 [-00:00:01] ", a},
                                                   {"Converting file 2/3 [-00:00:02] ", b},
                                                   {"Converting file 3/3 [-00:00:01] ", c}};
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  // Screen readers hear each entry's line once as it starts, then "Ready".
  const QStringList& said = Announcements::said();
  ASSERT_EQ(said.size(), 4) << said.join("\n").toStdString();
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(said[i].startsWith(QString("Converting file %1/3").arg(i + 1)))
        << said[i].toStdString();
  EXPECT_EQ(said[3], "Ready");
#endif
  // Each expected line must appear as one sample's exact text, with the hint showing the same
  // text.
  for (const auto& [prefix, path] : expected) {
    for (const auto& sample : session.samples) {
      if (sample.text == prefix + Text(path)) {
        EXPECT_EQ(sample.hint, sample.text);
        ++seen;
        break;
      }
    }
  }
  EXPECT_EQ(seen, 3);
  EXPECT_FALSE(session.window().Run().IsActive());
}

TEST_F(RunTest, BarRisesThroughTheConversionAndEndsReady) {
  MainWindowSession session(ProgramFolder());
  const fs::path slow = dir / "in" / "slow clip.mp4";
  const auto feeder = SlowSource(slow, false);
  session.Queue(slow);
  session.SetOutputFolder(dir.folder() + "out/");

  session.ClickConvert();

  ExpectValid3gp(dir / "out" / "slow clip.3gp", 4);
  ASSERT_FALSE(session.samples.empty());
  int previous = 0;
  bool between = false;
  // The bar never falls and never passes 99, and at least one sample lies strictly between start
  // and end. Every line counts down from a single-digit-second span and ends with the source's
  // path.
  for (const auto& sample : session.samples) {
    EXPECT_GE(sample.bar, previous);
    EXPECT_LE(sample.bar, 99);
    previous = sample.bar;
    between = between || (sample.bar >= 1 && sample.bar <= 98);
    EXPECT_EQ(sample.hint, sample.text);
    EXPECT_TRUE(sample.text.startsWith("Converting file 1/1 [-00:00:0"))
        << sample.text.toStdString();
    EXPECT_TRUE(sample.text.endsWith("] " + Text(slow))) << sample.text.toStdString();
  }
  EXPECT_TRUE(between);
  EXPECT_EQ(session.samples.back().bar, 99);  // the end never shows 100
  // The last line shows the full four seconds.
  EXPECT_TRUE(session.samples.back().text.startsWith("Converting file 1/1 [-00:00:04] "));
  EXPECT_EQ(session.BarValue(), 0);
  EXPECT_EQ(session.StatusText(), "Ready");
}

TEST_F(RunTest, StopDuringSecondOfThreeEndsWithoutFinishingAndNextStartVisitsAll) {
  // Automatic power-off is on, so a queue worked through would bring a count-down.
  MainWindowSession session(ProgramFolder(), /*autoPowerOff=*/true);
  const fs::path a = Source("in/a.avi", MediaKind::Avi);
  const fs::path b = dir / "in" / "b.mp4";
  const fs::path c = Source("in/c.mkv", MediaKind::Mkv);
  // Held, this source keeps the second entry's encoding running until it is released.
  auto feeder = SlowSource(b, /*hold=*/true);
  for (const auto& source : {a, b, c}) session.Queue(source);
  const fs::path out = dir / "out";
  session.SetOutputFolder(out.string() + "/");
  bool stopped = false;
  // Once a line of the second entry shows progress, the action must read "&Stop"; the source is
  // released and a second click stops the run.
  session.WhenStatus(
      [](const MainWindowSession::Sample& s) { return s.text.contains("2/3") && s.bar >= 1; },
      [&] {
        EXPECT_EQ(Find<QAction>(&session.window(), "ActionConvertNow")->text(), "&Stop");
        stopped = true;
        feeder->Release();
        session.ClickConvert();  // Stop
      });

  session.ClickConvert();

  ASSERT_TRUE(stopped);
  // Stopping clears the keep-going flag, so the third entry is never started.
  EXPECT_FALSE(session.window().Run().KeepGoing());
  ExpectValid3gp(out / "a.3gp", 1);
  // The encoder got "quit" and wrote a playable file of what it had.
  const auto partial = ProbeMedia(out / "b.3gp");
  ASSERT_TRUE(partial.has_value());
  EXPECT_GT(partial->videoFrames, 0);
  EXPECT_LT(partial->durationSeconds, 3.9);
  // After a stop in the middle there is no count-down, no finish question and no opened folder.
  EXPECT_FALSE(fs::exists(out / "c.3gp"));
  EXPECT_EQ(session.prompts.countdowns, 0);
  EXPECT_TRUE(session.prompts.finishTexts.isEmpty());
  EXPECT_TRUE(session.shell.opened.isEmpty());
  // The action reads "&Start" again.
  EXPECT_EQ(Find<QAction>(&session.window(), "ActionConvertNow")->text(), "&Start");

  // The next Start begins at the first entry again; the clashes are overwritten.
  feeder.reset();
  // A fresh source that is not held lets the second run finish.
  feeder = SlowSource(b, false);
  // The prompt is answered with its notice box ticked and Overwrite, which then covers every later
  // clash of this run.
  session.prompts.answerOverwrite = [](TfrmOverWrite& prompt) {
    Find<QCheckBox>(&prompt, "checkBoxNotice")->setChecked(true);
    Find<QPushButton>(&prompt, "buttonOverWrite")->click();
  };
  session.samples.clear();
  session.ClickConvert();
  ExpectValid3gp(out / "a.3gp", 1);
  ExpectValid3gp(out / "b.3gp", 4);
  ExpectValid3gp(out / "c.3gp", 1);
  EXPECT_TRUE(session.window().Run().KeepGoing());
  EXPECT_EQ(session.prompts.overwritePrompts, 1);  // Overwrite, ticked: asked once
  // The whole queue was worked through this time, so the count-down came once.
  EXPECT_EQ(session.prompts.countdowns, 1);
  EXPECT_EQ(session.powerOff.requests, 0);  // the count-down was answered No
  EXPECT_EQ(session.prompts.finishTexts.size(), 1);
  ASSERT_FALSE(session.samples.empty());
  // The second run began at the first entry.
  EXPECT_TRUE(session.samples.front().text.contains("1/3"));
}

// Stop during the last entry: the finish question as after a normal end, but
// no power-off count-down, which only follows a queue worked through.
TEST_F(RunTest, StopDuringTheLastEntryStillFinishes) {
  MainWindowSession session(ProgramFolder(), /*autoPowerOff=*/true);
  const fs::path a = Source("in/a.avi", MediaKind::Avi);
  const fs::path b = dir / "in" / "b.mp4";
  auto feeder = SlowSource(b, /*hold=*/true);
  session.Queue(a);
  session.Queue(b);
  session.SetOutputFolder(dir.folder() + "out");
  // Once the last entry shows progress, the source is released and Stop is clicked.
  session.WhenStatus(
      [](const MainWindowSession::Sample& s) { return s.text.contains("2/2") && s.bar >= 1; },
      [&] {
        feeder->Release();
        session.ClickConvert();
      });

  session.ClickConvert();

  EXPECT_EQ(session.prompts.countdowns, 0);
  EXPECT_EQ(session.prompts.finishTexts.size(), 1);
  EXPECT_TRUE(session.shell.opened.isEmpty());  // answered No
  EXPECT_EQ(session.BarValue(), 0);
  EXPECT_EQ(session.StatusText(), "Ready");
  EXPECT_TRUE(session.errors.isEmpty()) << session.errors.join("\n").toStdString();
}

TEST_F(RunTest, EmptyQueueGoesStraightToTheFinishingSteps) {
  // With nothing queued, the output folder is still created and the finish question asked.
  MainWindowSession session(ProgramFolder(), /*autoPowerOff=*/true);
  session.SetOutputFolder(dir.folder() + "empty-out");
  session.prompts.finishAnswer = true;
  session.ClickConvert();
  EXPECT_TRUE(fs::is_directory(dir / "empty-out"));
  EXPECT_EQ(session.prompts.countdowns, 0);  // no entry visited: no power-off
  EXPECT_EQ(session.prompts.finishTexts.size(), 1);
  // No entry visited: the folder text goes to the shell as it stands.
  EXPECT_EQ(session.shell.opened, QStringList{Text(dir / "empty-out")});
  EXPECT_EQ(session.StatusText(), "Ready");
}

TEST_F(RunTest, EmptyOutputFolderUsesTheVideosFolder) {
  // HOME and the config home both point into the test's folder, so the videos folder is looked up
  // under the test's own home.
  const std::string home = (dir / "home").string();
  fs::create_directories(home);
  const EnvOverride homeValue("HOME", home);
  const EnvOverride configValue("XDG_CONFIG_HOME", (dir / "config").string());
  {
    MainWindowSession session(ProgramFolder());
    session.Queue(Source("in/a.avi", MediaKind::Avi));
    session.SetOutputFolder("");
    session.prompts.finishAnswer = true;
    session.ClickConvert();
    // The empty output folder became Videos under that home, created for the output.
    ExpectValid3gp(dir / "home" / "Videos" / "a.3gp", 1);
    // Here an entry was visited, so the opened folder carries a trailing '/'.
    EXPECT_EQ(session.shell.opened, QStringList{Text(dir / "home" / "Videos") + "/"});
  }
}

TEST_F(RunTest, StartInsideARunIsIgnored) {
  MainWindowSession session(ProgramFolder());
  const fs::path a = Source("in/a.avi", MediaKind::Avi);
  const fs::path out = dir / "out";
  fs::create_directories(out);
  // An older file at the output name brings up the overwrite prompt.
  WriteFileBytes(out / "a.3gp", "old");
  session.Queue(a);
  session.SetOutputFolder(out.string());
  // The prompt is up inside the run, no encoder running: a Start click now
  // must not begin a second run inside the first.
  session.prompts.answerOverwrite = [&](TfrmOverWrite& prompt) {
    // The prompt is shown before the encoder starts on this entry.
    EXPECT_FALSE(session.window().Run().Runner().IsRunning());
    session.ClickConvert();
    Find<QPushButton>(&prompt, "buttonOverWrite")->click();
  };
  session.ClickConvert();
  // One prompt and one finish question show that the second Start began nothing.
  EXPECT_EQ(session.prompts.overwritePrompts, 1);
  EXPECT_EQ(session.prompts.finishTexts.size(), 1);
  // Overwrite was clicked, so the old bytes were replaced by a valid one-second file.
  ExpectValid3gp(out / "a.3gp", 1);
}

}  // namespace
