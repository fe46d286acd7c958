// SPDX-License-Identifier: GPL-3.0-or-later
// Existing outputs, shared names and sources that are their own output.
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QPushButton>

#include "app/UnitMain.h"
#include "engine/UnitOverWrite.h"
#include "tests/run/RunTestBase.h"
#include "tests/support/qt/FindControl.h"

namespace fs = std::filesystem;

namespace {

enum class Button { Overwrite, Ignore, AutoName };

struct PolicyCase {
  const char* name;
  Button button;
  bool remember;
  int prompts;                         // over the two runs
  std::vector<const char*> converted;  // output names that hold a real 3GP afterwards
  bool oldKept;                        // clip.3gp still holds the old bytes
};

// Ticks or clears the check box first, because the button click closes the dialog and the
// remembered choice must already be set by then; controls are found by object name, so renaming
// one in the prompt breaks every caller.
void Press(TfrmOverWrite& prompt, Button button, bool remember) {
  Find<QCheckBox>(&prompt, "checkBoxNotice")->setChecked(remember);
  switch (button) {
    case Button::Overwrite:
      Find<QPushButton>(&prompt, "buttonOverWrite")->click();
      break;
    case Button::Ignore:
      Find<QPushButton>(&prompt, "buttonIgnore")->click();
      break;
    case Button::AutoName:
      Find<QPushButton>(&prompt, "buttonAutoName")->click();
      break;
  }
}

// Each case converts one queued clip twice into a fresh folder that already holds clip.3gp, so the
// second run meets the old file or the first run's result. A remembered answer should spare the
// second prompt: 1 prompt instead of 2.
TEST_F(RunTest, EachAnswerToAnExistingOutputAcrossTwoRuns) {
  const fs::path source = Source("in/clip.avi", MediaKind::Avi);
  const std::string program = ProgramFolder();
  const std::vector<PolicyCase> cases = {
      {"ignore once", Button::Ignore, false, 2, {}, true},
      {"ignore always", Button::Ignore, true, 1, {}, true},
      {"overwrite once", Button::Overwrite, false, 2, {"clip.3gp"}, false},
      {"overwrite always", Button::Overwrite, true, 1, {"clip.3gp"}, false},
      {"auto name once",
       Button::AutoName,
       false,
       2,
       {"clip.3gp(1).3gp", "clip.3gp(1).3gp(1).3gp"},
       true},
      {"auto name always",
       Button::AutoName,
       true,
       1,
       {"clip.3gp(1).3gp", "clip.3gp(1).3gp(1).3gp"},
       true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One folder per case (out0, out1, ...) keeps one case's outputs from counting as another
    // case's clash or files.
    const fs::path out = dir / ("out" + std::to_string(n++));
    fs::create_directories(out);
    WriteFileBytes(out / "clip.3gp", "old");
    MainWindowSession session(program);
    session.Queue(source);
    session.SetOutputFolder(out.string());
    // Capturing the case by reference holds because the session dies at the end of the same
    // iteration.
    session.prompts.answerOverwrite = [&c](TfrmOverWrite& prompt) {
      Press(prompt, c.button, c.remember);
    };
    session.ClickConvert();
    // ClickConvert returns only after the run's handler has, so this second click starts a new run
    // rather than stopping the first.
    session.ClickConvert();
    EXPECT_EQ(session.prompts.overwritePrompts, c.prompts);
    EXPECT_EQ(session.prompts.finishTexts.size(), 2);  // a skipped entry still finishes
    // Auto-naming appends "(1).3gp" to the taken name. The first run writes clip.3gp(1).3gp; the
    // second finds both clip.3gp and that name taken and writes clip.3gp(1).3gp(1).3gp.
    for (const char* name : c.converted) ExpectValid3gp(out / name, 1);
    // Ignore and AutoName leave the original bytes in place; Overwrite replaces them with a real
    // 3GP.
    EXPECT_EQ(ReadFileBytes(out / "clip.3gp") == "old", c.oldKept);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++files;
    // One entry, or three with AutoName. Any extra file, such as a leftover partial output,
    // changes the count.
    EXPECT_EQ(files, 1 + (c.button == Button::AutoName ? 2 : 0));
  }
}

// Two sources with the same base name in different folders want the same output name in one run.
// The second is prompted once and auto-named, and each output is checked against the number its
// source was created with.
TEST_F(RunTest, SameNameInTwoFoldersMeetsTheFirstOutput) {
  MainWindowSession session(ProgramFolder());
  session.Queue(Source("one/clip.avi", MediaKind::Avi, 1));
  session.Queue(Source("two/clip.mkv", MediaKind::Mkv, 2));
  const fs::path out = dir / "out";
  session.SetOutputFolder(out.string());
  session.prompts.answerOverwrite = [](TfrmOverWrite& prompt) {
    Press(prompt, Button::AutoName, false);
  };
  session.ClickConvert();
  EXPECT_EQ(session.prompts.overwritePrompts, 1);
  ExpectValid3gp(out / "clip.3gp", 1);
  ExpectValid3gp(out / "clip.3gp(1).3gp", 2);
}

// The source already sits in the output folder under the output's own name, so a straight
// conversion would write over its own input. It must be auto-named instead, without a prompt.
TEST_F(RunTest, SourceThatIsItsOwnOutputIsNeverOverwritten) {
  const fs::path out = dir / "out";
  const fs::path source = Source("out/own.3gp", MediaKind::ThreeGp, 1);
  const std::string before = ReadFileBytes(source);
  MainWindowSession session(ProgramFolder());
  // Even with "overwrite every clash" remembered, and through another spelling
  // of the same folder.
  session.window().Run().SetOverwritePolicy(4);
  session.Queue(source);
  // The ".." and the trailing slash spell the same folder differently, so a plain string
  // comparison of the two paths would not see the clash.
  session.SetOutputFolder((dir / "out" / ".." / "out").string() + "/");
  session.ClickConvert();
  EXPECT_EQ(ReadFileBytes(source), before);
  // Zero prompts: this clash is settled before the prompt is reached, not by answering it.
  EXPECT_EQ(session.prompts.overwritePrompts, 0);
  ExpectValid3gp(out / "own.3gp(1).3gp", 1);
  // The error texts are joined into the failure message so a failing run shows what the error
  // display said.
  EXPECT_TRUE(session.errors.isEmpty()) << session.errors.join("\n").toStdString();
}

// Overwrite keeps the earlier file until the new one is complete: a source
// the encoder cannot read, or an encoder killed half-way, leaves it byte for
// byte; a good source replaces it.
TEST_F(RunTest, OverwriteKeepsTheEarlierFileUnlessTheNewOneIsComplete) {
  const std::string program = ProgramFolder();
  fs::create_directories(dir / "in" / "bad");
  // A file made of one repeated byte under an .avi name gives the encoder nothing it can read.
  WriteFileBytes(dir / "in" / "bad" / "clip.avi", std::string(8192, '\x5a'));
  const fs::path good = Source("in/good/clip.avi", MediaKind::Avi);
  std::string earlier(20000, '\0');
  // A varied pattern, rather than one repeated value, means a truncated or partly rewritten file
  // cannot compare equal by chance.
  for (size_t i = 0; i < earlier.size(); ++i) earlier[i] = static_cast<char>(i * 7 % 251);
  struct Case {
    const char* name;
    fs::path source;
    bool killed;  // the encoder is killed once it has written part of the new file
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"unreadable", dir / "in" / "bad" / "clip.avi", false, false},
      {"killed", dir / "in" / "slow" / "clip.mp4", true, false},
      {"good", good, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / ("over-" + std::string(c.name));
    fs::create_directories(out);
    WriteFileBytes(out / "clip.3gp", earlier);
    MainWindowSession session(program);
    std::unique_ptr<FifoFeeder> feeder;
    if (c.killed) {
      // The feed is held, so the last piece is withheld until Release and the encoder cannot
      // finish before it is killed.
      feeder = SlowSource(c.source, /*hold=*/true);
      // Once the bar reaches 10 the encoder is running and writing. The kill is posted, so it runs
      // inside the run's wait; SIGKILL gives the encoder no chance to clean up.
      session.WhenStatus([](const auto& s) { return s.bar >= 10; },
                         [] {
                           for (pid_t encoder : EncoderChildren()) ::kill(encoder, SIGKILL);
                         });
    }
    session.Queue(c.source);
    session.SetOutputFolder(out.string());
    session.prompts.answerOverwrite = [](TfrmOverWrite& prompt) {
      Press(prompt, Button::Overwrite, false);
    };
    session.ClickConvert();
    // Releasing after the run lets the feeder thread stop, and its destructor then joins it.
    if (feeder) feeder->Release();
    EXPECT_EQ(session.prompts.overwritePrompts, 1);
    ASSERT_EQ(session.prompts.finishTexts.size(), 1);
    // The finish text names the clip only when its conversion did not replace the file.
    EXPECT_EQ(session.prompts.finishTexts[0].contains("clip."), !c.replaced);
    if (c.replaced)
      ExpectValid3gp(out / "clip.3gp", 1);
    else
      EXPECT_TRUE(ReadFileBytes(out / "clip.3gp") == earlier);  // byte for byte
    int files = 0;  // nothing left beside it, even by an encoder killed outright
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++files;
    EXPECT_EQ(files, 1);
  }
}

}  // namespace
