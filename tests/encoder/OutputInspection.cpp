// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/encoder/OutputInspection.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

// Reading stops at the string's end, so fewer bytes are read near the end, and an offset past the
// end gives 0. For example, 00 00 01 00 read as 4 bytes gives 256.
uint64_t BigEndian(const std::string& s, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes && at + i < s.size(); ++i)
    v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

}  // namespace

// Any failure returns the header with whatever fields were already filled in. After the open
// succeeds, the unique_ptr closes the input on every return.
VideoHeader ReadVideoHeader(const std::filesystem::path& file) {
  VideoHeader header;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) return header;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(
      raw, [](AVFormatContext* c) { avformat_close_input(&c); });
  if (avformat_find_stream_info(raw, nullptr) < 0) return header;
  const int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return header;
  AVStream* stream = raw->streams[index];
  const std::string extra(reinterpret_cast<const char*>(stream->codecpar->extradata),
                          static_cast<size_t>(stream->codecpar->extradata_size));
  // profileLevel is the byte that follows this four-byte marker in the extradata. The check vos +
  // 4 < size makes sure that byte exists.
  const size_t vos = extra.find(std::string("\0\0\1\xB0", 4));
  if (vos != std::string::npos && vos + 4 < extra.size())
    header.profileLevel = static_cast<unsigned char>(extra[vos + 4]);
  const AVRational sar = av_guess_sample_aspect_ratio(raw, stream, nullptr);
  header.aspectNum = sar.num;
  header.aspectDen = sar.den;
  // The decoder configuration descriptor (tag 4) inside the esds box.
  const std::string bytes = ReadFileBytes(file);
  size_t at = bytes.find("esds");
  // In the raw file bytes, the eight bytes skipped are "esds" itself and the box's version and
  // flags. The first 0x04 after them is taken as the descriptor tag.
  if (at != std::string::npos) at = bytes.find('\x04', at + 8);
  if (at == std::string::npos) return header;
  ++at;
  while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0x80)) ++at;
  header.bufferBytes = static_cast<int64_t>(BigEndian(bytes, at + 3, 3));
  header.maxBitRate = static_cast<int64_t>(BigEndian(bytes, at + 6, 4));
  return header;
}

std::vector<std::string> TopLevelBoxes(const std::filesystem::path& file) {
  const std::string bytes = ReadFileBytes(file);
  std::vector<std::string> boxes;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    uint64_t size = BigEndian(bytes, at, 4);
    // A size of 1 means the real size is the 64-bit value after the type, and a size of 0 means
    // the box runs to the end of the file.
    if (size == 1) size = BigEndian(bytes, at + 8, 8);
    if (size == 0) size = bytes.size() - at;
    boxes.push_back(bytes.substr(at + 4, 4));
    // Stopping on a size below 8 keeps at moving forward, so the loop cannot repeat the same
    // offset forever.
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

std::string DecodeLuma(const std::vector<std::string>& inputs, const std::string& filters) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error"};
  argv.insert(argv.end(), inputs.begin(), inputs.end());
  // Extra filters run before the grey conversion, joined by a comma: "crop=10:10" becomes
  // "crop=10:10,format=gray". The output is every frame's luma, one byte per pixel, back to back.
  argv.insert(argv.end(), {"-vf", filters + (filters.empty() ? "" : ",") + "format=gray", "-f",
                           "rawvideo", "-"});
  ChildProcess child(argv);
  const auto code = child.Wait(std::chrono::seconds(120));
  EXPECT_EQ(0, code.value_or(-1)) << child.Error();
  // The output is returned even when ffmpeg failed, and the failure is only recorded by the
  // EXPECT.
  return child.Output();
}

double Psnr(const std::string& x, const std::string& y) {
  const size_t n = std::min(x.size(), y.size());
  // Only the shorter length is compared. Identical data returns 99 instead of an infinite value.
  // If every byte differs by 1, sum equals n and the result is 10·log10(65025), about 48.1.
  if (n == 0) return 0;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double d = static_cast<unsigned char>(x[i]) - static_cast<unsigned char>(y[i]);
    sum += d * d;
  }
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(n) / sum);
}

double RowsMean(const std::string& frame, int width, int from, int to) {
  double sum = 0;
  // Rows run from "from" up to but not including "to" of a frame that is width bytes wide. Rows 60
  // to 84 of 176 average 4224 bytes.
  for (size_t i = static_cast<size_t>(from) * width; i < static_cast<size_t>(to) * width; ++i)
    sum += static_cast<unsigned char>(frame[i]);
  return sum / (static_cast<double>(to - from) * width);
}

double CombMeasure(const std::string& all, int width) {
  double sum = 0;
  size_t count = 0;
  for (size_t i = width; i + width < all.size(); ++i, ++count) {
    const int mid = static_cast<unsigned char>(all[i]);
    // Each byte with a row above and a row below scores |2·mid − above − below|. A smooth vertical
    // ramp scores 0, and alternating rows 0, 255, 0 score 510. The input is all frames joined
    // together, so rows at a frame boundary compare against the neighbouring frame.
    sum += std::abs(2 * mid - static_cast<unsigned char>(all[i - width]) -
                    static_cast<unsigned char>(all[i + width]));
  }
  return count ? sum / static_cast<double>(count) : 0;
}

double FirstWhiteFrameSeconds(const std::filesystem::path& file) {
  // showinfo prints each frame's own time and mean luma; frame counts would
  // hide a late start that the program filled with copies of the first frame.
  ChildProcess child({"ffmpeg", "-nostdin", "-v", "info", "-ignore_editlist", "1", "-i",
                      file.string(), "-map", "0:v", "-vf", "format=gray,showinfo", "-f", "null",
                      "-"});
  const auto code = child.Wait(std::chrono::seconds(120));
  EXPECT_EQ(0, code.value_or(-1)) << child.Error();
  std::istringstream lines(child.Error());
  for (std::string line; std::getline(lines, line);) {
    const size_t time = line.find("pts_time:");
    const size_t mean = line.find("mean:[");
    if (time == std::string::npos || mean == std::string::npos) continue;
    // showinfo writes to standard error. The mean's first number is the luma mean, and the first
    // frame whose mean is above 128 gives its own pts_time.
    if (std::stoi(line.substr(mean + 6)) > 128) return std::stod(line.substr(time + 9));
  }
  return -1;
}

double FirstSoundSeconds(const std::filesystem::path& file) {
  constexpr int kRate = 16000;
  ChildProcess child({"ffmpeg", "-nostdin", "-v", "error", "-ignore_editlist", "1", "-i",
                      file.string(), "-map", "0:a", "-ac", "1", "-ar", std::to_string(kRate), "-f",
                      "s16le", "-"});
  const auto code = child.Wait(std::chrono::seconds(120));
  EXPECT_EQ(0, code.value_or(-1)) << child.Error();
  const std::string pcm = child.Output();
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const auto sample = static_cast<int16_t>(static_cast<unsigned char>(pcm[i]) |
                                             static_cast<unsigned char>(pcm[i + 1]) << 8);
    // The decode is mono at 16000 samples a second, two bytes per sample. A first loud sample at
    // byte 32000 is sample 16000, which is 1.0 seconds.
    if (std::abs(sample) > 3000) return static_cast<double>(i / 2) / kRate;
  }
  return -1;
}

BrightBox MiddleFrameBrightBox(const std::filesystem::path& file, int width, int height) {
  const std::string frames = DecodeLuma({"-i", file.string()}, "");
  const size_t size = static_cast<size_t>(width) * height;
  BrightBox box;
  if (size == 0 || frames.size() < size) return box;
  // The integer division lands on a frame's start: 10 frames of 176×144 (25344 bytes each) give
  // offset 126720, which is the start of frame 5.
  const size_t middle = frames.size() / size / 2 * size;
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (static_cast<unsigned char>(frames[middle + static_cast<size_t>(y) * width + x]) <= 128)
        continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  // right stays at -1 when no pixel is brighter than 128, so the box keeps its default value.
  if (right >= left) box = {right - left + 1, bottom - top + 1};
  return box;
}
