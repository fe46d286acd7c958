// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncoderContract.h"
#include "engine/EncoderProgress.h"
#include "tests/encoder/EncoderRun.h"
#include "tests/encoder/OutputInspection.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr double kLongSeconds = 60.0;

// One long source shared by the tests here: it takes the encoder several
// seconds at the largest picture size.
class EncoderLongRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    MakeMedia(Source(), MediaKind::Avi, kLongSeconds, {}, {.width = 1280, .height = 720});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::filesystem::path Source() { return *dir_ / "long.avi"; }
  static std::filesystem::path Out(const std::string& name) { return *dir_ / name; }
  static EncoderArgs SlowArgs(const std::string& out) {
    return EncoderArgs(Source(), Out(out))
        .Set("-s", "1408x1152")
        .Set("-b", "512k")
        .Set("-r", "29.97");
  }

  // Starts the encoder, waits until it has really converted for a second,
  // then asks it to stop; returns the exit code and how long the stop took.
  static std::pair<int, std::chrono::milliseconds> StopAfterOneSecond(
      const std::function<void(ChildProcess&)>& ask, const std::string& out) {
    ChildProcess child(SlowArgs(out).args);
    EXPECT_TRUE(child.WaitForOutput(
        [](const std::string& o) { return o.find("=ffmpeg_release_time") != std::string::npos; },
        60s));
    child.WaitForOutput([](const std::string&) { return false; }, 1s);
    EXPECT_TRUE(child.Running()) << "the source converted too fast for a stop test";
    const auto asked = ChildProcess::Clock::now();
    ask(child);
    auto code = child.Wait(10s);
    EXPECT_TRUE(code.has_value());
    return {code.value_or(-1),
            std::chrono::duration_cast<std::chrono::milliseconds>(child.EndedAt() - asked)};
  }

  static TempDir* dir_;
};

TempDir* EncoderLongRun::dir_ = nullptr;

double TimeValue(const std::string& line) {
  return std::stod(ExtractMarkedValue(line, kTimeMarkerOpen, kTimeMarkerClose));
}

// What the kernel shows of a process in /proc.
std::string ProcText(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every thread of the process is sleeping in a blocking call.
bool AllThreadsAsleep(pid_t pid) {
  std::error_code error;
  size_t threads = 0;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const std::string stat = ProcText(pid, "task/" + task.path().filename().string() + "/stat");
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'S')
      return false;
    ++threads;
  }
  return !error && threads > 0;
}

// The process holds the file open.
bool HasOpen(pid_t pid, const std::filesystem::path& file) {
  std::error_code error;
  for (const auto& fd :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
    if (std::filesystem::read_symlink(fd.path(), error) == file) return true;
  return false;
}

// The bytes the process has read so far, from any file.
int64_t BytesRead(pid_t pid) {
  const std::string io = ProcText(pid, "io");
  const size_t at = io.find("rchar:");
  return at == std::string::npos ? -1 : std::stoll(io.substr(at + 6));
}

}  // namespace

TEST_F(EncoderLongRun, markersReportDurationFirstThenRisingTimesOftenEnough) {
  auto result = RunEncoder(SlowArgs("markers.3gp"));
  ASSERT_EQ(0, result.exitCode) << result.err;
  ASSERT_FALSE(result.lines.empty());
  const auto& first = result.lines.front();
  ASSERT_NE(std::string::npos, first.text.find("ffmpeg_release_duration=")) << first.text;
  const std::string duration =
      ExtractMarkedValue(first.text, kDurationMarkerOpen, kDurationMarkerClose);
  EXPECT_EQ(static_cast<int64_t>(kLongSeconds), ParseClockText(duration)) << duration;

  std::vector<ChildProcess::Line> times;
  for (const auto& line : result.lines) {
    if (line.text.find("ffmpeg_release_time=") == std::string::npos) continue;
    EXPECT_TRUE(line.text.starts_with("ffmpeg_release_time=") &&
                line.text.ends_with("=ffmpeg_release_time"))
        << line.text;
    times.push_back(line);
  }
  ASSERT_GE(times.size(), 3u);
  const auto span = times.back().arrived - times.front().arrived;
  ASSERT_GT(span, 2s) << "the conversion was too quick to judge the marker rate";
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(TimeValue(times[i].text), TimeValue(times[i - 1].text));
    // Markers come every 250 ms of encoding; the bound leaves room for a busy machine.
    EXPECT_LE(times[i].arrived - times[i - 1].arrived, 1s) << "gap before " << times[i].text;
  }
  EXPECT_GT(TimeValue(times.back().text), TimeValue(times.front().text));
  EXPECT_NEAR(kLongSeconds, TimeValue(times.back().text), 0.5);
  // Markers come a few times a second, not once per frame.
  EXPECT_LT(times.size(), static_cast<size_t>(kLongSeconds * 29.97 / 2));
}

TEST_F(EncoderLongRun, quitOnInputOrSigtermEndsPromptlyWithAPlayableFile) {
  const std::pair<const char*, std::function<void(ChildProcess&)>> ways[] = {
      {"quit.3gp", [](ChildProcess& c) { c.WriteInput("some other text\nquit\n"); }},
      {"term.3gp", [](ChildProcess& c) { c.Signal(SIGTERM); }},
      {"int.3gp", [](ChildProcess& c) { c.Signal(SIGINT); }},
  };
  for (const auto& [name, ask] : ways) {
    SCOPED_TRACE(name);
    auto [code, took] = StopAfterOneSecond(ask, name);
    EXPECT_EQ(ExitCode(EncoderExit::StoppedEarly), code);
    EXPECT_LT(took, 1s);
    std::string error;
    auto info = ProbeMedia(Out(name), &error);
    ASSERT_TRUE(info) << error;
    EXPECT_GT(info->durationSeconds, 0.0);
    EXPECT_LT(info->durationSeconds, kLongSeconds - 1);
    EXPECT_EQ("mpeg4", info->videoCodec);
    EXPECT_EQ("aac", info->audioCodec);
    const auto boxes = TopLevelBoxes(Out(name));
    EXPECT_LT(std::find(boxes.begin(), boxes.end(), "moov"),
              std::find(boxes.begin(), boxes.end(), "mdat"));
  }
}

TEST_F(EncoderLongRun, endOfInputIsNoStop) {
  ChildProcess child(EncoderArgs(Source(), Out("eof.3gp")).args);
  child.CloseInput();
  auto code = child.Wait(120s);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(0, *code) << child.Error();
  auto info = ProbeMedia(Out("eof.3gp"));
  ASSERT_TRUE(info);
  EXPECT_NEAR(kLongSeconds, info->durationSeconds, 0.5);
}

// A source that stalls (a pipe whose writer keeps it open but sends nothing
// more) still stops within a second on every kind of request, before the
// first byte or after some of it was converted; what was converted plays and
// an output that nothing was converted for stays as it was.
TEST(EncoderStop, aStalledSourceStopsWithinASecondOnEveryRequest) {
  TempDir dir;
  MakeMediaWith(dir / "part.ts", 4.0, {}, {},
                {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "mpegts"});
  const auto partSize = static_cast<int64_t>(std::filesystem::file_size(dir / "part.ts"));
  const auto source = dir / "stalled.ts";
  ASSERT_EQ(0, ::mkfifo(source.c_str(), 0600));
  struct Way {
    const char* name;
    std::function<void(ChildProcess&)> ask;  // given the encoder or its parent
    bool throughParent;
  };
  const Way ways[] = {
      {"quit", [](ChildProcess& c) { c.WriteInput("quit\n"); }, false},
      {"SIGTERM", [](ChildProcess& c) { c.Signal(SIGTERM); }, false},
      {"SIGINT", [](ChildProcess& c) { c.Signal(SIGINT); }, false},
      {"parent's death", [](ChildProcess& c) { c.Signal(SIGKILL); }, true},
  };
  // The encoder's orphan comes back to this process, which can then see how it ended.
  ASSERT_EQ(0, ::prctl(PR_SET_CHILD_SUBREAPER, 1));
  struct EndSubreaper {
    ~EndSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  } endSubreaper;
  for (const bool sent : {false, true}) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.name) + (sent ? " after some data" : " before any data"));
      const auto out = dir / "out.3gp";
      WriteFileBytes(out, "");  // the program's placeholder
      // The writer sends the whole part (or nothing), then holds the pipe open.
      ChildProcess writer({"/bin/sh", "-c",
                           "exec >\"$1\"; [ -z \"$2\" ] || cat \"$2\"; exec sleep 600", "sh",
                           source.string(), sent ? (dir / "part.ts").string() : ""});
      EncoderArgs args(source, out);
      std::vector<std::string> argv = args.args;
      if (way.throughParent)
        argv.insert(argv.begin(), {"/bin/sh", "-c", "\"$@\" & echo pid=$!; wait", "sh"});
      ChildProcess child(argv);
      pid_t encoder = child.pid();
      if (way.throughParent) {
        ASSERT_TRUE(
            child.WaitForOutput([](auto& o) { return o.find('\n') != std::string::npos; }, 10s));
        encoder = std::stoi(child.Output().substr(child.Output().find("pid=") + 4));
      }
      // The encoder reads the source, everything sent was read, and it has
      // nothing left to do.
      ASSERT_TRUE(child.WaitForOutput(
          [&](const std::string&) {
            return HasOpen(encoder, source) && ProcText(writer.pid(), "comm") == "sleep\n" &&
                   BytesRead(encoder) >= (sent ? partSize : 0) && AllThreadsAsleep(encoder);
          },
          30s));
      const auto asked = ChildProcess::Clock::now();
      way.ask(child);
      std::optional<int> code;
      ChildProcess::Clock::time_point ended;
      if (way.throughParent) {
        child.Wait(10s);
        int status = 0;
        for (int i = 0; i < 1000 && ::waitpid(encoder, &status, WNOHANG) == 0; ++i)
          std::this_thread::sleep_for(10ms);
        ended = ChildProcess::Clock::now();
        if (WIFEXITED(status)) code = WEXITSTATUS(status);
      } else {
        code = child.Wait(10s);
        ended = child.EndedAt();
      }
      ASSERT_TRUE(code.has_value());
      EXPECT_EQ(ExitCode(EncoderExit::StoppedEarly), *code);
      EXPECT_LT(ended - asked, 1s);
      if (sent) {
        std::string error;
        const auto info = ProbeMedia(out, &error);
        ASSERT_TRUE(info) << error;
        EXPECT_EQ("mpeg4", info->videoCodec);
        EXPECT_GE(info->durationSeconds, 1.5);
      } else {
        EXPECT_EQ("", ReadFileBytes(out));  // nothing converted, nothing replaced
      }
    }
  }
}
