// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/LegacyMedia.h"

#include "tests/support/TempDir.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

struct Picture {
  std::string bytes;
  bool key = false;
};

// Cuts an MPEG-4 Part 2 elementary stream into pictures: each picture ends
// where a start code follows its VOP; the stream headers go with the first one.
std::vector<Picture> SplitPictures(const std::string& stream) {
  std::vector<Picture> pictures;
  size_t begin = 0;
  bool seenVop = false;
  bool key = false;
  for (size_t i = 0; i + 4 < stream.size(); ++i) {
    if (stream[i] != 0 || stream[i + 1] != 0 || stream[i + 2] != 1) continue;
    const auto code = static_cast<uint8_t>(stream[i + 3]);
    if (seenVop) {
      pictures.push_back({stream.substr(begin, i - begin), key});
      begin = i;
      seenVop = false;
    }
    if (code == 0xB6) {
      seenVop = true;
      key = (static_cast<uint8_t>(stream[i + 4]) >> 6) == 0;  // an I-VOP
    }
  }
  if (seenVop) pictures.push_back({stream.substr(begin), key});
  return pictures;
}

std::string TempStream(const std::filesystem::path& path, double seconds, MediaStreams streams,
                       const MediaShape& shape, const std::vector<std::string>& args,
                       const char* suffix) {
  const auto file = std::filesystem::path(path.string() + suffix);
  MakeMediaWith(file, seconds, streams, shape, args);
  std::string bytes = ReadFileBytes(file);
  std::filesystem::remove(file);
  if (bytes.empty()) throw std::runtime_error("ffmpeg made an empty " + file.string());
  return bytes;
}

}  // namespace

void MakeNsv(const std::filesystem::path& path, double seconds, const MediaShape& shape) {
  if (shape.frameRate <= 0 || shape.frameRate >= 0x80)
    throw std::invalid_argument("an NSV frame rate is a whole number below 128");
  const std::string video = TempStream(
      path, seconds, {.video = true, .audio = false}, shape,
      {"-c:v", "mpeg4", "-bf", "0", "-g", std::to_string(shape.frameRate), "-f", "m4v"}, ".m4v");
  // No ID3 tag and no Xing frame: the sound is plain MPEG audio frames.
  const std::string sound = TempStream(
      path, seconds, {.video = false, .audio = true}, shape,
      {"-c:a", "libmp3lame", "-b:a", "64k", "-id3v2_version", "0", "-write_xing", "0", "-f", "mp3"},
      ".mp3");
  const auto pictures = SplitPictures(video);
  if (pictures.empty() || !pictures.front().key)
    throw std::runtime_error("the MPEG-4 stream does not start with a key picture");

  std::string frames;
  const size_t count = pictures.size();
  for (size_t i = 0; i < count; ++i) {
    // Each frame carries the sound of its own time span, so picture and sound stay together.
    const size_t from = sound.size() * i / count;
    const size_t to = sound.size() * (i + 1) / count;
    const std::string& picture = pictures[i].bytes;
    if (to - from > 0xFFFF || picture.size() > 0xFFFFF)
      throw std::runtime_error("an NSV frame payload is too large");
    if (pictures[i].key) {
      frames += "NSVsXVIDMP3 ";
      PutLe(frames, shape.width, 2);
      PutLe(frames, shape.height, 2);
      PutLe(frames, shape.frameRate, 1);
      PutLe(frames, 0, 2);  // sound and picture start together
    } else {
      frames += "\xEF\xBE";
    }
    const auto videoSize = static_cast<uint32_t>(picture.size());
    PutLe(frames, (videoSize & 0x0F) << 4, 1);  // no auxiliary chunks
    PutLe(frames, videoSize >> 4, 2);
    PutLe(frames, static_cast<uint32_t>(to - from), 2);
    frames += picture;
    frames.append(sound, from, to - from);
  }

  constexpr uint32_t kHeaderSize = 28;
  std::string file = "NSVf";
  PutLe(file, kHeaderSize, 4);
  PutLe(file, static_cast<uint32_t>(kHeaderSize + frames.size()), 4);
  PutLe(file, static_cast<uint32_t>(std::lround(count * 1000.0 / shape.frameRate)), 4);
  PutLe(file, 0, 4);  // no info strings
  PutLe(file, 0, 4);  // no index
  PutLe(file, 0, 4);
  WriteFileBytes(path, file + frames);
}
