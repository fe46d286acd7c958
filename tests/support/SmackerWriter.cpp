// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/LegacyMedia.h"

#include "tests/support/TempDir.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Smacker's trees are read least significant bit first.
class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (1 << (used_ % 8)));
      ++used_;
    }
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int used_ = 0;
};

// A block-type value: fill (3), a run of 2048 blocks (index 63), colour 0.
constexpr uint32_t kFillWholePicture = 3 | (63 << 2) | (0 << 8);

// The four header trees: the mono-map, mono-colour and full trees are absent
// (no block uses them); the type tree holds one leaf, so every block-type code
// is zero bits long and one code fills the whole picture.
std::string HeaderTrees() {
  BitWriter bits;
  bits.Put(0, 1);  // no mono-map tree
  bits.Put(0, 1);  // no mono-colour tree
  bits.Put(0, 1);  // no full-block tree
  bits.Put(1, 1);  // the type tree
  for (int half = 0; half < 2; ++half) {
    bits.Put(1, 1);  // the byte tree is present
    bits.Put(0, 1);  // a single leaf
    bits.Put((kFillWholePicture >> (8 * half)) & 0xFF, 8);
    bits.Put(0, 1);  // end of the byte tree
  }
  for (uint32_t escape : {0x0100u, 0x0200u, 0x0300u}) bits.Put(escape, 16);
  bits.Put(0, 1);  // the big tree: one leaf made of the two bytes
  bits.Put(0, 1);  // end of the big tree
  std::string trees = bits.Bytes();
  trees.resize((trees.size() + 3) / 4 * 4, '\0');
  return trees;
}

// Palette chunk: entry 0 becomes the grey of that level (0..63), the other
// 255 entries are kept. Its first byte is its length in units of 4 bytes.
std::string PaletteChunk(int level) {
  std::string chunk(1, '\0');
  for (int i = 0; i < 3; ++i) chunk.push_back(static_cast<char>(level & 0x3F));
  chunk.push_back(static_cast<char>(0x80 | 127));  // skip 128 entries
  chunk.push_back(static_cast<char>(0x80 | 126));  // skip 127 entries
  chunk.resize((chunk.size() + 3) / 4 * 4, '\0');
  chunk[0] = static_cast<char>(chunk.size() / 4);
  return chunk;
}

// 16-bit mono PCM of a 440 Hz tone for one frame, after the chunk's length.
std::string SoundChunk(int frame, int samples, int sampleRate) {
  std::string chunk;
  PutLe(chunk, static_cast<uint32_t>(4 + 2 * samples), 4);
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(frame * samples + i) / sampleRate;
    const auto value = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * t));
    PutLe(chunk, static_cast<uint16_t>(value), 2);
  }
  return chunk;
}

}  // namespace

void MakeSmacker(const std::filesystem::path& path, const SmackerShape& shape) {
  if (shape.width % 4 || shape.height % 4 || shape.frames <= 0 || shape.millisecondsPerFrame <= 0)
    throw std::invalid_argument("not a Smacker shape");
  const bool sound = shape.sampleRate > 0;
  const int samples = sound ? shape.sampleRate * shape.millisecondsPerFrame / 1000 : 0;
  const std::string trees = HeaderTrees();

  std::string sizes, types, frames;
  for (int f = 0; f < shape.frames; ++f) {
    std::string frame = PaletteChunk(f * 63 / std::max(1, shape.frames - 1));
    if (sound) frame += SoundChunk(f, samples, shape.sampleRate);
    // The video chunk needs at least one byte; a frame's size is a multiple of 4.
    frame.push_back('\0');
    frame.resize((frame.size() + 3) / 4 * 4, '\0');
    PutLe(sizes, static_cast<uint32_t>(frame.size()) | (f == 0 ? 1 : 0), 4);  // bit 0: key frame
    PutLe(types, 1 | (sound ? 2 : 0), 1);  // bit 0: palette, bit 1: sound track 0
    frames += frame;
  }

  std::string file = "SMK2";
  PutLe(file, shape.width, 4);
  PutLe(file, shape.height, 4);
  PutLe(file, shape.frames, 4);
  PutLe(file, shape.millisecondsPerFrame, 4);  // positive: milliseconds per frame
  PutLe(file, 0, 4);                           // no ring frame, not interlaced
  for (int track = 0; track < 7; ++track) PutLe(file, track == 0 ? 4 + 2 * samples : 0, 4);
  PutLe(file, static_cast<uint32_t>(trees.size()), 4);
  for (int tree = 0; tree < 4; ++tree) PutLe(file, 4, 4);  // each tree's table: one entry
  for (int track = 0; track < 7; ++track) {
    PutLe(file, track == 0 && sound ? shape.sampleRate : 0, 3);
    PutLe(file, track == 0 && sound ? 0x40 | 0x20 : 0, 1);  // present, 16-bit, mono, raw
  }
  PutLe(file, 0, 4);
  WriteFileBytes(path, file + sizes + types + trees + frames);
}
