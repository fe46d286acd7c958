// SPDX-License-Identifier: GPL-3.0-or-later
// Every way an entry ends, told as what it is: stopped from elsewhere, failed
// in the user's language, and encoders that leave processes behind.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/UnitMain.h"
#include "engine/RunReport.h"
#include "tests/run/RunTestBase.h"
#include "services/PathText.h"

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

// The program folder with a shell script in the encoder's place. The script
// gets the encoder's words; $out is the output path, the last of them.
std::string ProgramWithStandIn(const fs::path& where, const std::string& body) {
  const std::string program = MakeProgramFolder(where, /*withEncoder=*/false);
  const fs::path script = fs::path(program) / "libm9s";
  WriteFileBytes(script, "#!/bin/sh\nfor out; do :; done\n" + body);
  fs::permissions(script, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  return program;
}

pid_t ReadPid(const fs::path& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

std::string LanguageConfig(int language) {
  return "[common]\nlanguage=" + std::to_string(language) + "\n";
}

TEST_F(RunTest, EncoderStoppedFromElsewhereIsReportedAsStoppedEarly) {
  MainWindowSession session(ProgramFolder());
  const fs::path slow = dir / "in" / "slow.mp4";
  auto feeder = SlowSource(slow, /*hold=*/false);
  session.Queue(slow);
  const fs::path out = dir / "out";
  session.SetOutputFolder(out.string());
  // A system shutdown or a user's kill: SIGTERM, not our Stop.
  session.WhenStatus([](const auto& s) { return s.bar >= 10; },
                     [] {
                       for (pid_t encoder : EncoderChildren()) ::kill(encoder, SIGTERM);
                     });
  session.ClickConvert();
  EXPECT_EQ(session.window().Run().Report().Count(EntryOutcome::StoppedEarly), 1);
  EXPECT_EQ(session.window().Run().Report().Count(EntryOutcome::Converted), 0);
  ASSERT_EQ(session.prompts.finishTexts.size(), 1);
  const QStringList lines = session.prompts.finishTexts[0].split("\r\n");
  ASSERT_GE(lines.size(), 5) << lines.join("\n").toStdString();
  EXPECT_EQ(lines[1], "0 of 1 files were converted.");
  EXPECT_TRUE(lines[4].startsWith("slow.mp4: Stopped early at 00:00:0")) << lines[4].toStdString();
  EXPECT_TRUE(lines[4].endsWith(" of 00:00:04; the partial file is kept."))
      << lines[4].toStdString();
  const auto partial = ProbeMedia(out / "slow.3gp");
  ASSERT_TRUE(partial.has_value());
  EXPECT_GT(partial->durationSeconds, 0);
  EXPECT_LT(partial->durationSeconds, 3.5);
}

// A missing file, an unreadable file and a good one, in each language: each
// failed file named once, with its reason in that language.
TEST_F(RunTest, FinishTextNamesEachFailedFileOnceInTheUsersLanguage) {
  fs::create_directories(dir / "in");
  WriteFileBytes(dir / "in" / "broken.avi", std::string(8192, '\x5a'));
  const fs::path good = Source("in/good.avi", MediaKind::Avi);
  struct Case {
    int language;
    const char* converted;
    const char* missing;
    std::vector<QString> unreadable;  // libm9s without its own code for it says only "failed"
  };
  const std::vector<Case> cases = {
      {2,
       "1 of 3 files were converted.",
       "The file does not exist.",
       {"The file cannot be read, or it holds no picture or sound to convert.",
        "The encoder could not convert this file."}},
      {1,
       "已转换 1 个文件，共 3 个。",
       "文件不存在。",
       {"无法读取该文件，或其中没有可转换的图像或声音。", "编码器无法转换此文件。"}},
      {3,
       "1 個のファイルを変換しました（全 3 個中）。",
       "ファイルが存在しません。",
       {"ファイルを読み込めないか、変換できる映像や音声が含まれていません。",
        "エンコーダーはこのファイルを変換できませんでした。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const fs::path where = dir / ("prog" + std::to_string(c.language));
    const std::string program = MakeProgramFolder(where);
    WriteFileBytes(where / "config.ini", LanguageConfig(c.language));
    MainWindowSession session(program);
    session.Queue(dir / "in" / "missing.avi");
    session.Queue(dir / "in" / "broken.avi");
    session.Queue(good);
    session.SetOutputFolder((dir / ("out" + std::to_string(c.language))).string());
    session.ClickConvert();
    ASSERT_EQ(session.prompts.finishTexts.size(), 1);
    const QString text = session.prompts.finishTexts[0];
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 8) << text.toStdString();
    EXPECT_EQ(lines[1], QString::fromUtf8(c.converted));
    EXPECT_EQ(lines[4], "missing.avi: " + QString::fromUtf8(c.missing));
    EXPECT_TRUE(lines[5] == "broken.avi: " + c.unreadable[0] ||
                lines[5] == "broken.avi: " + c.unreadable[1])
        << lines[5].toStdString();
    EXPECT_EQ(text.count("missing.avi"), 1);
    EXPECT_EQ(text.count("broken.avi"), 1);
    EXPECT_FALSE(text.contains("good.avi"));
    ExpectValid3gp(dir / ("out" + std::to_string(c.language)) / "good.3gp", 1);
  }
}

// An encoder that leaves a child writing to its output: the run ends soon
// after the encoder's own end, and Stop ends both.
TEST_F(RunTest, AWriterLeftBehindByTheEncoderHoldsNeitherTheRunNorStop) {
  const std::string writer =
      "( while :; do echo ffmpeg_release_time=1.0=ffmpeg_release_time; sleep 0.02; done ) &\n"
      "echo $! > \"$out.writer\"\n";
  struct Case {
    const char* name;
    std::string body;
    bool stop;
  };
  const std::vector<Case> cases = {
      {"ends", writer + "sleep 0.5\ndate +%s%N > \"$out.ended\"\nexit 0\n", false},
      {"stopped", writer + "echo $$ > \"$out.encoder\"\nexec sleep 60\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = ProgramWithStandIn(dir / ("prog-" + std::string(c.name)), c.body);
    MainWindowSession session(program);
    session.Queue(Source("in/clip.avi", MediaKind::Avi));
    const fs::path out = dir / ("out-" + std::string(c.name));
    session.SetOutputFolder(out.string());
    auto stopped = std::chrono::steady_clock::now();
    if (c.stop)
      session.WhenStatus([](const auto& s) { return s.text.contains("1/1"); },
                         [&] {
                           stopped = std::chrono::steady_clock::now();
                           session.ClickConvert();
                         });
    session.ClickConvert();
    const auto finished = std::chrono::steady_clock::now();
    const auto wallFinished = std::chrono::system_clock::now();
    ASSERT_EQ(session.prompts.finishTexts.size(), 1);
    const pid_t writerPid = ReadPid(out / "clip.3gp.writer");
    ASSERT_GT(writerPid, 0);
    if (c.stop) {
      const pid_t encoder = ReadPid(out / "clip.3gp.encoder");
      // Stop waits a second for "quit", then ends the group.
      EXPECT_LT(finished - stopped, std::chrono::milliseconds(2000));
      EXPECT_TRUE(WaitFor([&] { return ProcessGone(encoder) && ProcessGone(writerPid); },
                          milliseconds(2000)));
      EXPECT_EQ(session.window().Run().Report().Count(EntryOutcome::Stopped), 1);
    } else {
      std::ifstream stamp(out / "clip.3gp.ended");
      long long endedNs = 0;
      stamp >> endedNs;
      const auto ended = std::chrono::system_clock::time_point(
          std::chrono::duration_cast<std::chrono::system_clock::duration>(
              std::chrono::nanoseconds(endedNs)));
      EXPECT_LT(wallFinished - ended, std::chrono::milliseconds(2000));
      ::kill(writerPid, SIGKILL);  // left behind, and not ours to end
    }
  }
}

// Each entry's progress starts afresh: the second source's length is
// unknown, so it shows neither the first one's duration nor a bar at 99.
TEST_F(RunTest, ProgressStartsAfreshForAnEntryOfUnknownLength) {
  const std::string body =
      "case \"$out\" in */known.3gp) echo "
      "ffmpeg_release_duration=00:00:03.00=ffmpeg_release_duration;; "
      "esac\n"
      "for t in 1.0 2.0 3.0; do echo ffmpeg_release_time=$t=ffmpeg_release_time; sleep 0.05; "
      "done\n";
  MainWindowSession session(ProgramWithStandIn(dir / "prog-progress", body));
  session.Queue(Source("in/known.avi", MediaKind::Avi));
  session.Queue(Source("in/unknown.avi", MediaKind::Avi));
  session.SetOutputFolder((dir / "out").string());
  session.ClickConvert();
  bool sawFirst = false, sawSecond = false;
  for (const auto& sample : session.samples) {
    if (sample.text.contains("1/2")) {
      sawFirst = true;
      EXPECT_TRUE(sample.text.contains("[-00:00:03]")) << sample.text.toStdString();
    }
    if (sample.text.contains("2/2")) {
      sawSecond = true;
      EXPECT_TRUE(sample.text.contains("[-00:00:01]")) << sample.text.toStdString();
      EXPECT_EQ(sample.bar, 0) << sample.text.toStdString();
    }
  }
  EXPECT_TRUE(sawFirst);
  EXPECT_TRUE(sawSecond);
}

}  // namespace
