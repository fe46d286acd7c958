// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QStringList>

#include <gtest/gtest.h>

#include "app/UnitMain.h"
#include "console/ConsoleErrorSink.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/RecordingPrompts.h"
#include "tests/support/qt/ScopedCommon.h"
#include "ui/ErrorDisplay.h"

class QueueModel;

// A program folder of its own with config.ini, a started shared services
// object as the global frmCommon, and a shown main window with its dialogs.
class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest();
  ~MainWindowTest() override;

  // Writes config.ini (nothing when configText is null) and a language file
  // under language/<name>, then starts the program parts and shows the window.
  void Start(const char* configText, const std::string& languageFile = "en.ini",
             const std::string& languageText = DefaultLanguage());
  void Restart();
  static std::string DefaultLanguage();
  std::string ConfigText() const;
  QStringList Entries() const;
  // The queue behind the list view, the run's view of the window, and the
  // list's selected row (-1: none).
  QueueModel& Queue() const;
  IRunHost& Host() const { return *window; }
  int Selected() const;

  TempDir folder;
  RecordingPrompts prompts;
  QStringList errors;
  std::unique_ptr<ScopedCommon> common;
  std::unique_ptr<TfrmMain> window;

 private:
  ErrorSink previousSink_;
  TConsoleErrorSink previousConsoleSink_;
};
