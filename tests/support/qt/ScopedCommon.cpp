// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/qt/ScopedCommon.h"

// previous_ is taken before frmCommon is replaced, so nested scopes restore correctly when they
// end in reverse order.
ScopedCommon::ScopedCommon(const std::string& programFolder, const CommonServices& services)
    : TfrmCommon(programFolder, services), previous_(frmCommon) {
  frmCommon = this;
}

ScopedCommon::~ScopedCommon() { frmCommon = previous_; }
