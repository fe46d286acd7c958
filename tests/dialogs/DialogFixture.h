// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/support/qt/RecordingServices.h"
#include "tests/support/qt/ScopedCommon.h"

// A TfrmCommon on a fresh program folder, put in place as the global frmCommon
// for the test, with a recording power-off service.
class DialogTest : public ::testing::Test {
 protected:
  DialogTest();

  std::string ConfigText() const { return ReadFileBytes(program_ / "config.ini"); }
  void WriteConfig(const std::string& text) const;

  TempDir program_;
  RecordingPowerOff powerOff_;
  std::unique_ptr<ScopedCommon> common_;
};
