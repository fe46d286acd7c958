// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/MediaFixtures.h"

#include <filesystem>

// Writers for the two kinds that the converter reads but that no tool here
// writes: Nullsoft Streaming Video and Smacker. Each makes a small, valid file
// from the formats' public descriptions; FFmpeg's demuxers and decoders read it.

// An NSV file: the NSVf file header, then one frame per picture (an NSVs sync
// frame with the stream description at each key picture, a short 0xBEEF frame
// between them), each carrying its MPEG-4 Part 2 picture ('XVID') and its share
// of an MP3 sound. Both elementary streams are made with ffmpeg.
void MakeNsv(const std::filesystem::path& path, double seconds, const MediaShape& shape = {});

// A Smacker file (SMK2): header, frame sizes and types, one trivial Huffman
// tree that fills the picture with one palette colour, and per frame a palette
// chunk (a grey that brightens frame by frame), an optional chunk of 16-bit
// PCM sound (a tone) and the video chunk.
struct SmackerShape {
  int width = 160;  // multiples of 4
  int height = 120;
  int frames = 20;
  int millisecondsPerFrame = 100;
  int sampleRate = 22050;  // 0: no sound
};
void MakeSmacker(const std::filesystem::path& path, const SmackerShape& shape = {});
