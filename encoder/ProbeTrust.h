// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

struct AVFormatContext;

// What FFmpeg's probe found for a source.
struct ProbeGuess {
  std::string_view format;      // the demuxer's short name, e.g. "h263"
  std::string_view extensions;  // the demuxer's own, comma-separated
  int score = 0;                // FFmpeg's probe score, up to 100
  std::string_view fileName;
};

// True when the probe only guessed, with a low score, that the content is a
// bare elementary stream (no container) and the file's name says it is
// something else: random bytes named ".avi" that look a little like H.263.
// A stream named for what it is, or found with confidence, is believed.
bool IsUnfoundedGuess(const ProbeGuess& guess);
bool IsUnfoundedGuess(const AVFormatContext* input, std::string_view fileName);
