// SPDX-License-Identifier: GPL-3.0-or-later
// config.ini is only ever a regular file: anything else in its place (or
// behind a link) gives the defaults at once, and a write leaves it as it is.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "common/ConfigStore.h"
#include "platform/SystemError.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// What stands at a path, so a test can see that a write left it alone.
struct Standing {
  mode_t name = 0;  // the name itself: a link stays a link
  mode_t type = 0;
  dev_t device = 0;
  off_t size = 0;
  std::string bytes;  // regular files only
  bool operator==(const Standing&) const = default;
};

Standing Look(const fs::path& path) {
  struct stat name {
  }, info{};
  if (::lstat(path.c_str(), &name) != 0 || ::stat(path.c_str(), &info) != 0) return {};
  Standing s{name.st_mode & S_IFMT, info.st_mode & S_IFMT, info.st_rdev, info.st_size, {}};
  if (S_ISREG(info.st_mode) && info.st_size < 4096) s.bytes = ReadFileBytes(path);
  return s;
}

// A character device of our own (as /dev/zero is), so no test can harm a real one.
bool MakeDevice(const fs::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
}

TEST(ProgramFiles, configThatIsNoWritableRegularFileGivesDefaultsAndIsNeverReplaced) {
  TempDir dir;
  FifoWatchdog watchdog({(dir / "fifo").string(), (dir / "other-fifo").string()},
                        std::chrono::seconds(5));
  const bool device = MakeDevice(dir / "zero");
  struct Case {
    const char* what;
    std::function<void(const fs::path& config)> make;
    int skinRead;  // what the read gives (10: the default)
  };
  const Case cases[] = {
      {"a FIFO", [&](const fs::path& c) { fs::rename(dir / "fifo", c); }, 10},
      {"a link to a FIFO", [&](const fs::path& c) { fs::create_symlink(dir / "other-fifo", c); },
       10},
      {"a link to a character device",
       [&](const fs::path& c) { fs::create_symlink(dir / "zero", c); }, 10},
      {"a folder", [](const fs::path& c) { fs::create_directory(c); }, 10},
      {"a file far too large",
       [](const fs::path& c) {
         WriteFileBytes(c, "[skin]\nskin=3\n");
         fs::resize_file(c, 64 * 1024 * 1024);  // sparse: no disk is used
       },
       10},
      {"a read-only file",
       [](const fs::path& c) {
         WriteFileBytes(c, "[skin]\r\nskin=3\r\n");
         ::chmod(c.c_str(), 0444);
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what).find("device") != std::string::npos && !device) continue;
    const fs::path folder = dir / ("program-" + std::to_string(&c - cases));
    fs::create_directory(folder);
    const fs::path config = folder / "config.ini";
    c.make(config);
    const Standing before = Look(config);
    const ConfigStore store(config.string());
    EXPECT_EQ(store.ReadInteger("skin", "skin", 10), c.skinRead);
    try {
      store.WriteInteger("skin", "skin", 7);
      ADD_FAILURE() << "the write went through";
    } catch (const WriteError& error) {
      EXPECT_EQ(std::string(error.what()), "Unable to write to " + config.string());
    }
    EXPECT_EQ(Look(config), before);
    // Nothing was left beside it either.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
  EXPECT_FALSE(watchdog.Release()) << "a read or write waited on a FIFO";
  if (device) {
    EXPECT_TRUE(fs::is_character_file(dir / "zero"));
  }
}

}  // namespace
