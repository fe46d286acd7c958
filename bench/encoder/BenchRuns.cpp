// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/encoder/BenchRuns.h"

#include "tests/support/ChildProcess.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

// Microseconds become the fractional part of the seconds.
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

}  // namespace

// Closes the child's input so commands reading it see end of file, then waits up to ten minutes.
// An empty result or a nonzero code throws with the first 400 characters of standard error. Wall
// time runs from before the spawn to the child's end.
std::string RunChecked(const std::vector<std::string>& argv, Sample* sample) {
  const auto start = ChildProcess::Clock::now();
  ChildProcess child(argv);
  child.CloseInput();
  auto code = child.Wait(std::chrono::minutes(10));
  if (!code || *code != 0)
    throw std::runtime_error(argv[0] + " failed: " + child.Error().substr(0, 400));
  const std::chrono::duration<double> took = child.EndedAt() - start;
  if (sample)
    *sample = {took.count(), Seconds(child.Usage().ru_utime) + Seconds(child.Usage().ru_stime),
               child.Usage().ru_maxrss};
  return child.Output() + child.Error();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Averages the two middle values for even sizes, for example {1,2,3,4} gives 2.5.
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

double Ssim(const std::string& output, const std::string& outputFilters,
            const std::vector<std::string>& sourceInput, const std::string& reference) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-hide_banner", "-i", output};
  argv.insert(argv.end(), sourceInput.begin(), sourceInput.end());
  argv.insert(argv.end(),
              {"-lavfi", "[1]" + reference + "[r];[0]" + outputFilters + "[o];[o][r]ssim", "-f",
               "null", "-"});
  const std::string text = RunChecked(argv);
  // The last "All:" is the SSIM filter's summary; text without it gives 0.
  const size_t at = text.rfind("All:");
  return at == std::string::npos ? 0 : std::stod(text.substr(at + 4));
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  // Stays -1 when /proc/loadavg cannot be read.
  double load = -1;
  in >> load;
  return load;
}
