// SPDX-License-Identifier: GPL-3.0-or-later
// What is at the output path is never destroyed: refused when it is the
// source or no regular file, kept whole when the conversion fails, replaced
// only by a complete file.
#include "engine/EncoderContract.h"
#include "tests/encoder/EncoderRun.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The failure's one line is all of standard error.
void ExpectOnlyLine(const EncoderResult& r, const std::string& cause) {
  const auto own = OwnMessages(r.err);
  ASSERT_EQ(1u, own.size()) << r.err;
  EXPECT_EQ(own[0] + "\n", r.err);
  EXPECT_NE(std::string::npos, own[0].find(cause)) << own[0];
}

// Names in the folder that the encoder left behind besides the expected ones.
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".libm9s-"))
      names.push_back(entry.path().filename().string());
  return names;
}

struct Refusal {
  const char* name;
  // Makes the output path from the source; returns the output.
  std::function<fs::path(const TempDir&, const fs::path&)> make;
  EncoderExit exit;
  const char* cause;
  // Holds when the thing at the output path is still as it was.
  std::function<bool(const fs::path&)> unchanged;
};

}  // namespace

TEST(EncoderOutput, anOutputThatIsTheSourceOrNoRegularFileIsRefusedAndUntouched) {
  TempDir dir;
  const fs::path source = dir / "clip.avi";
  MakeMedia(source, MediaKind::Avi, 1.0);
  const std::string original = ReadFileBytes(source);
  const auto isFifo = [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); };
  const Refusal cases[] = {
      {"the same path", [](auto&, const fs::path& s) { return s; }, EncoderExit::OutputRefused,
       "is the source itself", [](const fs::path&) { return true; }},
      {"a hard link",
       [](const TempDir& d, const fs::path& s) {
         fs::create_hard_link(s, d / "hard.3gp");
         return d / "hard.3gp";
       },
       EncoderExit::OutputRefused, "is the source itself",
       [](const fs::path& p) { return fs::hard_link_count(p) == 2; }},
      {"a symbolic link",
       [](const TempDir& d, const fs::path& s) {
         fs::create_symlink(s, d / "link.3gp");
         return d / "link.3gp";
       },
       EncoderExit::OutputRefused, "is the source itself",
       [](const fs::path& p) { return fs::is_symlink(p); }},
      {"a FIFO",
       [](const TempDir& d, const fs::path&) {
         EXPECT_EQ(0, ::mkfifo((d / "fifo.3gp").c_str(), 0600));
         return d / "fifo.3gp";
       },
       EncoderExit::OutputRefused, "not a regular file", isFifo},
      {"a folder",
       [](const TempDir& d, const fs::path&) {
         fs::create_directories(d / "folder.3gp" / "inside");
         return d / "folder.3gp";
       },
       EncoderExit::OutputRefused, "not a regular file",
       [](const fs::path& p) { return fs::is_directory(p / "inside"); }},
      {"a device", [](auto&, const fs::path&) { return fs::path("/dev/null"); },
       EncoderExit::OutputRefused, "not a regular file",
       [](const fs::path& p) { return fs::is_character_file(p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path output = c.make(dir, source);
    const EncoderResult r = RunEncoder(EncoderArgs(source, output), 10s);
    EXPECT_EQ(ExitCode(c.exit), r.exitCode);
    ExpectOnlyLine(r, c.cause);
    EXPECT_TRUE(c.unchanged(output));
    EXPECT_EQ(original, ReadFileBytes(source));
    EXPECT_TRUE(Leftovers(dir.path()).empty());
  }
}

// An existing output is replaced only by a complete conversion; every failure
// leaves it byte for byte, and no temporary file stays behind.
TEST(EncoderOutput, anExistingOutputStaysWholeUnlessTheConversionSucceeds) {
  TempDir dir;
  MakeMedia(dir / "good.mp4", MediaKind::Mp4, 1.0);
  const std::string whole = ReadFileBytes(dir / "good.mp4");
  WriteFileBytes(dir / "half.mp4", whole.substr(0, whole.size() / 2));
  WriteFileBytes(dir / "empty.avi", "");
  const std::string earlier = "an earlier conversion the user kept";
  struct Case {
    const char* source;
    EncoderExit exit;
    const char* cause;
  };
  const Case cases[] = {
      {"missing.avi", EncoderExit::SourceMissing, "does not exist"},
      {"half.mp4", EncoderExit::SourceUnreadable, "half.mp4"},
      {"empty.avi", EncoderExit::SourceUnreadable, "empty.avi"},
      {".", EncoderExit::SourceUnreadable, "is a folder"},
  };
  const fs::path output = dir / "kept.3gp";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    WriteFileBytes(output, earlier);
    const EncoderResult r = RunEncoder(EncoderArgs(dir / c.source, output), 10s);
    EXPECT_EQ(ExitCode(c.exit), r.exitCode);
    ExpectOnlyLine(r, c.cause);
    EXPECT_EQ(earlier, ReadFileBytes(output));
    EXPECT_TRUE(Leftovers(dir.path()).empty());
  }

  // The program's empty placeholder and an earlier file are simply replaced,
  // keeping their permissions.
  for (const std::string& before : {std::string(), earlier}) {
    WriteFileBytes(output, before);
    const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(output, perms);
    const EncoderResult r = RunEncoder(EncoderArgs(dir / "good.mp4", output));
    EXPECT_EQ(ExitCode(EncoderExit::Converted), r.exitCode) << r.err;
    const auto info = ProbeMedia(output);
    ASSERT_TRUE(info);
    EXPECT_EQ("mpeg4", info->videoCodec);
    EXPECT_EQ(perms, fs::status(output).permissions());
    EXPECT_TRUE(Leftovers(dir.path()).empty());
  }
  // A folder that cannot be written in: nothing is created there.
  if (::geteuid() != 0) {
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const EncoderResult r = RunEncoder(EncoderArgs(dir / "good.mp4", dir / "locked" / "o.3gp"));
    EXPECT_EQ(ExitCode(EncoderExit::OutputUnwritable), r.exitCode);
    ExpectOnlyLine(r, "o.3gp");
    fs::permissions(dir / "locked", fs::perms::owner_all);
  }
  const EncoderResult r = RunEncoder(EncoderArgs(dir / "good.mp4", dir / "no" / "o.3gp"));
  EXPECT_EQ(ExitCode(EncoderExit::OutputUnwritable), r.exitCode);
  ExpectOnlyLine(r, "o.3gp");
}
