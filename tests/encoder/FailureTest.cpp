// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncoderContract.h"
#include "tests/encoder/EncoderRun.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <random>

using namespace std::chrono_literals;

namespace {

// Exactly one message of our own, as the last line, naming the cause.
void ExpectOneLineFailure(const EncoderResult& r, const std::string& cause) {
  // The exit code only has to be non-zero here, and each caller checks the exact value itself.
  EXPECT_NE(0, r.exitCode);
  auto own = OwnMessages(r.err);
  // The ASSERT stops the helper when the count is not one, so own[0] below is never read from an
  // empty list.
  ASSERT_EQ(1u, own.size()) << r.err;
  EXPECT_NE(std::string::npos, own[0].find(cause)) << own[0];
  // The message plus its line feed must be the very end of standard error, so any text printed
  // after it fails the check.
  EXPECT_TRUE(r.err.ends_with(own[0] + "\n")) << r.err;
}

// The AVI with every video chunk's data zeroed: well-formed, nothing decodes.
std::string WithoutPictures(std::string avi) {
  // The search starts at "movi", so tags in the headers are left alone. When "movi" is absent, the
  // first find returns npos, the second find from npos also returns npos, and the AVI comes back
  // unchanged. Each "00dc" found is read as a tag followed by a four-byte little-endian size:
  // bytes 10 27 00 00 give 10000.
  for (size_t at = avi.find("movi"); (at = avi.find("00dc", at)) != std::string::npos;) {
    const auto* size = reinterpret_cast<const unsigned char*>(avi.data() + at + 4);
    // The top byte is widened to size_t before the shift by 24, so a byte of 0x80 or more does not
    // land in the sign bit of an int.
    const size_t bytes = size[0] | size[1] << 8 | size[2] << 16 | size_t{size[3]} << 24;
    // The start and the count are both clamped to the string's end, so a size that runs past the
    // data zeroes only the bytes that remain.
    std::fill_n(avi.begin() + static_cast<long>(std::min(at + 8, avi.size())),
                std::min(bytes, avi.size() - std::min(at + 8, avi.size())), '\0');
    // The next search starts after this chunk's payload, so the same tag is never found twice.
    at += 8 + bytes;
  }
  return avi;
}

}  // namespace

TEST(EncoderFailure, badSourcesAndOutputsEndWithOneLineAndNoHang) {
  TempDir dir;
  MakeMedia(dir / "good.mp4", MediaKind::Mp4, 2.0);
  const std::string whole = ReadFileBytes(dir / "good.mp4");
  // Half the bytes of a valid MP4 give a source that starts correctly but is cut off.
  WriteFileBytes(dir / "half.mp4", whole.substr(0, whole.size() / 2));
  // Streams described, but cut before the first packet: nothing to convert.
  MakeMedia(dir / "good.rm", MediaKind::Rm, 1.0);
  const std::string rm = ReadFileBytes(dir / "good.rm");
  ASSERT_NE(std::string::npos, rm.find("DATA"));
  WriteFileBytes(dir / "headers.rm", rm.substr(0, rm.find("DATA") + 18));
  WriteFileBytes(dir / "empty.avi", "");
  // The fixed seed makes the noise file identical on every run, so a failure repeats.
  std::mt19937 random(7);
  std::string noise(64 * 1024, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  WriteFileBytes(dir / "noise.avi", noise);
  // A plain file named "file" is used below as a directory in an output path, so that output's
  // parent cannot be created.
  WriteFileBytes(dir / "file", "x");
  MakeMedia(dir / "pictures.avi", MediaKind::Avi, 0.5, {.audio = false});
  WriteFileBytes(dir / "blank.avi", WithoutPictures(ReadFileBytes(dir / "pictures.avi")));
  const std::string good = (dir / "good.mp4").string();
  const std::string out = (dir / "out.3gp").string();

  constexpr EncoderExit kMissing = EncoderExit::SourceMissing;
  constexpr EncoderExit kUnreadable = EncoderExit::SourceUnreadable;
  constexpr EncoderExit kUnwritable = EncoderExit::OutputUnwritable;
  constexpr EncoderExit kCommandLine = EncoderExit::BadCommandLine;
  struct Case {
    EncoderArgs args;
    const char* cause;
    EncoderExit exit;
  };
  // Each cause is a substring that the single message must contain. Most cases expect the file
  // name, but the blank and header-only sources expect the words about decoding instead.
  const Case cases[] = {
      {EncoderArgs((dir / "missing.avi").string(), out), "missing.avi", kMissing},
      {EncoderArgs((dir / "empty.avi").string(), out), "empty.avi", kUnreadable},
      {EncoderArgs((dir / "noise.avi").string(), out), "noise.avi", kUnreadable},
      {EncoderArgs((dir / "half.mp4").string(), out), "half.mp4", kUnreadable},
      {EncoderArgs((dir / "blank.avi").string(), out), "decoded", kUnreadable},
      {EncoderArgs((dir / "headers.rm").string(), out), "decoded from", kUnreadable},
      {EncoderArgs(good, (dir / "no" / "such" / "out.3gp").string()), "out.3gp", kUnwritable},
      {EncoderArgs(good, (dir / "file" / "out.3gp").string()), "out.3gp", kUnwritable},
      {EncoderArgs(good, out).Set("-s", "0x0"), "-s", kCommandLine},
      {EncoderArgs(good, out).Set("-r", "abc"), "-r", kCommandLine},
      {EncoderArgs(good, out).Set("-q", "1"), "unknown option '-q'", kCommandLine},
      {EncoderArgs(good, out).Set("-ab", ""), "-ab", kCommandLine},
  };
  for (const auto& [args, cause, exit] : cases) {
    SCOPED_TRACE(cause);
    // The five-second limit passed to RunEncoder is the bound this test relies on for "no hang".
    const EncoderResult r = RunEncoder(args, 5s);
    ExpectOneLineFailure(r, cause);
    EXPECT_EQ(ExitCode(exit), r.exitCode);
    // Nothing that would pass for a video is left behind.
    const auto left = ProbeMedia(out);
    EXPECT_FALSE(left && left->videoFrames + left->audioPackets > 0);
  }

  // An empty source path is an empty word after -i (the word after -i is
  // always the path).
  EncoderArgs empty(good, out);
  empty.args[2].clear();
  ExpectOneLineFailure(RunEncoder(empty, 5s), "empty source path");
  // A name with a line feed still gives one line.
  WriteFileBytes(dir / "two\nlines.avi", "");
  // The line feed in the name is expected as "?" in the message, which keeps the message on a
  // single line.
  ExpectOneLineFailure(RunEncoder(EncoderArgs((dir / "two\nlines.avi").string(), out), 5s),
                       "two?lines.avi");
}

TEST(EncoderFailure, helpPrintsTheUsage) {
  ChildProcess child({EncoderProgram(), "-h"});
  auto code = child.Wait(10s);
  ASSERT_TRUE(code);
  EXPECT_EQ(0, *code);
  // The usage text is read from Output rather than Error, and "-h" must exit with 0.
  EXPECT_TRUE(child.Output().starts_with("usage: libm9s -i SRC")) << child.Output();
}

TEST(EncoderFailure, aPacketWithADamagedHeaderIsSkippedNotFatal) {
  // H.263 answers a broken picture start code with -1, not "invalid data".
  TempDir dir;
  MakeMedia(dir / "good.3gp", MediaKind::ThreeGp, 2.0);
  std::string bytes = ReadFileBytes(dir / "good.3gp");
  std::vector<size_t> starts;  // 00 00 8x: where a picture starts
  // A byte matches when its top six bits are 100000: 0x82 & 0xFC gives 0x80 and matches, while
  // 0x84 & 0xFC gives 0x84 and does not.
  for (size_t at = 0; at + 2 < bytes.size(); ++at)
    if (bytes[at] == 0 && bytes[at + 1] == 0 &&
        (static_cast<unsigned char>(bytes[at + 2]) & 0xFC) == 0x80)
      starts.push_back(at);
  // Requiring more than 40 starts puts the middle index well inside the clip, far from the first
  // picture.
  ASSERT_GT(starts.size(), 40u);
  // Zeroing the third byte turns 00 00 8x into 00 00 00, so that one picture's start no longer
  // matches.
  bytes[starts[starts.size() / 2] + 2] = '\0';
  WriteFileBytes(dir / "damaged.3gp", bytes);

  const auto out = dir / "out.3gp";
  const EncoderResult r = RunEncoder(EncoderArgs((dir / "damaged.3gp").string(), out.string()));
  EXPECT_EQ(0, r.exitCode) << r.err;
  const auto info = ProbeMedia(out);
  ASSERT_TRUE(info);
  EXPECT_GT(info->videoFrames, 24);  // about 30 at 14.98 frames a second
}
