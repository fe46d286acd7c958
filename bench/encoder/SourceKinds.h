// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// A kind of source that people convert, made with Debian's ffmpeg from its
// test pictures and a beeping tone.
struct SourceKind {
  std::string name;
  std::string file;  // its name in the bench's folder
  int seconds = 0;
  std::vector<std::string> picture;  // lavfi test picture and ffmpeg's output options
  bool turned = false;               // stored sideways with a quarter turn to show, as phones do
};

// The 60 s 640x480 H.264 source first, then the other kinds.
std::vector<SourceKind> SourceKinds();

// Makes the source in dir.
void MakeSource(const SourceKind& kind, const std::string& dir);

// The filters that turn the source into the picture libm9s aims at (read
// with -noautorotate), in libm9s's time line: fields joined, the frame rate
// step, then libm9s's own fitting rules: upright, the shape kept inside the
// output with bars.
std::string LibM9sReference(const std::string& source, int width, int height,
                            const std::string& rate);
