// SPDX-License-Identifier: GPL-3.0-or-later
// Converts one 60 s 640x480 25 fps H.264+AAC source with the whole program
// (offscreen main window, runner, run, progress) and with libm9s alone,
// alternating, and prints the median wall-time ratio and the program's own
// processor time as a share of the encoder's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include "app/UnitMain.h"
#include "bench/app/NoPrompts.h"
#include "common/Unit_common.h"
#include "engine/CommandLine.h"
#include "platform/ShellWords.h"
#include "services/PathText.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Converts a timeval to seconds as a double, for example 2 s and 500000 µs to 2.5.
double Seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }
// Adds user and system time, so both the own and the encoder figures count the two together.
double Cpu(const rusage& u) { return Seconds(u.ru_utime) + Seconds(u.ru_stime); }

// Runs words[0] by its full path, because execv does not search PATH, and waits for it to end. It
// returns the child's exit code, 127 when exec itself failed, or 128 when the child did not exit
// normally (for example when a signal ended it).
int Spawn(const std::vector<std::string>& words, rusage* usage) {
  std::vector<char*> argv;
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);  // the child must not write our buffered lines again
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's output is thrown away so that its messages never mix with the round lines.
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    freopen("/dev/null", "r", stdin);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  // wait4 fills usage with the reaped child's processor time, which is how an alone sample gets
  // its encoder time.
  wait4(pid, &status, 0, usage);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// One timed conversion; alone runs leave ownCpu at 0, and only whole runs fill it.
struct Sample {
  double wall = 0;
  double ownCpu = 0;
  double encoderCpu = 0;
};

// Takes the upper middle element when the count is even and needs a non-empty vector; with five
// rounds it is index 2 of the sorted five.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is built, so the window needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = fs::temp_directory_path() / "velbrin-bench-app";
  fs::create_directories(work / "prog");
  fs::create_directories(work / "out");
  // Every file but config.ini is copied over any earlier copy, so the work directory can be reused
  // from one bench run to the next.
  for (const auto& entry : fs::directory_iterator(VELBRIN_PROGRAM_DIR)) {
    if (entry.path().filename() == "config.ini") continue;
    fs::copy(entry.path(), work / "prog" / entry.path().filename(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  const fs::path source = work / "source.mp4";
  // The work directory is never removed, so the source is made once and reused by later bench
  // runs.
  if (!fs::exists(source)) {
    rusage unused{};
    const int made = Spawn({"/usr/bin/ffmpeg",
                            "-nostdin",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            "testsrc2=size=640x480:rate=25",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=frequency=440:sample_rate=44100",
                            "-ac",
                            "2",
                            "-t",
                            "60",
                            "-c:v",
                            "libx264",
                            "-pix_fmt",
                            "yuv420p",
                            "-c:a",
                            "aac",
                            source.string()},
                           &unused);
    if (made != 0) {
      std::fprintf(stderr, "ffmpeg could not make the source\n");
      return 1;
    }
  }
  // The program directory with a trailing slash, the form both TfrmCommon and BuildCommandLine
  // receive here.
  const std::string program = (work / "prog").string() + "/";
  const fs::path output = work / "out" / "source.3gp";
  TfrmCommon common(program);
  // The global must point at common before the window is built; it is cleared at the end, before
  // common is destroyed.
  frmCommon = &common;
  NoPrompts prompts;
  TfrmMain window(MainServices{.prompts = &prompts});
  window.show();
  window.AddFileToList(PathToText(source.string()));
  window.findChild<QLineEdit*>("editOutputFolder")->setText(PathToText((work / "out").string()));
  window.Run().SetOverwritePolicy(4);  // overwrite every earlier result without asking

  // The alone command comes from the default ConversionSettings with the same program directory,
  // source and output, split into argv words.
  const auto words = SplitShellWords(
      BuildCommandLine(program, ConversionSettings{}, source.string(), output.string()));
  std::vector<Sample> whole, alone;
  // Each round runs whole and then alone, so changes in machine load fall on both sides alike.
  for (int round = 0; round < 5; ++round) {
    {
      rusage self0{}, child0{}, self1{}, child1{};
      getrusage(RUSAGE_SELF, &self0);
      getrusage(RUSAGE_CHILDREN, &child0);
      const auto start = Clock::now();
      // The timing around trigger counts on the conversion ending before trigger returns.
      window.findChild<QAction*>("ActionConvertNow")->trigger();
      const auto end = Clock::now();
      getrusage(RUSAGE_SELF, &self1);
      // RUSAGE_CHILDREN counts only children already waited for, so the encoder's time appears
      // here once the conversion has reaped it.
      getrusage(RUSAGE_CHILDREN, &child1);
      whole.push_back({std::chrono::duration<double>(end - start).count(), Cpu(self1) - Cpu(self0),
                       Cpu(child1) - Cpu(child0)});
    }
    {
      // The whole run left its file at output; removing it gives the alone run the same starting
      // point.
      fs::remove(output);
      rusage usage{};
      const auto start = Clock::now();
      Spawn(*words, &usage);
      const auto end = Clock::now();
      alone.push_back({std::chrono::duration<double>(end - start).count(), 0, Cpu(usage)});
    }
    std::printf("round %d: whole %.3f s (own cpu %.3f s, encoder cpu %.3f s), alone %.3f s\n",
                round + 1, whole.back().wall, whole.back().ownCpu, whole.back().encoderCpu,
                alone.back().wall);
  }
  std::vector<double> wallWhole, wallAlone, share;
  for (const auto& s : whole) {
    wallWhole.push_back(s.wall);
    // For example, 0.5 s of own time over 40 s of encoder time gives a share of 0.0125, under the
    // 0.02 goal.
    share.push_back(s.ownCpu / s.encoderCpu);
  }
  for (const auto& s : alone) wallAlone.push_back(s.wall);
  // A ratio of medians, for example 41.0 s over 40.0 s gives 1.025, within 1.03.
  std::printf("median wall: whole %.3f s, alone %.3f s, ratio %.3f (goal <= 1.03)\n",
              Median(wallWhole), Median(wallAlone), Median(wallWhole) / Median(wallAlone));
  std::printf("median own cpu / encoder cpu: %.4f (goal < 0.02)\n", Median(share));
  frmCommon = nullptr;
  return 0;
}
