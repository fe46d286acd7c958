// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OutputPaths.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/PathNames.h"
#include "platform/SystemError.h"
#include "tests/support/EnvOverride.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct NameCase {
  const char* source;
  const char* output;
};

TEST(OutputName, RuleTable) {
  // The output name is the source's last path part with its last extension replaced by ".3gp"; a
  // name without an extension or ending in a dot just gains it, and all other bytes stay.
  const std::vector<NameCase> cases = {
      {"/v/clip.avi", "clip.3gp"},
      {"/v/my.trip.mpg", "my.trip.3gp"},
      {"/v/clip", "clip.3gp"},
      {"/v.d/clip", "clip.3gp"},  // a dot in a folder name is no extension
      {"/v.d/clip.wmv", "clip.3gp"},
      {"/v/clip.3gp", "clip.3gp"},
      {"/v/a:b.avi", "a:b.3gp"},  // ':' is an ordinary byte on Linux
      {"/v/c:clip", "c:clip.3gp"},
      {"/v/clip.", "clip.3gp"},
      {"/v/with blank.mkv", "with blank.3gp"},
      {"/v/\xff\xfe.mov", "\xff\xfe.3gp"},
      {"clip.avi", "clip.3gp"},
  };
  for (const auto& c : cases) EXPECT_EQ(OutputName(c.source), c.output) << c.source;
  EXPECT_EQ(WithTrailingSeparator("/out"), "/out/");
  // A separator is added only when the path lacks one.
  EXPECT_EQ(WithTrailingSeparator("/out/"), "/out/");
}

TEST(OutputFolder, CreatedWithMissingParentsAndFailureLeftToTheWrite) {
  TempDir dir;
  const std::string deep = (dir / "a" / "b" / "c").string();
  // Missing parents are created, and trailing separators are accepted.
  EnsureOutputFolder(deep + "///");
  EXPECT_TRUE(fs::is_directory(deep));
  EnsureOutputFolder(deep);  // already there: nothing happens
  EXPECT_TRUE(fs::is_directory(deep));

  // A folder path under a regular file cannot exist; the placeholder reports it.
  WriteFileBytes(dir / "file", "x");
  const std::string impossible = (dir / "file" / "out").string() + "/";
  // Nothing is thrown here; ENOTDIR comes from the reservation.
  EXPECT_NO_THROW(EnsureOutputFolder(impossible));
  const OutputReservation reservation = ReserveOutput(impossible + "clip.3gp");
  EXPECT_EQ(reservation.state, OutputReservation::Failed);
  EXPECT_EQ(reservation.error, ENOTDIR);
}

// What is at the output path before, what the reservation finds, and what
// is there afterwards: an earlier file is never truncated.
TEST(Placeholder, CreatedOnlyWhereNothingIsAndEarlierFilesKept) {
  TempDir dir;
  WriteFileBytes(dir / "old.3gp", std::string(5000, 'v'));
  fs::create_directory(dir / "folder.3gp");
  fs::create_symlink(dir / "old.3gp", dir / "link.3gp");
  ASSERT_EQ(::mkfifo((dir / "pipe.3gp").c_str(), 0644), 0);
  fs::create_directory(dir / "locked");
  // Read and enter only, so nothing can be created inside.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    std::string path;
    OutputReservation::State state;
    int error;
  };
  // Only a path where nothing exists gets a placeholder. A regular file is Existing, while a
  // folder, a symlink (even to a regular file) or a pipe is NotAFile, all with EEXIST. A missing
  // parent or a 300-byte name fails with its errno.
  const std::vector<Case> cases = {
      {(dir / "new.3gp").string(), OutputReservation::Created, 0},
      {(dir / "old.3gp").string(), OutputReservation::Existing, EEXIST},
      {(dir / "folder.3gp").string(), OutputReservation::NotAFile, EEXIST},
      {(dir / "link.3gp").string(), OutputReservation::NotAFile, EEXIST},
      {(dir / "pipe.3gp").string(), OutputReservation::NotAFile, EEXIST},
      {(dir / "missing" / "x.3gp").string(), OutputReservation::Failed, ENOENT},
      {(dir / std::string(300, 'n')).string(), OutputReservation::Failed, ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    const OutputReservation r = ReserveOutput(c.path);
    EXPECT_EQ(r.state, c.state) << c.path;
    EXPECT_EQ(r.error, c.error) << c.path;
  }
  // A new placeholder holds a short fixed text, and the earlier 5000-byte file is untouched.
  EXPECT_EQ(ReadFileBytes(dir / "new.3gp"), "temp\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "old.3gp"), std::string(5000, 'v'));
  if (::geteuid() != 0) {  // root may write anywhere
    const OutputReservation r = ReserveOutput((dir / "locked" / "x.3gp").string());
    EXPECT_EQ(r.state, OutputReservation::Failed);
    EXPECT_EQ(r.error, EACCES);
  }
  // Write permission is given back so the test's folder can be emptied afterwards.
  fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST(Placeholder, OnlyOurOwnPlaceholderIsRemoved) {
  TempDir dir;
  const std::string path = (dir / "clip.3gp").string();
  // Our placeholder, also once the encoder wrote into it: removed.
  OutputReservation own = ReserveOutput(path);
  WriteFileBytes(path, "partial");  // written in place, same file
  // The file written in place is still the reserved one, so it is removed.
  RemoveOwnPlaceholder(path, own);
  EXPECT_FALSE(fs::exists(path));
  // Replaced by a complete file renamed over it: stays.
  own = ReserveOutput(path);
  WriteFileBytes(dir / "beside", "new");
  // The rename puts a different file at the path, so removal leaves it.
  fs::rename(dir / "beside", path);
  RemoveOwnPlaceholder(path, own);
  EXPECT_EQ(ReadFileBytes(path), "new");
  // An earlier file found there: stays.
  const OutputReservation existing = ReserveOutput(path);
  // A reservation that found an existing file owns nothing and removes nothing.
  RemoveOwnPlaceholder(path, existing);
  EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(ShortForm, PathItselfOrEmptyAndSameFileDetection) {
  TempDir dir;
  const std::string file = (dir / "a b.avi").string();
  WriteFileBytes(file, "x");
  // An existing path comes back as it is, and a missing or empty one as an empty string.
  EXPECT_EQ(ShortPathForm(file), file);
  EXPECT_EQ(ShortPathForm(dir.folder()), dir.folder());
  EXPECT_EQ(ShortPathForm((dir / "gone.avi").string()), "");
  EXPECT_EQ(ShortPathForm(""), "");

  fs::create_directory(dir / "sub");
  // Paths are compared as files, so ".." parts and doubled separators still match, as does a hard
  // link; a missing file matches nothing, not even itself.
  EXPECT_TRUE(IsSameFile(file, dir.folder() + "sub/../a b.avi"));
  EXPECT_TRUE(IsSameFile(file, dir.folder() + "/a b.avi"));
  fs::create_hard_link(file, dir / "link.3gp");
  EXPECT_TRUE(IsSameFile(file, (dir / "link.3gp").string()));
  WriteFileBytes(dir / "other", "x");
  EXPECT_FALSE(IsSameFile(file, (dir / "other").string()));
  EXPECT_FALSE(IsSameFile(file, (dir / "gone").string()));
  EXPECT_FALSE(IsSameFile((dir / "gone").string(), (dir / "gone").string()));
}

TEST(TempScript, TempFolderFromEnvironmentAndScriptDeleted) {
  TempDir dir;
  {
    const EnvOverride unset("TMPDIR", nullptr);
    // Without TMPDIR, or with it empty, the temp folder is "/tmp/".
    EXPECT_EQ(TempFolder(), "/tmp/");
  }
  {
    const EnvOverride empty("TMPDIR", "");
    EXPECT_EQ(TempFolder(), "/tmp/");
  }
  const EnvOverride tmp("TMPDIR", dir.path().c_str());
  // A set TMPDIR is used in the folder form TempDir::folder() gives, separator included.
  EXPECT_EQ(TempFolder(), dir.folder());

  DeleteTempScript();  // nothing there: nothing happens
  WriteFileBytes(dir / "m9s.avs", "script");
  WriteFileBytes(dir / "keep.avs", "script");
  // Only the file named m9s.avs in the temp folder is deleted; other scripts stay.
  DeleteTempScript();
  EXPECT_FALSE(fs::exists(dir / "m9s.avs"));
  EXPECT_TRUE(fs::exists(dir / "keep.avs"));

  fs::create_directory(dir / "m9s.avs");  // a folder is not the file
  // A folder with the script's name is left alone.
  DeleteTempScript();
  EXPECT_TRUE(fs::is_directory(dir / "m9s.avs"));
}

}  // namespace
