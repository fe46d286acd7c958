// SPDX-License-Identifier: GPL-3.0-or-later
// The program's memory over repeated runs: a queue of N entries converted R
// times by an encoder stand-in that prints the markers of a one-second source
// and ends at once, so what grows is Velbrin's own; with "real", the real
// libm9s converts a one-second clip made by ffmpeg. Prints the resident size
// after each run and the growth per entry per run after the first.
//   bench_memory [entries=500] [runs=5] [real]
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include "app/UnitMain.h"
#include "bench/app/NoPrompts.h"
#include "common/Unit_common.h"
#include "services/PathText.h"

namespace fs = std::filesystem;

namespace {

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the heap holds in use, over every malloc arena.
long HeapInUseKiB() { return static_cast<long>(mallinfo2().uordblks / 1024); }

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

int main(int argc, char** argv) {
  const int entries = argc > 1 ? std::atoi(argv[1]) : 500;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const bool real = argc > 3 && std::string(argv[3]) == "real";
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path work = fs::temp_directory_path() / "velbrin-bench-memory";
  fs::remove_all(work);
  fs::create_directories(work / "prog" / "language");
  fs::create_directories(work / "src");
  fs::create_directories(work / "out");
  fs::copy(fs::path(VELBRIN_PROGRAM_DIR) / "language", work / "prog" / "language",
           fs::copy_options::recursive);
  const fs::path encoder = work / "prog" / "libm9s";
  const fs::path clip = work / "clip.mp4";
  if (real) {
    fs::copy(fs::path(VELBRIN_PROGRAM_DIR) / "libm9s", encoder);
    const std::string make =
        "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=320x240:rate=25 "
        "-f lavfi -i sine=sample_rate=44100 -t 1 -c:v mpeg4 -c:a aac " +
        clip.string();
    if (std::system(make.c_str()) != 0) return 1;
  } else {
    WriteFile(encoder,
              "#!/bin/sh\n"
              "echo ffmpeg_release_duration=00:00:01.00=ffmpeg_release_duration\n"
              "echo ffmpeg_release_time=0.50=ffmpeg_release_time\n"
              "echo ffmpeg_release_time=1.00=ffmpeg_release_time\n");
    ::chmod(encoder.c_str(), 0755);
  }

  TfrmCommon common((work / "prog").string() + "/");
  frmCommon = &common;
  NoPrompts prompts;
  TfrmMain window(MainServices{.prompts = &prompts});
  window.show();
  for (int i = 0; i < entries; ++i) {
    const fs::path source = work / "src" / ("clip" + std::to_string(i) + ".avi");
    if (real)
      fs::copy(clip, source);
    else
      WriteFile(source, "x");
    window.AddFileToList(PathToText(source.string()));
  }
  window.findChild<QLineEdit*>("editOutputFolder")->setText(PathToText((work / "out").string()));
  window.Run().SetOverwritePolicy(4);  // overwrite every earlier result without asking

  std::printf("queued: resident %ld KiB, heap in use %ld KiB\n", ResidentKiB(), HeapInUseKiB());
  long first = 0, last = 0, firstHeap = 0, lastHeap = 0;
  for (int run = 1; run <= runs; ++run) {
    window.findChild<QAction*>("ActionConvertNow")->trigger();
    last = ResidentKiB();
    lastHeap = HeapInUseKiB();
    if (run == 1) {
      first = last;
      firstHeap = lastHeap;
    }
    std::printf("run %d: resident %ld KiB, heap in use %ld KiB, %zu outputs\n", run, last, lastHeap,
                static_cast<size_t>(
                    std::distance(fs::directory_iterator(work / "out"), fs::directory_iterator())));
    std::fflush(stdout);
  }
  if (runs > 1)
    std::printf("growth after the first run, per entry per run: resident %.3f KiB, heap %.3f KiB\n",
                double(last - first) / entries / (runs - 1),
                double(lastHeap - firstHeap) / entries / (runs - 1));
  frmCommon = nullptr;
  fs::remove_all(work);
  return 0;
}
