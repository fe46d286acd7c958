// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with the program folder's files replaced by FIFOs, or made
// read-only: it comes up at once, and a refused write is shown.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include <QAction>
#include <QElapsedTimer>

#include "common/SkinTable.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/qt/FindControl.h"

namespace fs = std::filesystem;

namespace {

using ProgramFilesWindowTest = MainWindowTest;

TEST_F(ProgramFilesWindowTest, windowShowsAtOnceWithAFifoForEachProgramFile) {
  fs::create_directories(folder / "language");
  fs::create_directories(folder / "skins");
  const std::string fifos[] = {(folder / "config.ini").string(),
                               (folder / "language" / "en.ini").string(),
                               (folder / "skins" / SkinTable(10)).string()};
  for (const std::string& fifo : fifos) {
    SCOPED_TRACE(fifo);
    // One FIFO at a time; the others are plain files, so each one is tried on its own.
    if (fifo != fifos[0]) WriteFileBytes(fifos[0], "[common]\nlanguage=2\n");
    if (fifo != fifos[1]) WriteFileBytes(fifos[1], DefaultLanguage());
    fs::remove(fifos[2]);
    FifoWatchdog watchdog({fifo}, std::chrono::seconds(5));
    QElapsedTimer clock;
    clock.start();
    Restart();
    EXPECT_TRUE(window->isVisible());
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(watchdog.Release()) << "the start waited on the FIFO";
    window.reset();
    for (const std::string& each : fifos) fs::remove(each);
  }
  // A FIFO in the skin's place is no skin, and says so.
  ASSERT_FALSE(errors.isEmpty());
  EXPECT_TRUE(errors.back().contains("not a regular file")) << errors.back().toStdString();
}

TEST_F(ProgramFilesWindowTest, readOnlyConfigIsKeptAndTheRefusalShown) {
  const std::string before =
      "[skin]\r\nskin=3\r\n[setting]\r\noutputFolder=/\r\n";  // the field's own text: no write at
                                                              // start
  WriteFileBytes(folder / "config.ini", before);
  ASSERT_EQ(::chmod((folder / "config.ini").c_str(), 0444), 0);
  Start(nullptr);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  window->findChild<QAction*>("N_Skin5")->trigger();
  EXPECT_EQ(errors, QStringList{QString::fromStdString("Unable to write to " +
                                                       (folder / "config.ini").string())});
  EXPECT_EQ(ConfigText(), before);
  EXPECT_EQ(fs::status(folder / "config.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
