// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/dialogs/DialogFixture.h"

// program_ and powerOff_ are declared before common_, so both exist when the ScopedCommon is built
// from them.
DialogTest::DialogTest()
    : common_(std::make_unique<ScopedCommon>(program_.folder(),
                                             CommonServices{.powerOff = &powerOff_})) {}

void DialogTest::WriteConfig(const std::string& text) const {
  WriteFileBytes(program_ / "config.ini", text);
}
