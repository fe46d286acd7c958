// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// One finished run of a program: wall time, processor time (user + system,
// from wait4) and peak memory.
struct Sample {
  double seconds = 0;
  double processorSeconds = 0;
  long maxKilobytes = 0;
};

// Runs a command to its end and returns its output and standard error;
// throws when it fails.
std::string RunChecked(const std::vector<std::string>& argv, Sample* sample = nullptr);

double Median(std::vector<double> v);

// a followed by b: one command line from its parts.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b);

// SSIM of an output (through outputFilters) against the source made into the
// picture the output aims at (through reference: timing, frame rate step and
// shaping filters).
double Ssim(const std::string& output, const std::string& outputFilters,
            const std::vector<std::string>& sourceInput, const std::string& reference);

// The load average over the last minute.
double LoadAverage();
