// SPDX-License-Identifier: GPL-3.0-or-later
// The windows as a screen reader finds them: a real AT-SPI client (pyatspi's
// Atspi over the accessibility bus) walks the real windows under Xvfb, in
// English, Japanese and Chinese. Every control that takes the focus has a name.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/EnvOverride.h"

namespace {

struct WalkedWindow {
  std::string role;
  std::string title;
  int focusable = 0;
  int unnamed = 0;
  std::string unnamedRoles;
};

std::vector<WalkedWindow> ParseWalk(const std::string& output) {
  std::vector<WalkedWindow> windows;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("WINDOW\t")) continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    fields.resize(6);
    windows.push_back(
        {fields[1], fields[2], std::stoi(fields[3]), std::stoi(fields[4]), fields[5]});
  }
  return windows;
}

struct Walk {
  int language;
  // Names a screen reader says, in the language: the queue list (its column
  // caption) and a choice list (the label beside it).
  const char* listName;
  const char* choiceName;
};

class AccessibilityWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(AccessibilityWalk, everyFocusableControlOfEveryWindowHasAName) {
  // The real platform under Xvfb, with Qt's AT-SPI bridge on.
  const EnvOverride platform("QT_QPA_PLATFORM", "xcb");
  const EnvOverride bridge("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  const EnvOverride noScale("QT_SCALE_FACTOR", nullptr);
  std::string output;
  const int status = RunCommand(
      {"/usr/bin/dbus-run-session", "--", "/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
       "/usr/bin/python3", VELBRIN_ACCESS_WALK, VELBRIN_ACCESS_SHOWCASE, VELBRIN_PROGRAM_DIR,
       std::to_string(GetParam().language)},
      std::chrono::seconds(240), &output);
  ASSERT_EQ(status, 0) << output;
  const std::vector<WalkedWindow> windows = ParseWalk(output);
  // The main window, its five dialogs, a message box and the open-file dialog.
  EXPECT_GE(windows.size(), 8u) << output;
  int focusable = 0;
  for (const WalkedWindow& window : windows) {
    // Counted for the record: what a screen-reader user can reach.
    std::cout << "language " << GetParam().language << "  " << window.title << ": "
              << window.focusable << " focusable, " << window.unnamed << " without a name\n";
    EXPECT_GT(window.focusable, 0) << window.title;
    EXPECT_EQ(window.unnamed, 0) << window.title << " unnamed: " << window.unnamedRoles;
    focusable += window.focusable;
  }
  EXPECT_GT(focusable, 40);
  // A question in a message box (the finish question, the clear-all
  // confirmation) is an alert, which screen readers read out when it appears.
  EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const WalkedWindow& window) {
    return window.role == "alert";
  })) << output;
  EXPECT_NE(output.find(std::string("CONTROL\ttable\t") + GetParam().listName), std::string::npos);
  EXPECT_NE(output.find(std::string("CONTROL\tcombo box\t") + GetParam().choiceName),
            std::string::npos)
      << output;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AccessibilityWalk,
    ::testing::Values(Walk{2, "Source Files", "Frame rate:"},
                      Walk{3, "ファイル一覧", "フレームレート："}, Walk{1, "文件列表", "帧率："}),
    [](const auto& info) {
      return std::string(info.param.language == 2 ? "en" : info.param.language == 3 ? "jp" : "gb");
    });

}  // namespace
